/*
 * Turns the command line into a BootOptions through one table of options, which also produces the
 * help text. parseBootOptions looks each argument up, fetches a value if the row has a
 * placeholder, and lets the row's function check and store it. The first failure ends the parse
 * with a message in `error`. Values that are lists, such as those of --ads and --autoplay-plan,
 * are split at commas by their own loops.
 */
#include "boot/boot_options.h"

#include "autoplay/autoplay_plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace {

// Accepts the text only if the number fills it entirely: "12" passes, while "12abc", " 12", "+12"
// and an empty text fail. On a failure such as "12abc", `out` may already hold 12, so callers must
// not use it after false.
template <class T>
bool parseNumber(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Works on a local copy and assigns `out` only at the end, so a refused text leaves the earlier
// settings as they were.
bool parseAdsOverride(std::string_view text, AdsOverride& out, std::string& error) {
    struct Key {
        std::string_view name;
        // A pointer to member lets one loop check and store whichever field the key names.
        std::optional<float> AdsOverride::*field;
        float max;  // values run from 0 to this
    };
    constexpr float kNoLimit = std::numeric_limits<float>::max();
    const Key keys[] = {{"fill", &AdsOverride::fill, 1.0f},
                        {"latency", &AdsOverride::latency, kNoLimit},
                        {"showfail", &AdsOverride::showFail, 1.0f},
                        {"length", &AdsOverride::length, kNoLimit}};
    AdsOverride parsed;
    // The comparison is <= so that an empty piece at the end is still looked at: in "fill=1," the
    // second round starts at 7, the text's size, finds an empty pair and refuses it. An empty text
    // is refused the same way.
    for (size_t start = 0; start <= text.size();) {
        // Without a further comma, find gives npos and min turns it into the text's end; `start`
        // then becomes size + 1 and the loop stops.
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view pair = text.substr(start, comma - start);
        start = comma + 1;
        const size_t eq = pair.find('=');
        // With no '=' in the pair, `eq` is npos and the name is the whole pair; the test below
        // refuses it before `eq + 1` is used.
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
        // from_chars also reads "inf" and "nan". The isfinite test is needed for nan above all,
        // since it compares false against both bounds.
        if (!parseNumber(value, v) || !std::isfinite(v) || v < 0 || v > key->max) {
            error = "--ads " + std::string(name) + " needs a number " +
                    (key->max == 1.0f ? "from 0 to 1" : "of seconds from 0") + ", not '" +
                    std::string(value) + "'";
            return false;
        }
        // Asks whether the field has a value, not whether it is non-zero, so "fill=0,fill=1" is
        // caught as a repeat.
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
    // A folder named by the environment is taken as it stands, without looking for a scene in it;
    // an empty variable is ignored.
    if (const char* env = std::getenv("GLIMMET_CONTENT_DIR"); env && *env) return env;
    // An installed program keeps its content beside it: PREFIX/bin/glimmet reads
    // PREFIX/share/glimmet/content, wherever PREFIX was moved to.
    std::error_code ec;
    // On Linux this link names the running executable, whatever the working directory or argv[0].
    // The error_code overload makes a failed read fall through to the built-in path instead of
    // throwing.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto installed = exe.parent_path().parent_path() / "share" / "glimmet" / "content";
        // The main scene must really be there, so a program run from a folder without installed
        // content goes on to the default.
        if (std::filesystem::exists(installed / "scenes" / "main.json", ec)) return installed;
    }
    return GLIMMET_DEFAULT_CONTENT_DIR;
}

namespace {

// One command-line option: its name, the placeholder of its value (empty for a switch), one
// line of help, and how it is applied. Every option lives in this table, so --help lists
// exactly what is accepted.
struct OptionRow {
    std::string_view name;
    std::string_view value;
    std::string_view help;
    // A plain function pointer, so the table's lambdas cannot capture and reach the options only
    // through `out`. A switch gets an empty value. False means that `error` has been filled.
    bool (*apply)(std::string_view value, BootOptions& out, std::string& error);
};

// Returns false so that a caller can set the message and give up in one return statement.
bool fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}

// `min` itself is allowed. T is deduced from both `out` and `min`, so they must have the same
// type; --seed names uint64_t explicitly because its literal 0 is an int.
template <class T>
bool number(std::string_view v, T& out, T min, std::string_view option, std::string_view what,
            std::string& error) {
    if (parseNumber(v, out) && out >= min) return true;
    return fail(error, std::string(option) + " needs " + std::string(what) + ", not '" +
                           std::string(v) + "'");
}

// The rows' order is the order of the help text. The switches return the value of their
// assignment, which is true and so also reports success.
const OptionRow kOptions[] = {
    {"--headless", "", "no window or sound; fixed 1/30 s frames, as fast as possible",
     [](std::string_view, BootOptions& o, std::string&) { return o.headless = true; }},
    {"--frames", "N", "run N frames, then exit",
     [](std::string_view v, BootOptions& o, std::string& e) {
         // Zero is valid and ends the run before its first frame; the default of -1, no limit,
         // cannot be typed.
         return number(v, o.frames, 0, "--frames", "a whole number of frames", e);
     }},
    {"--screenshot", "FILE", "write the last frame as PNG (with --frames), then exit",
     [](std::string_view v, BootOptions& o, std::string&) {
         o.screenshot = std::string(v);
         return true;
     }},
    {"--data-dir", "DIR", "where progress is saved (default $XDG_DATA_HOME/glimmet)",
     [](std::string_view v, BootOptions& o, std::string& e) {
         if (v.empty()) return fail(e, "--data-dir needs a folder, not an empty text");
         o.dataDir = std::filesystem::path(v);
         return true;
     }},
    {"--content-dir", "DIR",
     "game content (default: installed beside the program, else the source tree's)",
     [](std::string_view v, BootOptions& o, std::string&) {
         o.contentDir = std::filesystem::path(v);
         return true;
     }},
    {"--seed", "N", "seed of all randomness (default 1)",
     [](std::string_view v, BootOptions& o, std::string& e) {
         // For an unsigned type from_chars takes no minus sign, so "-1" is refused rather than
         // wrapped to a huge seed.
         return number<uint64_t>(v, o.seed, 0, "--seed", "a whole number", e);
     }},
    {"--log-level", "L", "info, warning, error or none (default info)",
     [](std::string_view v, BootOptions& o, std::string& e) {
         return engine::parseLogLevel(v, o.logLevel) ||
                fail(e, "--log-level takes info, warning, error or none, not '" + std::string(v) +
                            "'");
     }},
    {"--play-stage", "N", "play stage N as the saved stage of this run",
     [](std::string_view v, BootOptions& o, std::string& e) {
         return number(v, o.playStage, 1, "--play-stage", "a stage number from 1", e);
     }},
    {"--autoplay", "", "the autoplayer plays; with --play-stage exit 0 won, 1 lost, 2 no stage",
     [](std::string_view, BootOptions& o, std::string&) { return o.autoplay = true; }},
    {"--autoplay-stages", "N", "with --autoplay: exit 0 after N stages won or skipped",
     [](std::string_view v, BootOptions& o, std::string& e) {
         return number(v, o.autoplayStages, 1, "--autoplay-stages", "a number of stages from 1", e);
     }},
    {"--autoplay-plan", "A,B",
     "with --autoplay: hit|miss restart|rewind|skip claim|claim-ad pause shop:ID",
     [](std::string_view v, BootOptions& o, std::string& e) {
         // A repeated --autoplay-plan replaces the earlier plan, where a repeated --set adds to
         // the list.
         o.autoplayPlan.clear();
         for (size_t start = 0; start <= v.size();) {
             // "hit,miss" gives the pieces at 0 to 3 and 4 to 8; `start` then becomes 9, past the
             // size of 8, and the loop ends.
             const size_t comma = std::min(v.find(',', start), v.size());
             const std::string decision(v.substr(start, comma - start));
             if (!AutoplayPlan::isKnown(decision))
                 return fail(e, "--autoplay-plan: unknown decision '" + decision + "'");
             o.autoplayPlan.push_back(decision);
             start = comma + 1;
         }
         return true;
     }},
    {"--window-size", "WxH", "the window's size in points (default 540x960)",
     [](std::string_view v, BootOptions& o, std::string& e) {
         const size_t x = v.find('x');
         glm::ivec2 size{0};
         // The missing 'x' is tested first, so the substr calls run only with a real position.
         // Only a lower-case x separates: "800x600" splits at 3, while "800X600" is refused. Sides
         // above 16384 are refused too, though the message names just the lower limit.
         if (x == std::string_view::npos || !parseNumber(v.substr(0, x), size.x) ||
             !parseNumber(v.substr(x + 1), size.y) || size.x < 180 || size.y < 320 ||
             size.x > 16384 || size.y > 16384)
             return fail(
                 e, "--window-size needs WIDTHxHEIGHT from 180x320, not '" + std::string(v) + "'");
         o.windowSize = size;
         return true;
     }},
    {"--grant-gems", "N", "add N gems to the saved record at start (printed)",
     [](std::string_view v, BootOptions& o, std::string& e) {
         return number(v, o.grantGems, 1, "--grant-gems", "a number of gems from 1", e);
     }},
    {"--physics-debug", "", "draw the physics shapes over the picture",
     [](std::string_view, BootOptions& o, std::string&) { return o.physicsDebug = true; }},
    {"--stats", "", "at exit, print frame costs, speed, start-up times and peak memory",
     [](std::string_view, BootOptions& o, std::string&) { return o.stats = true; }},
    {"--ads", "fill=F,latency=S,showfail=F,length=S", "the house adverts' settings for this run",
     [](std::string_view v, BootOptions& o, std::string& e) {
         // Each --ads replaces the whole set: after "--ads fill=1 --ads latency=2" the fill rate
         // is unset again.
         return parseAdsOverride(v, o.ads, e);
     }},
    {"--set", "C.field=VALUE",
     "set a field of the main scene's component C for this run (repeatable)",
     [](std::string_view v, BootOptions& o, std::string& e) {
         SceneSetting setting;
         if (!parseSceneSetting(v, setting, e)) return false;
         o.sceneSettings.push_back(std::move(setting));
         return true;
     }},
    {"--show-reminder", "ID", "show the scheduled reminder ID on the desktop, then exit",
     [](std::string_view v, BootOptions& o, std::string& e) {
         return number(v, o.showReminder, 1, "--show-reminder", "a reminder number", e);
     }},
    {"--version", "", "print the version and exit",
     [](std::string_view, BootOptions& o, std::string&) { return o.version = true; }},
    {"--help", "", "this text",
     [](std::string_view, BootOptions& o, std::string&) { return o.help = true; }},
};

// Names must match exactly, so "--seed=5" is unknown. The result points into the static table and
// stays valid for the whole run; null means no such option.
const OptionRow* findOption(std::string_view name) {
    if (name == "-h") name = "--help";
    for (const OptionRow& row : kOptions)
        if (row.name == name) return &row;
    return nullptr;
}

}  // namespace

