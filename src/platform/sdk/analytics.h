#pragma once

#include <memory>
#include <optional>
#include <string>

namespace engine {

// The analytics service, shaped like a phone's: progression events (a stage started,
// completed or failed) and design events (a named thing the player did, with an optional
// value). Calls return at once and never fail for the caller. Events go to the installed sink;
// with none installed they are written to the log at information level.
class Analytics {
  public:
    enum class Progression { Start, Complete, Fail };

    struct Event {
        enum class Kind { Progression, Design } kind = Kind::Design;
        Progression status = Progression::Start;  // progression events
        std::string level;                        // progression events
        int score = 0;                            // progression events
        std::string name;                         // design events
        std::optional<float> value;               // design events
    };

    // What the game's start-up gives the service: where batches go (empty: nowhere) and the
    // game's key for that endpoint. Settings of the scene; never logged.
    struct Settings {
        std::string endpoint;
        std::string gameKey;
    };

    class Sink {
      public:
        virtual ~Sink() = default;
        virtual void send(const Event& event) = 0;
        // The service was initialised with these settings.
        virtual void configure(const Settings&) {}
    };

    // Initialises the service (the installed sink gets the settings). Events sent before are
    // kept as well.
    static void initialize(const Settings& settings);
    static bool isInitialized();

    static void progression(Progression status, std::string level, int score);
    static void design(std::string name, std::optional<float> value = std::nullopt);

    // Installs the sink that takes the events from now on (null: the log) and returns it.
    template <class S>
    static S* install(std::unique_ptr<S> sink) {
        S* raw = sink.get();
        setSink(std::move(sink));
        return raw;
    }
    static void setSink(std::unique_ptr<Sink> sink);

    // One line for the event, as the log sink writes it.
    static std::string describe(const Event& event);
    // "start", "complete" or "fail".
    static const char* statusName(Progression status);
};

}  // namespace engine
