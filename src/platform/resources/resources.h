#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/task/async.h"

namespace engine {

// Loads resources by path relative to the resource root (content/resources), without the
// file extension: "Prefabs/Player/Balls/Ball", "Audio/Throw". Each resource type registers one
// loader with the extensions it reads. Loaded resources are shared and cached for the run.
// A path that is absolute or climbs out of the root ("..") never loads.
class Resources {
  public:
    // Turns a file's bytes into a resource; on failure returns null and fills error.
    template <class T>
    using Decoder = std::function<std::shared_ptr<T>(const std::string& path,
                                                     const std::string& bytes, std::string& error)>;

    static void setRoot(std::filesystem::path root);
    static const std::filesystem::path& root();

    // Where a decoder may run for loadAsync: on the main thread (it loads other resources or
    // touches shared state), or on the loading thread too (a pure function of the bytes).
    enum class DecodeOn { MainThread, AnyThread };

    // A resource another one names, by type and path.
    struct Reference {
        std::type_index type;
        std::string path;
    };
    // What a decoded resource names that is worth loading along with it (the controllers of a
    // template's animators): when it is loaded with loadAsync, those of the references whose
    // loaders decode on any thread are read and decoded on the loading thread too, and cached
    // with it, so that building from it finds them loaded. One that does not load is passed
    // over in silence (the load that needs it reports it).
    template <class T>
    using ReferenceLister = std::function<std::vector<Reference>(const T&)>;

    template <class T>
    static void registerLoader(std::vector<std::string> extensions, Decoder<T> decode,
                               DecodeOn where = DecodeOn::MainThread,
                               ReferenceLister<T> references = {}) {
        ErasedLister lister;
        if (references)
            lister = [references = std::move(references)](const void* resource) {
                return references(*static_cast<const T*>(resource));
            };
        registerErased(
            typeid(T), std::move(extensions),
            [decode = std::move(decode)](const std::string& path, const std::string& bytes,
                                         std::string& error) {
                return std::static_pointer_cast<const void>(decode(path, bytes, error));
            },
            where, std::move(lister));
    }

    // Null when the resource does not exist or cannot be decoded (the decoder's error is
    // logged with the file name; a missing file is not an error here: callers decide). Main
    // thread, or a decoder that decodes on any thread loading what it names (a controller its
    // clips) when that type decodes on any thread too.
    template <class T>
    static std::shared_ptr<const T> load(std::string_view path) {
        return std::static_pointer_cast<const T>(loadErased(typeid(T), path));
    }

    // The same, with the file read on a background thread; the result is visible in a later
    // frame (decoding runs on the main thread when it is published). A resource loaded
    // already is done at once.
    template <class T>
    static AsyncOp<std::shared_ptr<const T>> loadAsync(std::string_view path) {
        if (auto cached = cachedErased(typeid(T), path))
            return readyAsync(std::static_pointer_cast<const T>(std::move(cached)));
        auto read = std::make_shared<PendingRead>();
        read->type = typeid(T);
        read->path = std::string(path);
        read->file = findFile(typeid(T), path);
        return runAsync<std::shared_ptr<const T>>(
            [read] {
                readPending(*read, kReferenceDepth);
                return std::shared_ptr<const T>();
            },
            [read](std::shared_ptr<const T>& out) {
                out = std::static_pointer_cast<const T>(finishPending(*read));
            });
    }

    // Whether a file exists for this type and path (no loading).
    template <class T>
    static bool exists(std::string_view path) {
        return !findFile(typeid(T), path).empty();
    }

    static void clearCache();
    // Grows each time the cache is emptied (a new root clears it too). While it holds, a path
    // that loaded keeps loading the very same resource, so what was derived from one may be
    // kept instead of looking it up again.
    static uint64_t cacheGeneration();
    // True when the path is a plain relative resource path (no "..", not absolute).
    static bool isSafePath(std::string_view path);

  private:
    // How many levels of references a background load reads along (a template, the templates
    // it names, their controllers).
    static constexpr int kReferenceDepth = 2;
    using ErasedDecoder = std::function<std::shared_ptr<const void>(
        const std::string&, const std::string&, std::string&)>;
    using ErasedLister = std::function<std::vector<Reference>(const void*)>;
    static void registerErased(std::type_index type, std::vector<std::string> extensions,
                               ErasedDecoder decode, DecodeOn where, ErasedLister references);
    static std::shared_ptr<const void> loadErased(std::type_index type, std::string_view path);
    static std::shared_ptr<const void> cachedErased(std::type_index type, std::string_view path);
    struct PendingRead {
        std::type_index type = typeid(void);
        std::string path;
        std::filesystem::path file;
        std::string bytes;
        std::string error;
        bool ok = false;
        std::shared_ptr<const void> decoded;  // by the loading thread (DecodeOn::AnyThread)
        std::vector<PendingRead> references;  // read along with it (see ReferenceLister)
    };
    // Background thread: the file, and the decoding where the loader allows it; with depth
    // above 0, the references too, that many levels down.
    static void readPending(PendingRead& read, int depth = 0);
    static std::shared_ptr<const void> finishPending(PendingRead& read);  // main thread
    static void cacheReference(const PendingRead& read);
    static std::filesystem::path findFile(std::type_index type, std::string_view path);
};

// A text file loaded as a resource (.txt, .json).
struct TextAsset {
    std::string text;
};

// Files read as resources are small; a larger one is refused unread, so that a wrong path (a
// device, a huge file) cannot read without end.
inline constexpr std::uintmax_t MAX_RESOURCE_FILE_BYTES = 16u << 20;
// Reads a whole regular file of at most maxBytes into out. No such file, a folder, a device,
// pipe or socket, a larger file, or one that cannot be read gives false and an error text
// naming the file and the fault; out is then left as it was.
bool readFile(const std::filesystem::path& file, std::string& out, std::string& error,
              std::uintmax_t maxBytes = MAX_RESOURCE_FILE_BYTES);

}  // namespace engine