std::string bootUsage() {
    std::string out = "Usage: glimmet [options]\n";
    for (const OptionRow& row : kOptions) {
        // The left column is at least 24 characters wide: "  --seed N" has 10 and is padded to 24.
        // The --ads row has 44, so its help starts after 46.
        std::string left = "  " + std::string(row.name);
        if (!row.value.empty()) left += " " + std::string(row.value);
        // Long placeholders push their help onto the same line after two spaces.
        left.resize(std::max<size_t>(left.size() + 2, 24), ' ');
        out += left + std::string(row.help) + "\n";
    }
    return out;
}

std::string versionText() {
    return std::string("glimmet ") + GLIMMET_VERSION + "\n";
}

bool parseBootOptions(int argc, const char* const* argv, BootOptions& out, std::string& error) {
    // Set before the loop so that --content-dir can replace it; the other defaults come from
    // BootOptions itself.
    out.contentDir = defaultContentDir();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const OptionRow* row = findOption(arg);
        if (!row) return fail(error, "unknown option '" + std::string(arg) + "'");
        std::string_view value;
        // A row's placeholder doubles as the sign that the option takes a value.
        if (!row->value.empty()) {
            if (i + 1 >= argc) return fail(error, std::string(arg) + " needs a value");
            // The next argument is taken even when it begins with a dash, so "--frames -5" reaches
            // the option's own range check and gets its message.
            value = argv[++i];
        }
        // Options before the failing one have already been stored, so after false `out` is only
        // partly filled.
        if (!row->apply(value, out, error)) return false;
    }
    // Checked after the loop because the two options may come in either order.
    if (out.headless && !out.screenshot.empty())
        return fail(error, "--screenshot needs a window: a --headless run draws no picture");
    return true;
}
