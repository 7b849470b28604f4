/*
 * Reads the sources below a root folder and reports includes that break the layering. Game code
 * may not include boot, engine modules may include neither boot nor game code, and an engine
 * module may use another only if its MODULES lists lead there. checkIncludes() builds a Checker,
 * whose constructor learns the game folders and the declared modules; run() then passes each
 * source file through scanIncludes() and judges every include by where its file and its target
 * lie. The scan works on plain text without preprocessing, so includes inside inactive #if
 * branches count as well.
 */
#include "include_rules.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty text, and so yields no includes and no modules.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string_view skipSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// The include named by a directive's text after '#', if it is one.
bool parseInclude(std::string_view directive, Include& out) {
    directive = skipSpaces(directive);
    if (!directive.starts_with("include")) return false;
    directive = skipSpaces(directive.substr(7));
    // Also turns away include_next, whose rest starts with '_', and an include whose path comes
    // from a macro.
    if (directive.empty() || (directive.front() != '"' && directive.front() != '<')) return false;
    const char close = directive.front() == '"' ? '"' : '>';
    const size_t end = directive.find(close, 1);
    if (end == std::string_view::npos) return false;
    out.path = std::string(directive.substr(1, end - 1));
    // Without its quotes or angle brackets; `quoted` remembers which they were, because targetOf()
    // looks beside the file only for quoted paths.
    out.quoted = close == '"';
    return true;
}

// The words of the glimmet_add_module(...) call that follow MODULES.
std::vector<std::string> declaredModules(const fs::path& cmakeLists) {
    // Comments are cut off first, since a ')' or a keyword inside one would upset the search
    // below. A line without '#' is kept whole.
    std::string text;
    std::istringstream lines(readText(cmakeLists));
    for (std::string line; std::getline(lines, line);)
        text += line.substr(0, line.find('#')) + "\n";
    const size_t call = text.find("glimmet_add_module(");
    if (call == std::string::npos) return {};
    const size_t end = text.find(')', call);
    // 19 is the length of "glimmet_add_module(". Only the first call is read, up to its first ')'.
    std::istringstream words(text.substr(call + 19, end - call - 19));
    std::vector<std::string> modules;
    bool inModules = false;
    for (std::string word; words >> word;) {
        // Each keyword opens or closes the list: "render SOURCES a.cpp MODULES core scene LIBS x"
        // gives core and scene.
        if (word == "SOURCES" || word == "LIBS" || word == "MODULES")
            inModules = word == "MODULES";
        else if (inModules)
            modules.push_back(word);
    }
    return modules;
}

// External is what an empty Place means. It stands for everything the rules do not cover: system
// and library headers, and files lying directly in src/ or src/platform/.
struct Place {
    enum Kind { External, Platform, Boot, Game } kind = External;
    std::string module;  // Platform: the engine module
};

// The constructor gathers the layout once; after that the members are only read, so files can be
// checked in any order.
class Checker {
  public:
    // The root is made canonical because targetOf() compares canonical paths with it; a symlink or
    // ".." left in it would make files inside look as if they were outside.
    explicit Checker(const fs::path& src) : src_(fs::weakly_canonical(src)) {
        for (const auto& entry : fs::directory_iterator(src_)) {
            if (!entry.is_directory()) continue;
            const std::string name = entry.path().filename().string();
            // Every other folder directly below src/ counts as game code, so a new one comes under
            // the rules without being listed here.
            if (name != "platform" && name != "boot") gameFolders_.insert(name);
        }
        if (fs::is_directory(src_ / "platform"))
            for (const auto& entry : fs::directory_iterator(src_ / "platform"))
                if (entry.is_directory() && fs::exists(entry.path() / "CMakeLists.txt"))
                    declared_[entry.path().filename().string()] =
                        declaredModules(entry.path() / "CMakeLists.txt");
    }

