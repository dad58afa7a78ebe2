// The speaker: one square wave on SDL's audio thread, the device closed after a silence.
#include "backends/sdl/SdlImpl.h"

namespace vk {

using namespace sdl;

// Runs on SDL's audio thread: the wanted pitch comes in through the atomic targetHz, and silent
// goes back for settleAudio. len counts bytes, so 1024 of them are 512 samples.
void SdlPlatform::Impl::audioCallback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<Impl*>(user);
    self->wave.fill(reinterpret_cast<std::int16_t*>(stream),
                    static_cast<int>(static_cast<std::size_t>(len) / sizeof(std::int16_t)),
                    self->targetHz.load());
    self->silent.store(self->wave.silent());
}

void SdlPlatform::Impl::openAudio() {
    if (!audioUp || audio != 0) return;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &Impl::audioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Gives the callback a wave before the device exists; it is built again below, under the lock,
    // at the rate the device really got.
    wave = SquareWave(want.freq);
    silent.store(true);
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio == 0) {
        // While this is clear, openAudio returns at once, so later tones do not retry the device.
        audioUp = false; // no sound, the game goes on
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        noSound();
        return;
    }
    SDL_LockAudioDevice(audio);
    wave = SquareWave(have.freq);
    SDL_UnlockAudioDevice(audio);
}

void SdlPlatform::Impl::closeAudioDevice() {
    if (audio == 0) return;
    SDL_CloseAudioDevice(audio);
    audio = 0;
    audioPlaying = false;
}

// Works in steps over repeated calls: pause once the wave is silent, then close after AudioHoldMs.
// A wanted tone stops both.
void SdlPlatform::Impl::settleAudio() {
    if (audio == 0 || soundHz != 0) return;
    if (audioPlaying && silent.load()) {
        SDL_PauseAudioDevice(audio, 1);
        audioPlaying = false;
        silentSinceMs = nowMs();
    }
    if (!audioPlaying && nowMs() - silentSinceMs >= AudioHoldMs) closeAudioDevice();
}

void SdlPlatform::soundOn(int hz) {
    Impl& s = *impl_;
    if (hz <= 0) {
        soundOff();
        return;
    }
    hz = std::min(hz, 20000);
    s.soundHz = hz;
    s.cues.soundOn(hz, s.nowMs());
    // Stored before the device starts, so its first buffer already has the pitch.
    s.targetHz.store(hz);
    s.openAudio();
    if (s.audio != 0 && !s.audioPlaying) {
        SDL_PauseAudioDevice(s.audio, 0);
        s.audioPlaying = true;
    }
}

void SdlPlatform::soundOff() {
    impl_->soundHz = 0;
    impl_->cues.soundOff(impl_->nowMs());
    impl_->targetHz.store(0); // the callback fades out; a later poll pauses the device
}

} // namespace vk
