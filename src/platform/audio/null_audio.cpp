/*
 * Simulates playback without sound: a start is recorded and opens a voice, and advancing time
 * removes voices that have run out. A voice is playing exactly while it is in the map, so stopping
 * and ending naturally both just erase it. Ids count from 1, leaving 0 for a failed start.
 */
#include "platform/audio/null_audio.h"

#include "platform/audio/audio.h"
#include "platform/core/time.h"

namespace engine {

NullAudioBackend* NullAudioBackend::current() {
    return dynamic_cast<NullAudioBackend*>(Audio::backend());
}

VoiceId NullAudioBackend::start(const VoiceStart& voice) {
    if (!voice.clip) return 0;
    played_.push_back({voice.clip->name, voice.channel, Time::state().unscaledTime, voice.loop,
                       voice.volume, paused_});
    // After 300 starts the record holds the last 256, while startCount_ reads 300.
    if (played_.size() > RECENT_LIMIT) played_.pop_front();
    ++startCount_;
    const VoiceId id = next_++;
    voices_[id] = {voice.clip->length(), 0, voice.loop, voice.volume};
    return id;
}

void NullAudioBackend::stop(VoiceId voice) {
    voices_.erase(voice);
}

bool NullAudioBackend::playing(VoiceId voice) const {
    return voices_.count(voice) > 0;
}

void NullAudioBackend::setVolume(VoiceId voice, float volume) {
    if (const auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

void NullAudioBackend::advance(float seconds) {
    if (paused_) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        v.elapsed += seconds;
        // Looping voices leave only through stop().
        it = !v.loop && v.elapsed >= v.length ? voices_.erase(it) : std::next(it);
    }
}

size_t NullAudioBackend::audibleCount() const {
    if (paused_) return 0;
    size_t n = 0;
    for (const auto& [id, v] : voices_)
        if (v.volume > 0) ++n;
    return n;
}

}  // namespace engine
