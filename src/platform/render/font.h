#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The UI's TrueType font, found through fontconfig (a bold sans-serif face, DejaVu Sans Bold
// on Debian) and read with stb_truetype. Sizes are em heights in pixels. Headless runs use it
// too, so that text measures the same with and without a window.
class Font {
  public:
    // The UI font, loaded on first use. Without any font file it still answers, measuring
    // every character as half an em wide (with one error line).
    static Font& ui();
    // A font read from a file; null when it cannot be read.
    static std::unique_ptr<Font> fromFile(const std::string& path);

    ~Font();
    const std::string& path() const { return path_; }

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

    static std::vector<uint32_t> decodeUtf8(std::string_view text);

  private:
    Font();
    float scale(float em) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

}  // namespace engine
