/*
 * Connects the mixer to an SDL device and gets its clips made without holding up the game. open()
 * starts the device and the synthesis; submit(), called with each batch of events, moves the
 * finished clips into the mixer and passes events on. SDL's callback renders from the same mixer,
 * so changes made while the device runs are done under the device lock.
 */
#include "frontend/audio_out.h"

#include <SDL.h>

#include "frontend/synth.h"

namespace pb_frontend {

AudioOut::~AudioOut() { close(); }

bool AudioOut::open(float master_volume, std::string* why) {
    attempted_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOut::callback;
    want.userdata = this;
    // Only rate and channel count may differ from the request; SDL converts the sample format
    // itself, so the callback can write floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!device_) {
        if (why) *why = SDL_GetError();
        waiting_.clear();
        return false;
    }
    // The device opens paused, so the callback cannot be using the mixer while it is replaced.
    mixer_ = AudioMixer(have.freq, have.channels);
    mixer_.set_master_volume(master_volume);
    const int rate = have.freq;
#if defined(__EMSCRIPTEN__)
    // The page has no threads (see docs/web.md): the sounds were made while the first screen
    // waited, unless the device wants another rate.
    if (made_rate_ != rate) made_ = synthesize_clips(rate);
    synth_done_.store(true, std::memory_order_release);
#else
    // Until the flag is set, made_ belongs to the worker; the release store pairs with the acquire
    // load in adopt_clips_if_ready().
    synth_ = std::thread([this, rate] {
        made_ = synthesize_clips(rate);
        synth_done_.store(true, std::memory_order_release);
    });
#endif
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOut::prepare(int sample_rate) {
    if (device_ || made_rate_ == sample_rate) return;
    made_ = synthesize_clips(sample_rate);
    made_rate_ = sample_rate;
}

void AudioOut::close() {
    // The worker writes to this object's members, so it has to end before they go.
    if (synth_.joinable()) synth_.join();
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void AudioOut::callback(void* self, std::uint8_t* stream, int bytes) {
    auto& out = *static_cast<AudioOut*>(self);
    // For stereo, 8192 bytes / (4 * 2) gives 1024 frames.
    const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * static_cast<std::size_t>(out.mixer_.channels()));
    out.mixer_.render(reinterpret_cast<float*>(stream), frames);
}

void AudioOut::adopt_clips_if_ready() {
    if (clips_in_ || !synth_done_.load(std::memory_order_acquire)) return;
    if (synth_.joinable()) synth_.join();
    SDL_LockAudioDevice(device_);
    for (auto& [name, clip] : made_) mixer_.add_clip(name, std::move(clip));
    // Waiting events go in after the clips, or the mixer would skip them as unknown.
    for (const pb::AudioEvent& e : waiting_) mixer_.apply(e);
    SDL_UnlockAudioDevice(device_);
    made_.clear();
    waiting_.clear();
    clips_in_ = true;
}

void AudioOut::submit(std::vector<pb::AudioEvent>& events) {
    // Before open() is tried, events are kept until 512 or more wait; later batches are then
    // dropped. After a failed open neither branch keeps them.
    if (!attempted_ && waiting_.size() < 512) waiting_.insert(waiting_.end(), events.begin(), events.end());
    if (device_) {
        adopt_clips_if_ready();
        if (!clips_in_) {
            waiting_.insert(waiting_.end(), events.begin(), events.end());
        } else if (!events.empty()) {
            SDL_LockAudioDevice(device_);
            for (const pb::AudioEvent& e : events) mixer_.apply(e);
            SDL_UnlockAudioDevice(device_);
        }
    }
    events.clear();
}

void AudioOut::set_volumes(float master, bool music, float effects) {
    if (device_) SDL_LockAudioDevice(device_);
    mixer_.set_master_volume(master);
    mixer_.set_music_volume(music ? 1.0f : 0.0f);
    mixer_.set_effects_volume(effects);
    if (device_) SDL_UnlockAudioDevice(device_);
}

void AudioOut::pause(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

}  // namespace pb_frontend
