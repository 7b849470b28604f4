#include "platform/audio/audio.h"

#include "platform/core/time.h"

namespace engine {
namespace {

AudioBackend* gBackend = nullptr;

}  // namespace

void Audio::setPaused(bool paused) {
    if (gBackend) gBackend->setPaused(paused);
}

bool Audio::paused() {
    return gBackend && gBackend->paused();
}

AudioBackend* Audio::backend() {
    return gBackend;
}

AudioModule::AudioModule(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    gBackend = backend_.get();
}

AudioModule::~AudioModule() {
    if (gBackend == backend_.get()) gBackend = nullptr;
}

void AudioModule::endFrame() {
    backend_->advance(Time::unscaledDeltaTime());
}

}  // namespace engine
