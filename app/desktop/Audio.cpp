#include "app/desktop/Audio.h"

#include <SDL2/SDL.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/Mixer.h"
#include "engine/base/Log.h"

namespace jb::desktop {

namespace {

class SdlAudioBackend final : public AudioBackend {
public:
    SdlAudioBackend(SDL_AudioDeviceID device) : device_(device) {}
    ~SdlAudioBackend() override {
        // Closing comes first: it stops the callback before the audio subsystem is released.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    const char* name() const override { return "sdl"; }
    // The device thread moves the mixer's clock; nothing to do per frame.
    void update(Mixer&, float) override {}

private:
    SDL_AudioDeviceID device_;
};

void pull(void* user, Uint8* stream, int len) {
    auto* mixer = static_cast<Mixer*>(user);
    // A frame is two floats, 8 bytes, so a block of 4096 bytes holds 512 frames.
    const auto frames = static_cast<std::size_t>(len) / (2 * sizeof(float));
    mixer->render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

bool openSdlAudio(AudioSystem& audio) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::warning(std::string("Audio: no audio device (") + SDL_GetError() +
                     "); the game is silent");
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = audio.mixer().sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // About 10 ms per block keeps the mixer's lock short and latency low. A browser calls the
    // mixer on its main thread between frames, so a block there must outlast the longest frame
    // (about 90 ms) or the sound breaks up.
#if JB_PLATFORM_WEB
    want.samples = 4096;
#else
    want.samples = 512;
#endif
    want.callback = pull;
    want.userdata = &audio.mixer();
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts to whatever the device needs.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (dev == 0) {
        log::warning(std::string("Audio: no audio device (") + SDL_GetError() +
                     "); the game is silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    audio.setBackend(std::make_unique<SdlAudioBackend>(dev));
    SDL_PauseAudioDevice(dev, 0);
    log::info(std::string("Audio: ") + SDL_GetCurrentAudioDriver() + " at " +
              std::to_string(want.freq) + " Hz");
    return true;
}

}  // namespace jb::desktop
