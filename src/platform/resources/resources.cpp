/*
 * Finds, reads, decodes and caches resources under a key of type and path. A load passes through
 * findFile, readPending and finishPending: loadErased runs them in a row, while the header's
 * loadAsync runs readPending in the background and finishPending on publishing. They share one
 * Registry, whose root and loaders are read without a lock and whose cache is guarded by
 * cacheMutex. That mutex is not held while a decoder runs, so a decoder may load other resources
 * without a deadlock.
 */
#include "platform/resources/resources.h"

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/core/log.h"

namespace engine {
namespace {

// What registerErased stores for a type. references may be empty, so readPending tests it before
// calling.
struct Loader {
    std::vector<std::string> extensions;
    std::function<std::shared_ptr<const void>(const std::string&, const std::string&, std::string&)>
        decode;
    Resources::DecodeOn where = Resources::DecodeOn::MainThread;
    std::function<std::vector<Resources::Reference>(const void*)> references;
};

// The loaders are all registered before main() runs and the root is set before any load, so
// only the cache is shared with decoders that load on the loading thread.
struct Registry {
    std::filesystem::path root = "content/resources";
    std::unordered_map<std::type_index, Loader> loaders;
    std::mutex cacheMutex;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache;
    std::atomic<uint64_t> generation{0};
};

// A function-local static is built on the first call, so loaders registered by static initialisers
// in other source files find it ready in whatever order those run.
Registry& registry() {
    static Registry r;
    return r;
}

// Built-in: text files.
const bool kTextLoader = [] {
    Resources::registerLoader<TextAsset>(
        {".txt", ".json"}, [](const std::string&, const std::string& bytes, std::string&) {
            return std::make_shared<TextAsset>(TextAsset{bytes});
        });
    return true;
}();

}  // namespace

bool readFile(const std::filesystem::path& file, std::string& out, std::string& error,
              std::uintmax_t maxBytes) {
    // The kind of file is checked before opening it: opening a pipe would wait for a writer.
    std::error_code ec;
    // status() follows symbolic links, so a link to a regular file passes the checks below.
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) {
        error = "cannot open " + file.string() + ": no such file";
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        error = file.string() + " is a folder, not a file";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = file.string() + " is not a regular file (a device, pipe or socket)";
        return false;
    }
    const std::string tooLarge =
        file.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
    // A size that cannot be taken is no failure yet: the read loop below applies the same limit.
    if (const auto size = std::filesystem::file_size(file, ec); !ec && size > maxBytes) {
        error = tooLarge;
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return false;
    }
    // Reads on past the size taken above, so a file that grew since is still caught.
    std::string text;
    char chunk[16384];
    // The last read comes up short and sets the fail state, yet gcount() still tells what arrived:
    // a 20000-byte file gives 16384 bytes, then 3616, then 0, which ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, std::size_t(in.gcount()));
        if (text.size() > maxBytes) {
            error = tooLarge;
            return false;
        }
    }
    // Reaching the end of the file sets the fail state too, so only bad() tells a read error from
    // a normal end.
    if (in.bad()) {
        error = "cannot read " + file.string();
        return false;
    }
    out = std::move(text);
    return true;
}

void Resources::setRoot(std::filesystem::path root) {
    registry().root = std::move(root);
    // Cache keys do not hold the root, so entries from the old one would still be hit.
    clearCache();
}

const std::filesystem::path& Resources::root() {
    return registry().root;
}

void Resources::clearCache() {
    Registry& r = registry();
    std::lock_guard lock(r.cacheMutex);
    r.cache.clear();
    // Relaxed order is enough for a number that is only compared with an earlier one; it orders no
    // other memory.
    r.generation.fetch_add(1, std::memory_order_relaxed);
}

uint64_t Resources::cacheGeneration() {
    return registry().generation.load(std::memory_order_relaxed);
}

bool Resources::isSafePath(std::string_view path) {
    // Backslashes are refused because Windows takes them as separators, and the split on '/' below
    // would not see a ".." between them.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The test is <= so that a trailing slash is caught: in "a/b/" start reaches 4, the size, and
    // the empty last part is refused.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string_view part = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == ".." || part.empty()) return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return path.find('\0') == std::string_view::npos;
}

