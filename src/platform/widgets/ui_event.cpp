/*
 * Keeps listeners in the order added and calls them from a copy of the list, checking each against
 * the live list first.
 */
#include "platform/widgets/ui_event.h"

#include <algorithm>

namespace engine {

UiEvent::Id UiEvent::add(Listener listener) {
    const Id id = nextId_++;
    listeners_.push_back({id, std::make_shared<Listener>(std::move(listener))});
    return id;
}

bool UiEvent::remove(Id id) {
    return std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; }) > 0;
}

void UiEvent::removeAll() {
    listeners_.clear();
}

void UiEvent::invoke() {
    // The copy shares ownership of the functions, so a listener that removes itself is not
    // destroyed while running.
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot) {
        const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                            [&](const Entry& l) { return l.id == e.id; });
        if (stillThere && *e.fn) (*e.fn)();
    }
}

}  // namespace engine