    std::vector<Violation> run() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(src_)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                files.push_back(entry.path());
        }
        // Directory iteration has no fixed order; sorting keeps the report the same from run to
        // run.
        std::sort(files.begin(), files.end());
        std::vector<Violation> found;
        for (const fs::path& file : files) checkFile(file, found);
        return found;
    }

  private:
    // Where a path relative to src/ lies.
    Place placeOf(const std::string& path) const {
        // "platform/render/gl/gl_backend.h" belongs to module "render", as deeper folders count
        // towards the module above them. "boot/x.h" is Boot, and "main.cpp", having no folder, is
        // External.
        const size_t slash = path.find('/');
        if (slash == std::string::npos) return {};
        const std::string first = path.substr(0, slash);
        if (first == "platform") {
            const size_t next = path.find('/', slash + 1);
            if (next == std::string::npos) return {};
            return {Place::Platform, path.substr(slash + 1, next - slash - 1)};
        }
        if (first == "boot") return {Place::Boot, {}};
        if (gameFolders_.count(first)) return {Place::Game, {}};
        return {};
    }

    // The include's target relative to src/: a quoted path is first looked up next to the
    // including file, as the compiler does.
    std::string targetOf(const Include& inc, const fs::path& file) const {
        const fs::path beside = file.parent_path() / inc.path;
        if (inc.quoted && fs::exists(beside)) {
            // Resolves "../" steps, so a relative path into another module is judged by where it
            // really leads. A file found outside src/ gives an empty path, which placeOf() takes
            // as External.
            const fs::path rel = fs::weakly_canonical(beside).lexically_relative(src_);
            if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
            return {};
        }
        // Read as relative to src/ without asking whether the file exists. Angle brackets come
        // here too, so they do not get an include round the rules.
        return inc.path;
    }

    // Every module that can be reached through the MODULES lists: if a lists b and b lists c, a
    // may include both. A module's own name appears only if the lists form a circle.
    std::set<std::string> closure(const std::string& module) const {
        std::set<std::string> seen;
        std::function<void(const std::string&)> visit = [&](const std::string& m) {
            const auto it = declared_.find(m);
            if (it == declared_.end()) return;
            for (const std::string& dep : it->second)
                if (seen.insert(dep).second) visit(dep);
        };
        visit(module);
        return seen;
    }

    void checkFile(const fs::path& file, std::vector<Violation>& found) const {
        const std::string rel = file.lexically_relative(src_).generic_string();
        const Place self = placeOf(rel);
        // Files in boot, and those placed as External, may include anything.
        if (self.kind != Place::Platform && self.kind != Place::Game) return;
        const std::string shown = "src/" + rel;
        const std::set<std::string> allowed =
            self.kind == Place::Platform ? closure(self.module) : std::set<std::string>{};
        for (const Include& inc : scanIncludes(readText(file))) {
            const Place target = placeOf(targetOf(inc, file));
            const std::string what = "includes \"" + inc.path + "\"";
            // For game code boot is the only forbidden target; engine modules and other game
            // folders are all open to it.
            if (self.kind == Place::Game) {
                if (target.kind == Place::Boot)
                    found.push_back({shown, inc.line,
                                     what + ": game code never includes boot (only the "
                                            "program and the test harness build on it)"});
                continue;
            }
            const std::string module = "engine module '" + self.module + "'";
            if (target.kind == Place::Boot || target.kind == Place::Game) {
                found.push_back({shown, inc.line,
                                 what + ": " + module + " never includes " +
                                     (target.kind == Place::Boot ? "boot" : "game code")});
            } else if (target.kind == Place::Platform && target.module != self.module &&
                       !allowed.count(target.module)) {
                // Holds the whole closure in alphabetical order, so the message may show modules
                // that the CMakeLists.txt does not name itself.
                std::string list;
                for (const std::string& m : allowed) {
                    if (!list.empty()) list += ' ';
                    list += m;
                }
                found.push_back({shown, inc.line,
                                 what + ": " + module + " does not build on '" + target.module +
                                     "' (its MODULES: " + (list.empty() ? "none" : list) +
                                     "); add it to " + "MODULES in src/platform/" + self.module +
                                     "/CMakeLists.txt if it " + "should"});
            }
        }
    }

    fs::path src_;
    // Names of the folders directly below src/, other than platform and boot.
    std::set<std::string> gameFolders_;
    // Engine module to the modules its CMakeLists.txt names directly; closure() adds the indirect
    // ones.
    std::map<std::string, std::vector<std::string>> declared_;
};

}  // namespace

// A small lexer that steps over comments and literals, so that an #include written inside one is
// not reported. Each turn of the loop handles one token or one character and moves `i` forward;
// `line` counts from 1.
std::vector<Include> scanIncludes(std::string_view t) {
    std::vector<Include> found;
    const size_t n = t.size();
    int line = 1;
    // True while only blanks have been seen on the line, as '#' starts a directive only there.
    bool lineStart = true;
    size_t i = 0;
    // Moves to `to`, counting the lines passed.
    const auto skipTo = [&](size_t to) {
        // For tokens that may span lines. The branches that stop at a newline set `i` directly and
        // leave the counting to the newline branch.
        to = std::min(to, n);
        line += int(std::count(t.begin() + long(i), t.begin() + long(to), '\n'));
        i = to;
    };
    while (i < n) {
        const char c = t[i];
        const char next = i + 1 < n ? t[i + 1] : '\0';
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#' && lineStart) {
            lineStart = false;
            const size_t end = std::min(t.find('\n', i), n);
            Include inc;
            if (parseInclude(t.substr(i + 1, end - i - 1), inc)) {
                inc.line = line;
                found.push_back(std::move(inc));
                i = end;  // what follows the path is a comment at most
            } else {
                // Steps over the '#' alone, so comments and strings in the rest of another
                // directive, such as a #define, are still recognised.
                ++i;
            }
        } else if (c == '/' && next == '/') {
            lineStart = false;
            i = std::min(t.find('\n', i), n);
        } else if (c == '/' && next == '*') {
            lineStart = false;
            const size_t end = t.find("*/", i + 2);
            skipTo(end == std::string_view::npos ? n : end + 2);
        } else if (c == 'R' && next == '"') {
            // A raw string: R"delim( ... )delim".
            lineStart = false;
            // The text between the quote and '(' is the delimiter. For R"x(a)"b)x" the end looked
            // for is )x", so the )" in the middle does not stop it. Prefixes such as u8R work as
            // well, their first letters having passed as ordinary characters.
            const size_t open = t.find('(', i + 2);
            if (open == std::string_view::npos) return found;
            std::string close(1, ')');
            close.append(t.substr(i + 2, open - i - 2)).push_back('"');
            const size_t end = t.find(close, open + 1);
            skipTo(end == std::string_view::npos ? n : end + close.size());
        } else if (c == '"' || c == '\'') {
            // A string or character literal, which ends at its line at the latest.
            lineStart = false;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // literal. That can carry `j` one past the end of the text, hence the min below.
            size_t j = i + 1;
            while (j < n && t[j] != c && t[j] != '\n') j += t[j] == '\\' ? 2 : 1;
            // Steps over the closing quote only if there is one; a newline is left for its own
            // branch to count.
            i = std::min(j + (j < n && t[j] == c ? 1 : 0), n);
        } else {
            lineStart = false;
            ++i;
        }
    }
    return found;
}

// A root that does not exist makes the directory iteration throw instead of giving an empty list.
std::vector<Violation> checkIncludes(const fs::path& srcRoot) {
    return Checker(srcRoot).run();
}
