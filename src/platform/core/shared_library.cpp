/*
 * Turns a failed dlopen or dlsym into a null pointer plus a message in error_.
 */
#include "platform/core/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace engine {

SharedLibrary::SharedLibrary(const std::string& file, std::string label)
    : handle_(::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)), label_(std::move(label)) {
    if (handle_) return;
    // dlerror() can return null, so the reason is appended only when present.
    const char* why = ::dlerror();
    error_ = "cannot load " + file + (why ? std::string(": ") + why : std::string());
}

void* SharedLibrary::symbol(const char* name) {
    // Leaves the message from the failed opening in error_.
    if (!handle_) return nullptr;
    void* found = ::dlsym(handle_, name);
    if (!found) error_ = label_ + " has no " + name;
    return found;
}

}  // namespace engine
