#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Listeners of one user-interface event (a button's click). Listeners run in the order they
// were added. One may add or remove listeners, itself included, while the event runs: a
// removed listener that has not run yet does not run; an added one first runs next time.
class UiEvent {
  public:
    using Id = uint32_t;
    using Listener = std::function<void()>;

    // Returns the id that remove() takes (never 0).
    Id add(Listener listener);
    // False when no listener has that id (already removed, or never added).
    bool remove(Id id);
    void removeAll();
    size_t count() const { return listeners_.size(); }

    void invoke();

  private:
    struct Entry {
        Id id;
        std::shared_ptr<Listener> fn;
    };
    std::vector<Entry> listeners_;
    Id nextId_ = 1;
};

}  // namespace engine
