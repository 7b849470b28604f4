/*
 * Turns play, stop, volume and mute requests into voices on the current audio backend and keeps
 * their ids so that later changes reach them. One main voice and a list of one-shots are tracked,
 * both with the scale they started at, because the backend is given only the final product. With
 * no backend, a start yields id 0 and volume or mute changes just update the fields.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(AudioSource, "AudioSource");

// Id 0 means no voice started. A muted source still starts one, at volume 0, so unmuting can bring
// it in partway through.
VoiceId AudioSource::startVoice(const std::shared_ptr<const AudioClip>& c, bool looping,
                                float scale) {
    AudioBackend* b = Audio::backend();
    if (!b || !c) return 0;
    VoiceStart v;
    v.clip = c;
    v.channel = gameObject().path();
    v.loop = looping;
    v.volume = mute_ ? 0.0f : volume_ * scale;
    return b->start(v);
}

// Runs before each new one-shot, so finished voices do not pile up in the list.
void AudioSource::prune() {
    if (AudioBackend* b = Audio::backend())
        std::erase_if(oneShots_, [&](const Voice& v) { return !b->playing(v.id); });
}

void AudioSource::play() {
    AudioBackend* b = Audio::backend();
    if (b && main_.id) b->stop(main_.id);
    // With a null clip this stores id 0, after the old voice was already stopped.
    main_ = {startVoice(clip, loop, 1), 1};
}

void AudioSource::playOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
    prune();
    if (const VoiceId id = startVoice(oneShot, false, volumeScale))
        oneShots_.push_back({id, volumeScale});
}

void AudioSource::stop() {
    if (AudioBackend* b = Audio::backend()) {
        if (main_.id) b->stop(main_.id);
        for (const Voice& v : oneShots_) b->stop(v.id);
    }
    main_ = {};
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    const AudioBackend* b = Audio::backend();
    if (!b) return false;
    if (main_.id && b->playing(main_.id)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [&](const Voice& v) { return b->playing(v.id); });
}

void AudioSource::applyVolume() {
    AudioBackend* b = Audio::backend();
    if (!b) return;
    if (main_.id) b->setVolume(main_.id, mute_ ? 0.0f : volume_ * main_.scale);
    // Volume 0.5 with a one-shot scale of 0.5 sends 0.25.
    for (const Voice& v : oneShots_) b->setVolume(v.id, mute_ ? 0.0f : volume_ * v.scale);
}

void AudioSource::setMute(bool mute) {
    mute_ = mute;
    applyVolume();
}

void AudioSource::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    applyVolume();
}

void AudioSource::readFields(FieldReader& r) {
    r("clip", clip);
    r("loop", loop);
    r("playOnAwake", playOnAwake);
    r("mute", mute_);
    float v = volume_;
    r("volume", v);
    volume_ = std::clamp(v, 0.0f, 1.0f);
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
}

}  // namespace engine
