#pragma once

#include <string>

namespace engine {

// A shared library opened by name at run time (dlopen) and kept for the rest of the process:
// for large libraries most runs never call, whose entry points are then taken one by one.
class SharedLibrary {
  public:
    // Opens `file` (a soname such as "libcurl.so.4"); `label` names the library in errors.
    SharedLibrary(const std::string& file, std::string label);

    bool opened() const { return handle_ != nullptr; }
    // The entry point `name` into `out`; false (with the reason in error()) when the library
    // did not open or lacks it.
    template <typename Fn>
    bool take(const char* name, Fn& out) {
        out = reinterpret_cast<Fn>(symbol(name));
        return out != nullptr;
    }
    // Why opening or the last take failed.
    const std::string& error() const { return error_; }

  private:
    void* symbol(const char* name);

    void* handle_ = nullptr;
    std::string label_;
    std::string error_;
};

}  // namespace engine