void Resources::registerErased(std::type_index type, std::vector<std::string> extensions,
                               ErasedDecoder decode, DecodeOn where, ErasedLister references) {
    // Registering a type again replaces its loader.
    registry().loaders[type] =
        Loader{std::move(extensions), std::move(decode), where, std::move(references)};
}

std::filesystem::path Resources::findFile(std::type_index type, std::string_view path) {
    const Registry& r = registry();
    const auto it = r.loaders.find(type);
    if (it == r.loaders.end() || !isSafePath(path)) return {};
    // Extensions are tried in the order registered: with {".png", ".jpg"}, a Gem.png hides a
    // Gem.jpg.
    for (const std::string& ext : it->second.extensions) {
        std::filesystem::path file = r.root / (std::string(path) + ext);
        // Whatever stands under the name is taken, so that a folder or a device there is
        // refused by readFile with an error saying so rather than passed over in silence.
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) return file;
    }
    return {};
}

std::shared_ptr<const void> Resources::cachedErased(std::type_index type, std::string_view path) {
    Registry& r = registry();
    std::lock_guard lock(r.cacheMutex);
    const auto hit = r.cache.find(std::make_pair(type, std::string(path)));
    return hit != r.cache.end() ? hit->second : nullptr;
}

std::shared_ptr<const void> Resources::loadErased(std::type_index type, std::string_view path) {
    if (auto hit = cachedErased(type, path)) return hit;
    PendingRead read;
    read.type = type;
    read.path = std::string(path);
    read.file = findFile(type, path);
    // The depth stays 0 here, so a direct load does not read references ahead.
    readPending(read);
    return finishPending(read);
}

void Resources::readPending(PendingRead& read, int depth) {
    // findFile found nothing; finishPending turns this into null without logging.
    if (read.file.empty()) return;
    read.ok = readFile(read.file, read.bytes, read.error);
    const Loader& loader = registry().loaders.at(read.type);
    // For a MainThread loader the work here ends with the bytes, which finishPending decodes.
    if (!read.ok || loader.where != DecodeOn::AnyThread) return;
    read.decoded = loader.decode(read.path, read.bytes, read.error);
    read.bytes.clear();
    if (depth <= 0 || !read.decoded || !loader.references) return;
    for (Reference& ref : loader.references(read.decoded.get())) {
        const auto it = registry().loaders.find(ref.type);
        if (it == registry().loaders.end() || it->second.where != DecodeOn::AnyThread) continue;
        if (cachedErased(ref.type, ref.path)) continue;
        // more points into read.references. The call below adds only to more's own list, so the
        // reference holds until the next turn of the loop.
        PendingRead& more = read.references.emplace_back();
        more.type = ref.type;
        more.file = findFile(ref.type, ref.path);
        more.path = std::move(ref.path);
        readPending(more, depth - 1);
    }
}

void Resources::cacheReference(const PendingRead& read) {
    for (const PendingRead& more : read.references) cacheReference(more);
    if (!read.decoded) return;  // the load that needs it reports why
    Registry& r = registry();
    std::lock_guard lock(r.cacheMutex);
    // emplace leaves an entry that is there already, so its holders and later loads share one
    // object.
    r.cache.emplace(std::make_pair(read.type, read.path), read.decoded);
}

std::shared_ptr<const void> Resources::finishPending(PendingRead& read) {
    Registry& r = registry();
    const auto key = std::make_pair(read.type, read.path);
    // Done before the early returns, so what was read along is kept even if the resource itself
    // was cached meanwhile.
    for (const PendingRead& more : read.references) cacheReference(more);
    if (auto hit = cachedErased(read.type, read.path)) return hit;
    if (read.file.empty()) return nullptr;
    if (!read.ok) {
        logError("resource '" + read.path + "': " + read.error);
        return nullptr;
    }
    // An AnyThread decoder has already run and left its reason in read.error; a MainThread one
    // fills this copy now.
    std::string error = read.error;
    const Loader& loader = r.loaders.at(read.type);
    auto resource = loader.where == DecodeOn::AnyThread
                        ? read.decoded
                        : loader.decode(read.path, read.bytes, error);
    if (!resource) {
        logError("resource '" + read.path + "' (" + read.file.string() + "): " + error);
        return nullptr;
    }
    std::lock_guard lock(r.cacheMutex);
    // A decoder on the loading thread may have cached the same resource meanwhile: one copy.
    return r.cache.emplace(key, resource).first->second;
}

}  // namespace engine
