#include "platform/render/font.h"

#include <fontconfig/fontconfig.h>
#include <stb_truetype.h>

#include "platform/core/log.h"
#include "platform/resources/resources.h"

namespace engine {

struct Font::Impl {
    std::string bytes;
    stbtt_fontinfo info{};
    bool ok = false;
};

namespace {

// The file fontconfig picks for a pattern, or "".
std::string findFontFile(const char* pattern) {
    if (!FcInit()) return {};
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return {};
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return file;
}

}  // namespace

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::fromFile(const std::string& path) {
    std::unique_ptr<Font> font(new Font());
    std::string error;
    if (!readFile(path, font->impl_->bytes, error)) return nullptr;
    const auto* data = reinterpret_cast<const unsigned char*>(font->impl_->bytes.data());
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&font->impl_->info, data, offset)) return nullptr;
    font->impl_->ok = true;
    font->path_ = path;
    return font;
}

Font& Font::ui() {
    static std::unique_ptr<Font> font = [] {
        std::vector<std::string> files;
        for (const char* pattern : {"DejaVu Sans:bold", "sans-serif:bold", "sans-serif"})
            files.push_back(findFontFile(pattern));
        // Only the file names are needed: fontconfig's caches can go now.
        FcFini();
        for (const std::string& file : files)
            if (!file.empty())
                if (auto f = fromFile(file)) return f;
        logError(
            "no TrueType font found through fontconfig; text is measured but not drawn "
            "(install fonts-dejavu-core)");
        return std::unique_ptr<Font>(new Font());
    }();
    return *font;
}

float Font::scale(float em) const {
    return impl_->ok ? stbtt_ScaleForMappingEmToPixels(&impl_->info, em) : 0.0f;
}

Font::LineMetrics Font::lineMetrics(float em) const {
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

std::vector<uint32_t> Font::decodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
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
