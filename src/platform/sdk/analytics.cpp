/*
 * Passes each analytics event to one process-wide sink, or to the log when none is installed. The
 * two event calls fill an Event and hand it to dispatch(), which holds a single mutex for the
 * whole delivery. That mutex also guards the sink pointer and the initialised flag, so installing,
 * configuring and sending exclude each other.
 */
#include "platform/sdk/analytics.h"

#include <mutex>
#include <sstream>

#include "platform/core/log.h"

namespace engine {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

bool& initializedSlot() {
    static bool initialized = false;
    return initialized;
}

std::unique_ptr<Analytics::Sink>& sinkSlot() {
    static std::unique_ptr<Analytics::Sink> sink;
    return sink;
}

void dispatch(const Analytics::Event& event) {
    // Held while send() runs and not recursive: a sink that calls isInitialized() or sends another
    // event from there would deadlock.
    std::lock_guard lock(sinkMutex());
    if (Analytics::Sink* sink = sinkSlot().get())
        sink->send(event);
    else
        logInfo(Analytics::describe(event));
}

}  // namespace

const char* Analytics::statusName(Progression p) {
    switch (p) {
        case Progression::Start:
            return "start";
        case Progression::Complete:
            return "complete";
        case Progression::Fail:
            return "fail";
    }
    return "?";
}

void Analytics::progression(Progression status, std::string level, int score) {
    Event e;
    e.kind = Event::Kind::Progression;
    e.status = status;
    e.level = std::move(level);
    e.score = score;
    dispatch(e);
}

void Analytics::design(std::string name, std::optional<float> value) {
    Event e;
    e.kind = Event::Kind::Design;
    e.name = std::move(name);
    e.value = value;
    dispatch(e);
}

void Analytics::setSink(std::unique_ptr<Sink> sink) {
    std::lock_guard lock(sinkMutex());
    // The previous sink is destroyed here under the lock, so no event can be inside it. The new
    // one has had no settings yet, hence the flag reset.
    sinkSlot() = std::move(sink);
    initializedSlot() = false;
}

void Analytics::initialize(const Settings& settings) {
    std::lock_guard lock(sinkMutex());
    initializedSlot() = true;
    if (Sink* sink = sinkSlot().get()) sink->configure(settings);
}

bool Analytics::isInitialized() {
    std::lock_guard lock(sinkMutex());
    return initializedSlot();
}

std::string Analytics::describe(const Event& event) {
    std::ostringstream out;
    if (event.kind == Event::Kind::Progression) {
        out << "analytics progression " << statusName(event.status) << " level " << event.level
            << " score " << event.score;
    } else {
        out << "analytics design \"" << event.name << "\"";
        // Printed only when present, so a value of 0 reads differently from no value.
        if (event.value) out << " value " << *event.value;
    }
    return std::move(out).str();
}

}  // namespace engine
