/*
 * Publishes the audio module's backend in the run context, where the static Audio calls find it;
 * without a run or a module they do nothing and report not paused.
 */
#include "platform/audio/audio.h"

#include "platform/core/run_context.h"
#include "platform/core/time.h"

namespace engine {
namespace {

struct CurrentBackend {
    AudioBackend* backend = nullptr;
};

}  // namespace

void Audio::setPaused(bool paused) {
    if (AudioBackend* b = backend()) b->setPaused(paused);
}

bool Audio::paused() {
    const AudioBackend* b = backend();
    return b && b->paused();
}

AudioBackend* Audio::backend() {
    const RunContext* run = RunContext::active();
    const CurrentBackend* c = run ? run->find<CurrentBackend>() : nullptr;
    return c ? c->backend : nullptr;
}

AudioModule::AudioModule(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    RunContext::current().get<CurrentBackend>().backend = backend_.get();
}

AudioModule::~AudioModule() {
    RunContext* run = RunContext::active();
    // The entry is cleared only if it still points at this module's backend, so a module destroyed
    // late cannot unregister its successor.
    if (auto* c = run ? run->find<CurrentBackend>() : nullptr; c && c->backend == backend_.get())
        c->backend = nullptr;
}

void AudioModule::endFrame() {
    backend_->advance(Time::unscaledDeltaTime());
}

}  // namespace engine
