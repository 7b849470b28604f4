#include "boot/boot_options.h"

#include "autoplay/autoplay_plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace {

template <class T>
bool parseNumber(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool parseAdsOverride(std::string_view text, AdsOverride& out, std::string& error) {
    struct Key {
        std::string_view name;
        std::optional<float> AdsOverride::*field;
        float max;  // values run from 0 to this
    };
    constexpr float kNoLimit = std::numeric_limits<float>::max();
    const Key keys[] = {{"fill", &AdsOverride::fill, 1.0f},
                        {"latency", &AdsOverride::latency, kNoLimit},
                        {"showfail", &AdsOverride::showFail, 1.0f},
                        {"length", &AdsOverride::length, kNoLimit}};
    AdsOverride parsed;
    for (size_t start = 0; start <= text.size();) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view pair = text.substr(start, comma - start);
        start = comma + 1;
        const size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        const Key* key = nullptr;
        for (const Key& k : keys)
            if (k.name == name) key = &k;
        if (eq == std::string_view::npos || !key) {
            error =
                "--ads takes fill=F,latency=S,showfail=F,length=S, not '" + std::string(pair) + "'";
            return false;
        }
        const std::string_view value = pair.substr(eq + 1);
        float v = 0;
        if (!parseNumber(value, v) || !std::isfinite(v) || v < 0 || v > key->max) {
            error = "--ads " + std::string(name) + " needs a number " +
                    (key->max == 1.0f ? "from 0 to 1" : "of seconds from 0") + ", not '" +
                    std::string(value) + "'";
            return false;
        }
        if (parsed.*(key->field)) {
            error = "--ads gives " + std::string(name) + " twice";
            return false;
        }
        parsed.*(key->field) = v;
    }
    out = parsed;
    return true;
}

std::filesystem::path defaultContentDir() {
    if (const char* env = std::getenv("GLIMMET_CONTENT_DIR"); env && *env) return env;
    return GLIMMET_DEFAULT_CONTENT_DIR;
}

std::string bootUsage() {
    return "Usage: glimmet [options]\n"
           "  --headless           no window or sound; fixed 1/30 s frames, as fast as possible\n"
           "  --frames N           run N frames, then exit\n"
           "  --screenshot FILE    write the last frame as PNG (with --frames), then exit\n"
           "  --data-dir DIR       where progress is saved (default $XDG_DATA_HOME/glimmet)\n"
           "  --content-dir DIR    game content folder (default: the source tree's content/)\n"
           "  --seed N             seed of all randomness (default 1)\n"
           "  --log-level L        info, warning, error or none (default info)\n"
           "  --play-stage N       play stage N as the saved stage of this run\n"
           "  --autoplay           the autoplayer plays through the screens; with --play-stage "
           "the\n"
           "                       run ends at the first result: exit 0 on a win, 1 on a loss\n"
           "  --autoplay-stages N  with --autoplay: exit 0 after N stages won or skipped (1 after\n"
           "                       20 losses in a row)\n"
           "  --autoplay-plan A,B  with --autoplay: decisions in order, then the defaults: "
           "hit|miss\n"
           "                       (throws), restart|rewind|skip (lose), claim|claim-ad (win), "
           "pause\n"
           "  --physics-debug      draw the physics shapes over the picture\n"
           "  --stats              at exit, print frame costs, speed, start-up times and peak\n"
           "                       memory as 'stats ...' lines\n"
           "  --ads fill=F,latency=S,showfail=F,length=S\n"
           "                       the house adverts' fill rate, load latency (s), show-failure\n"
           "                       rate and length (s) for this run; any key may be left out\n"
           "  --help               this text\n";
}

bool parseBootOptions(int argc, const char* const* argv, BootOptions& out, std::string& error) {
    out.contentDir = defaultContentDir();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--autoplay") {
            out.autoplay = true;
        } else if (arg == "--physics-debug") {
            out.physicsDebug = true;
        } else if (arg == "--stats") {
            out.stats = true;
        } else if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            if (!parseNumber(v, out.frames) || out.frames < 0) {
                error = "--frames needs a whole number of frames, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--seed") {
            if (!value(v)) return false;
            if (!parseNumber(v, out.seed)) {
                error = "--seed needs a whole number, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--play-stage") {
            if (!value(v)) return false;
            if (!parseNumber(v, out.playStage) || out.playStage < 1) {
                error = "--play-stage needs a stage number from 1, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--autoplay-stages") {
            if (!value(v)) return false;
            if (!parseNumber(v, out.autoplayStages) || out.autoplayStages < 1) {
                error = "--autoplay-stages needs a number of stages from 1, not '" +
                        std::string(v) + "'";
                return false;
            }
        } else if (arg == "--autoplay-plan") {
            if (!value(v)) return false;
            out.autoplayPlan.clear();
            for (size_t start = 0; start <= v.size();) {
                const size_t comma = std::min(v.find(',', start), v.size());
                const std::string decision(v.substr(start, comma - start));
                if (!AutoplayPlan::isKnown(decision)) {
                    error = "--autoplay-plan: unknown decision '" + decision + "'";
                    return false;
                }
                out.autoplayPlan.push_back(decision);
                start = comma + 1;
            }
        } else if (arg == "--ads") {
            if (!value(v) || !parseAdsOverride(v, out.ads, error)) return false;
        } else if (arg == "--data-dir") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--data-dir needs a folder, not an empty text";
                return false;
            }
            out.dataDir = std::filesystem::path(v);
        } else if (arg == "--content-dir") {
            if (!value(v)) return false;
            out.contentDir = std::filesystem::path(v);
        } else if (arg == "--screenshot") {
            if (!value(v)) return false;
            out.screenshot = std::string(v);
        } else if (arg == "--log-level") {
            if (!value(v)) return false;
            if (!engine::parseLogLevel(v, out.logLevel)) {
                error =
                    "--log-level takes info, warning, error or none, not '" + std::string(v) + "'";
                return false;
            }
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    if (out.headless && !out.screenshot.empty()) {
        error = "--screenshot needs a window: a --headless run draws no picture";
        return false;
    }
    return true;
}
