/*
 * Reads TrueType fonts, finds the one to use for a family and weight, and turns characters into
 * measurements and coverage bitmaps. A lookup goes through a process-wide cache guarded by one
 * mutex, then through the installed files, the UI families and fontconfig's own pick, and ends at
 * a font without data that can still measure. Metrics and bitmaps share one scale from font units
 * to pixels, so layout and drawing agree. Halos are built from the plain bitmap by way of a signed
 * distance field.
 */
#include "platform/render/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/core/log.h"
#include "platform/render/distance_field.h"
#include "platform/render/font_lookup.h"
#include "platform/resources/resources.h"

namespace engine {

// stb_truetype does not copy the file: info points into bytes, so bytes must stay unchanged and
// live as long as info is used. While ok is false, info must not be passed to the library.
struct Font::Impl {
    std::string bytes;
    stbtt_fontinfo info{};
    bool ok = false;
};

namespace {

// The families tried in order for the UI face.
constexpr std::array<const char*, 2> kUiFamilies{"Quicksand", "DejaVu Sans"};

// Used for the wording of the warning; the lookup itself works with the enum's number.
const char* weightName(FontWeight w) {
    switch (w) {
        case FontWeight::Light:
            return "Light";
        case FontWeight::Regular:
            return "Regular";
        case FontWeight::Medium:
            return "Medium";
        case FontWeight::SemiBold:
            return "SemiBold";
        case FontWeight::Bold:
            return "Bold";
    }
    return "";
}

// Every font read so far, by file, and the font each face asked for resolved to.
struct FontCache {
    // Guards all the members below; Font::face holds it for the whole lookup, loading included, so
    // two threads do not read the same file twice.
    std::mutex mutex;
    // Owns the fonts, while byFace merely points at them. Entries are not erased, which keeps the
    // references handed out by Font::face valid.
    std::map<std::string, std::unique_ptr<Font>> byFile;
    std::map<std::pair<std::string, int>, const Font*> byFace;
    std::unique_ptr<Font> none;  // measures without drawing when no font file can be read
    bool warnedUiFamily = false;
};

FontCache& cache() {
    static FontCache c;
    return c;
}

// The caller must hold the cache's mutex. A file that fails to load leaves a null slot, so it is
// tried again when another face lists it, and the next file gets its turn.
const Font* openFirst(FontCache& c, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        auto& slot = c.byFile[file];
        if (!slot) slot = Font::fromFile(file);
        if (slot) return slot.get();
    }
    return nullptr;
}

}  // namespace

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::fromFile(const std::string& path) {
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<Font> font(new Font());
    std::string error;
    if (!readFile(path, font->impl_->bytes, error)) return nullptr;
    const auto* data = reinterpret_cast<const unsigned char*>(font->impl_->bytes.data());
    // Index 0 selects the first font of a collection and the font itself in a plain file; a
    // negative offset means the data is not a font the library knows.
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&font->impl_->info, data, offset)) return nullptr;
    font->impl_->ok = true;
    font->path_ = path;
    return font;
}

const Font& Font::face(const FontFace& face) {
    FontCache& c = cache();
    std::lock_guard lock(c.mutex);
    const auto key = std::make_pair(face.family, int(face.weight));
    if (const auto it = c.byFace.find(key); it != c.byFace.end()) return *it->second;
    const Font* font =
        face.family.empty() ? nullptr : openFirst(c, fontFilesOf(face.family, face.weight));
    if (!font && !face.family.empty())
        logWarning("font '" + face.family + " " + weightName(face.weight) +
                   "' is not installed; the UI font stands in");
    // Skipped when the family was found. An empty family comes here directly, without a warning,
    // since it asks for the UI font.
    for (const char* family : kUiFamilies) {
        if (font) break;
        font = openFirst(c, fontFilesOf(family, face.weight));
        if (!font && family == kUiFamilies.front() && !c.warnedUiFamily) {
            c.warnedUiFamily = true;
            logWarning(std::string("no ") + family +
                       " font found through fontconfig (install fonts-quicksand); using the "
                       "next UI family");
        }
    }
    if (!font) font = openFirst(c, {fontFileMatching("sans-serif:bold")});
    if (!font) {
        if (!c.none) {
            logError(
                "no TrueType font found through fontconfig; text is measured but not drawn "
                "(install fonts-quicksand or fonts-dejavu-core)");
            // A font made this way keeps ok false, which selects the fixed measurements in the
            // methods below.
            c.none.reset(new Font());
        }
        font = c.none.get();
    }
    c.byFace.emplace(key, font);
    return *font;
}

bool Font::hasGlyph(uint32_t codepoint) const {
    // Glyph index 0 is the font's "missing character" glyph, so it counts as not having one.
    return impl_->ok && stbtt_FindGlyphIndex(&impl_->info, int(codepoint)) != 0;
}

