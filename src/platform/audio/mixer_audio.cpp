#include "platform/audio/mixer_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <algorithm>

namespace engine {
namespace {

constexpr int kFirstChannels = 16;

int mixVolume(float volume) {
    return int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// SDL's ALSA driver loads the same libasound, whose default handler prints "ALSA lib ..."
// lines for every device it probes when there is no sound card; open() reports the one
// failure that matters itself.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(std::string& error) {
    snd_lib_error_set_handler(ignoreAlsaError);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = std::string("cannot open a sound device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL_mixer stores a channel's pause as the tick count at which it was paused, so a pause
    // in SDL's first millisecond would read as "not paused". Start after that millisecond.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
    Mix_QuerySpec(&b->frequency_, &b->format_, &b->channels_);
    b->channelOwner_.assign(size_t(Mix_AllocateChannels(kFirstChannels)), 0);
    return b;
}

MixerAudioBackend::~MixerAudioBackend() {
    freeMusic();
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::chunkFor(const std::shared_ptr<const AudioClip>& clip) {
    if (const auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
    // A compressed clip is decoded now; only the device's copy of its samples is kept.
    AudioClip decoded;
    std::string error;
    if (clip->encoded && !AudioClip::decodeOgg(*clip->encoded, decoded, error)) return nullptr;
    const AudioClip& pcm = clip->encoded ? decoded : *clip;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(pcm.channels), pcm.sampleRate, format_,
                          Uint8(channels_), frequency_) < 0)
        return nullptr;
    Chunk c;
    c.clip = clip;
    const size_t bytes = pcm.samples.size() * sizeof(int16_t);
    c.pcm.resize(bytes * size_t(std::max(cvt.len_mult, 1)));
    std::copy_n(reinterpret_cast<const uint8_t*>(pcm.samples.data()), bytes, c.pcm.data());
    cvt.buf = c.pcm.data();
    cvt.len = int(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
    c.pcm.resize(cvt.needed ? size_t(cvt.len_cvt) : bytes);
    c.pcm.shrink_to_fit();
    c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), Uint32(c.pcm.size()));
    if (!c.chunk) return nullptr;
    return chunks_.emplace(clip.get(), std::move(c)).first->second.chunk;
}

VoiceId MixerAudioBackend::startMusic(const VoiceStart& voice) {
    if (musicVoice_ && Mix_PlayingMusic()) return 0;  // the stream is taken
    freeMusic();
    musicBytes_ = voice.clip->encoded;
    music_ = Mix_LoadMUS_RW(SDL_RWFromConstMem(musicBytes_->data(), int(musicBytes_->size())), 1);
    if (!music_ || Mix_PlayMusic(music_, voice.loop ? -1 : 1) != 0) {
        freeMusic();
        return 0;
    }
    Mix_VolumeMusic(mixVolume(voice.volume));
    if (paused_) Mix_PauseMusic();
    musicVoice_ = next_++;
    return musicVoice_;
}

void MixerAudioBackend::freeMusic() {
    if (music_) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
    }
    music_ = nullptr;
    musicBytes_ = nullptr;
    musicVoice_ = 0;
}

int MixerAudioBackend::channelOf(VoiceId voice) const {
    const auto it = voices_.find(voice);
    if (it == voices_.end()) return -1;
    const int ch = it->second;
    return size_t(ch) < channelOwner_.size() && channelOwner_[size_t(ch)] == voice ? ch : -1;
}

VoiceId MixerAudioBackend::start(const VoiceStart& voice) {
    if (!voice.clip) return 0;
    if (voice.loop && voice.clip->encoded)
        if (const VoiceId music = startMusic(voice)) return music;
    Mix_Chunk* chunk = chunkFor(voice.clip);
    if (!chunk) return 0;
    int ch = Mix_PlayChannel(-1, chunk, voice.loop ? -1 : 0);
    if (ch < 0) {
        // Every channel is busy: make more, so a new one-shot still overlaps the others.
        channelOwner_.resize(size_t(Mix_AllocateChannels(int(channelOwner_.size()) * 2)), 0);
        ch = Mix_PlayChannel(-1, chunk, voice.loop ? -1 : 0);
        if (ch < 0) return 0;
    }
    Mix_Volume(ch, mixVolume(voice.volume));
    if (paused_) Mix_Pause(ch);
    // Forget voices whose channels went to others or fell silent.
    std::erase_if(voices_, [&](const auto& v) {
        return channelOwner_[size_t(v.second)] != v.first || !Mix_Playing(v.second);
    });
    const VoiceId id = next_++;
    channelOwner_[size_t(ch)] = id;
    voices_[id] = ch;
    return id;
}

void MixerAudioBackend::stop(VoiceId voice) {
    if (voice != 0 && voice == musicVoice_) return freeMusic();
    if (const int ch = channelOf(voice); ch >= 0) Mix_HaltChannel(ch);
    voices_.erase(voice);
}

bool MixerAudioBackend::playing(VoiceId voice) const {
    if (voice != 0 && voice == musicVoice_) return Mix_PlayingMusic() != 0;
    const int ch = channelOf(voice);
    return ch >= 0 && Mix_Playing(ch);
}

void MixerAudioBackend::setVolume(VoiceId voice, float volume) {
    if (voice != 0 && voice == musicVoice_) {
        Mix_VolumeMusic(mixVolume(volume));
        return;
    }
    if (const int ch = channelOf(voice); ch >= 0) Mix_Volume(ch, mixVolume(volume));
}

void MixerAudioBackend::setPaused(bool paused) {
    paused_ = paused;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

}  // namespace engine
