#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// Sound through SDL_mixer on the default device. Each voice takes a mixer channel (more
// channels are allocated when all are busy); clips are converted to the device's format
// once and kept while the backend lives. A looping compressed clip (music) is streamed
// from its file's bytes on SDL_mixer's music stream instead, while that stream is free;
// other compressed clips are decoded when they first play.
class MixerAudioBackend : public AudioBackend {
  public:
    // Null, with the reason, when no sound device opens.
    static std::unique_ptr<MixerAudioBackend> open(std::string& error);
    ~MixerAudioBackend() override;

    VoiceId start(const VoiceStart& voice) override;
    void stop(VoiceId voice) override;
    bool playing(VoiceId voice) const override;
    void setVolume(VoiceId voice, float volume) override;
    void setPaused(bool paused) override;
    bool paused() const override { return paused_; }

  private:
    MixerAudioBackend() = default;
    struct Chunk {
        std::shared_ptr<const AudioClip> clip;  // keeps the address of the key alive
        std::vector<uint8_t> pcm;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* chunkFor(const std::shared_ptr<const AudioClip>& clip);
    // Starts the clip on the music stream; 0 when it cannot stream.
    VoiceId startMusic(const VoiceStart& voice);
    void freeMusic();
    // The voice's channel while the voice still owns it, or -1.
    int channelOf(VoiceId voice) const;

    std::unordered_map<const AudioClip*, Chunk> chunks_;
    std::unordered_map<VoiceId, int> voices_;
    std::vector<VoiceId> channelOwner_;
    // The music stream's voice and what it streams from (the bytes outlive the stream).
    VoiceId musicVoice_ = 0;
    Mix_Music* music_ = nullptr;
    std::shared_ptr<const std::string> musicBytes_;
    VoiceId next_ = 1;
    bool paused_ = false;
    int frequency_ = 44100;
    uint16_t format_ = 0;
    int channels_ = 2;
};

}  // namespace engine
