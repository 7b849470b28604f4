#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/painter2d.h"

namespace engine {

// A TrueType font read with stb_truetype. Faces are found through fontconfig by family and
// weight (see FontFace). Sizes are em heights in pixels. Headless runs use the same fonts, so
// that text measures the same with and without a window.
class Font {
  public:
    // The font of a face, looked up on first use and kept for the rest of the process: a font
    // never changes once read, so every thread may use the cache. A family that is not
    // installed gives the UI family at that weight (with one warning). Without any font file
    // it still answers, measuring every character as half an em wide (with one error line).
    static const Font& face(const FontFace& face);
    static const Font& ui() { return face(FontFace{}); }
    // A font read from a file; null when it cannot be read.
    static std::unique_ptr<Font> fromFile(const std::string& path);

    ~Font();
    const std::string& path() const { return path_; }
    bool hasGlyph(uint32_t codepoint) const;

    struct LineMetrics {
        float ascent;   // above the baseline (positive)
        float descent;  // below the baseline (negative)
    };
    LineMetrics lineMetrics(float em) const;
    // Width of the text laid out on one line, with kerning.
    float measure(std::string_view utf8, float em) const;
    // Horizontal advance of a character, and the kerning between two.
    float advance(uint32_t codepoint, float em) const;
    float kerning(uint32_t left, uint32_t right, float em) const;

    // A character's coverage bitmap at that size: rows from the top, placed at
    // (x0, y0) from the pen on the baseline (y down, as bitmaps go).
    struct Glyph {
        int width = 0, height = 0;
        int x0 = 0, y0 = 0;
        std::vector<uint8_t> alpha;
    };
    Glyph rasterize(uint32_t codepoint, float em) const;
    // The character's shape grown by `grow` pixels on every side, its edge faded over
    // `softness` pixels either side (0: antialiased): the outline or shadow of a glyph.
    Glyph rasterizeHalo(uint32_t codepoint, float em, float grow, float softness) const;

    static std::vector<uint32_t> decodeUtf8(std::string_view text);

  private:
    Font();
    float scale(float em) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

}  // namespace engine