float Font::scale(float em) const {
    // Pixels per font unit: a font with 2048 units to the em at em 32 gives 32 / 2048 = 0.015625.
    return impl_->ok ? stbtt_ScaleForMappingEmToPixels(&impl_->info, em) : 0.0f;
}

Font::LineMetrics Font::lineMetrics(float em) const {
    // Without a font the line still fills one em: at em 10 it is 8 above the baseline and 2 below.
    if (!impl_->ok) return {em * 0.8f, -em * 0.2f};
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    const float s = scale(em);
    return {float(ascent) * s, float(descent) * s};
}

float Font::advance(uint32_t codepoint, float em) const {
    if (!impl_->ok) return em * 0.5f;
    int adv = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, int(codepoint), &adv, &bearing);
    return float(adv) * scale(em);
}

float Font::kerning(uint32_t left, uint32_t right, float em) const {
    if (!impl_->ok) return 0;
    return float(stbtt_GetCodepointKernAdvance(&impl_->info, int(left), int(right))) * scale(em);
}

float Font::measure(std::string_view utf8, float em) const {
    const std::vector<uint32_t> cps = decodeUtf8(utf8);
    float width = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        width += advance(cps[i], em);
        // Kerning belongs to a pair, so the last character adds its advance alone.
        if (i + 1 < cps.size()) width += kerning(cps[i], cps[i + 1], em);
    }
    return width;
}

Font::Glyph Font::rasterize(uint32_t codepoint, float em) const {
    Glyph g;
    if (!impl_->ok) return g;
    const float s = scale(em);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&impl_->info, int(codepoint), s, s, &x0, &y0, &x1, &y1);
    // Characters without ink, such as a space, have an empty box; the glyph then has no pixels and
    // the drawing call is skipped.
    g.width = std::max(0, x1 - x0);
    g.height = std::max(0, y1 - y0);
    g.x0 = x0;
    g.y0 = y0;
    g.alpha.assign(size_t(g.width) * size_t(g.height), 0);
    if (g.width > 0 && g.height > 0)
        stbtt_MakeCodepointBitmap(&impl_->info, g.alpha.data(), g.width, g.height, g.width, s, s,
                                  int(codepoint));
    return g;
}

Font::Glyph Font::rasterizeHalo(uint32_t codepoint, float em, float grow, float softness) const {
    grow = std::max(grow, 0.0f);
    softness = std::max(softness, 0.0f);
    const Glyph shape = rasterize(codepoint, em);
    if (shape.width == 0 || shape.height == 0) return {};
    // The glyph with room around it for the widest halo, then its distance field.
    const int pad = int(std::ceil(grow + softness)) + 1;
    Glyph g;
    // Padding goes on both sides, so the origin moves back by the same amount and the halo stays
    // centred on the glyph. With grow 2 and softness 1.5, pad is 4 + 1 = 5.
    g.width = shape.width + 2 * pad;
    g.height = shape.height + 2 * pad;
    g.x0 = shape.x0 - pad;
    g.y0 = shape.y0 - pad;
    std::vector<uint8_t> padded(size_t(g.width) * size_t(g.height), 0);
    for (int y = 0; y < shape.height; ++y)
        std::copy_n(shape.alpha.data() + size_t(y) * size_t(shape.width), shape.width,
                    padded.data() + size_t(y + pad) * size_t(g.width) + size_t(pad));
    const std::vector<float> outside = signedDistance(padded, g.width, g.height);
    g.alpha.resize(padded.size());
    for (size_t i = 0; i < padded.size(); ++i) {
        float a;
        // A smooth step across the band from grow - softness to grow + softness. With grow 3 and
        // softness 1, distance 2 is opaque, 3 is half covered and 4 is clear; the else branch also
        // avoids dividing by a zero softness.
        if (softness > 0) {
            const float t =
                std::clamp((outside[i] - (grow - softness)) / (2 * softness), 0.0f, 1.0f);
            a = 1.0f - t * t * (3 - 2 * t);
        } else {
            // A ramp one pixel wide centred on the grown edge: with grow 2, distance 1.5 gives 1,
            // 2 gives 0.5 and 2.5 gives 0.
            a = std::clamp(grow + 0.5f - outside[i], 0.0f, 1.0f);
        }
        g.alpha[i] = uint8_t(std::lround(a * 255.0f));
    }
    return g;
}

std::vector<uint32_t> Font::decodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start
        // a sequence.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A stray byte, or a sequence cut off by the end of the text, becomes one replacement
        // character, and decoding resumes at the next byte. This check also keeps the reads below
        // inside the text.
        if (extra < 0 || i + size_t(extra) >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits. For C3 A9 the mask is 1F, leaving 3; the next byte
        // adds 29, and (3 << 6) | 29 hex is E9, an e with an acute accent.
        uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((cc >> 6) != 2) valid = false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        out.push_back(valid ? cp : 0xFFFD);
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace engine
