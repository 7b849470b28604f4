/*
 * Lists the installed upright fonts through fontconfig and ranks their files for a family and
 * weight. The list is built once per process, by the background warm-up or by the first lookup,
 * and is read without a lock afterwards. Family lookups use that list alone; matching a pattern
 * goes back to the fontconfig configuration and is serialised by a mutex.
 */
#include "platform/render/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <strings.h>
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/task/warm_up.h"

namespace engine {
namespace {

// Judges by the extension alone, ignoring case. A name without a dot is refused, and so is an
// empty one, which fontFileMatching relies on when nothing matched.
bool readableByStb(const std::string& file) {
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ext = file.substr(dot + 1);
    return strcasecmp(ext.c_str(), "ttf") == 0 || strcasecmp(ext.c_str(), "otf") == 0 ||
           strcasecmp(ext.c_str(), "ttc") == 0;
}

// 0: the family itself, 1: a family named after it ("Quicksand Medium"), -1: another one.
int familyMatch(const char* name, const std::string& family) {
    const size_t n = family.size();
    if (strncasecmp(name, family.c_str(), n) != 0) return -1;
    // The first n characters matched, so name[n] is at worst the terminator. For "Quicksand",
    // "Quicksand Medium" gives 1 and "Quicksands" gives -1.
    if (name[n] == '\0') return 0;
    return name[n] == ' ' ? 1 : -1;
}

// The installed upright faces stb_truetype reads, listed once for the process: building
// fontconfig's configuration parses its XML and caches (milliseconds), so it is done once,
// on a background thread when prefetchFontList() was called early enough.
struct InstalledFonts {
    struct Face {
        std::string file;
        std::vector<std::string> families;
        int weight;  // fontconfig's scale
    };
    // Null when fontconfig could not load; faces is then empty and lookups find nothing.
    FcConfig* config = nullptr;
    std::vector<Face> faces;

    InstalledFonts() {
        config = FcInitLoadConfigAndFonts();
        if (!config) return;
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_FILE, nullptr);
        FcFontSet* set = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            // These values stay in place when a font does not state its slant or weight, so such a
            // font counts as upright and regular.
            int slant = FC_SLANT_ROMAN, weight = FC_WEIGHT_REGULAR;
            FcChar8* file = nullptr;
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            if (slant != FC_SLANT_ROMAN ||
                FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            // The strings fontconfig returns belong to the font set, so they are copied before it
            // is destroyed below.
            Face face{reinterpret_cast<const char*>(file), {}, weight};
            if (!readableByStb(face.file)) continue;
            FcChar8* name = nullptr;
            // A font can carry several family names; all are kept, and any of them may match a
            // request.
            for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &name) == FcResultMatch; ++k)
                face.families.emplace_back(reinterpret_cast<const char*>(name));
            faces.push_back(std::move(face));
        }
        if (set) FcFontSetDestroy(set);
        if (objects) FcObjectSetDestroy(objects);
        if (pattern) FcPatternDestroy(pattern);
    }
    ~InstalledFonts() {
        if (config) FcConfigDestroy(config);
    }
};

const InstalledFonts& installedFonts() {
    // Initialisation of a local static is thread-safe: the first thread to arrive builds the list
    // and others wait for it.
    static const InstalledFonts fonts;
    return fonts;
}

WarmUp& fontsAhead() {
    static WarmUp warm([] { installedFonts(); });
    return warm;
}

std::mutex& configMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

void prefetchFontList() {
    fontsAhead().start();
}

void awaitFontList() {
    fontsAhead().wait();
}

std::string fontFileMatching(const char* pattern) {
    awaitFontList();
    const InstalledFonts& fonts = installedFonts();
    if (!fonts.config) return {};
    // Matching substitutes into the shared configuration: one caller at a time.
    std::lock_guard lock(configMutex());
    std::string file;
    if (FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern))) {
        // Both substitutions must come before FcFontMatch: they apply the configuration's rules
        // and fill in the defaults that matching expects.
        FcConfigSubstitute(fonts.config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(fonts.config, pat, &result);
        FcChar8* path = nullptr;
        // The path points into match, so it is copied before match is destroyed.
        if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pat);
    }
    // Fontconfig may pick a format stb_truetype is not given here; the answer is then empty.
    return readableByStb(file) ? file : std::string();
}

std::vector<std::string> fontFilesOf(const std::string& family, FontWeight weight) {
    struct Candidate {
        std::string file;
        int distance;
        int match;
    };
    std::vector<Candidate> found;
    if (family.empty()) return {};
    awaitFontList();
    const InstalledFonts& fonts = installedFonts();
    // Converts to fontconfig's scale, where regular is 80 and bold is 200, so that it compares
    // with the faces' weights.
    const int wanted = FcWeightFromOpenType(int(weight));
    for (const InstalledFonts::Face& face : fonts.faces) {
        // The best match among the face's names: 0 beats 1, and -1 leaves the face out.
        int best = -1;
        for (const std::string& name : face.families) {
            const int m = familyMatch(name.c_str(), family);
            if (m >= 0 && (best < 0 || m < best)) best = m;
        }
        if (best >= 0) found.push_back({face.file, std::abs(face.weight - wanted), best});
    }
    // Weight counts before name: for medium (100), a "Quicksand Medium" face at 100 has distance 0
    // and precedes a "Quicksand" face at 80 with distance 20. Full ties keep fontconfig's order.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.match < b.match;
    });
    std::vector<std::string> files;
    for (const Candidate& c : found) files.push_back(c.file);
    return files;
}

}  // namespace engine
