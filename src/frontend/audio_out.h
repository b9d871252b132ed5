// Sound out through an SDL audio device. The clips are made on a worker thread at start-up so the
// first frame does not wait for them; events that come earlier wait and play once they are there.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frontend/audio_mixer.h"

namespace pb_frontend {

class AudioOut {
public:
    AudioOut() = default;
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Opens the default output (SDL's audio subsystem must be up). False when there is none: the
    // game then runs silent and submit() only drops the events.
    bool open(float master_volume, std::string* why);
    void close();
    // Makes the sounds now, for an output that will open at `sample_rate` later (the page's: its
    // device may open only after the player's first touch, and the sounds take a quarter of a second
    // to make, better spent while the first screen waits than at that touch).
    void prepare(int sample_rate);
    [[nodiscard]] bool is_open() const { return device_ != 0; }
    // Whether the sounds are made and playing (their worker is done).
    [[nodiscard]] bool sounds_ready() const { return clips_in_; }

    // Plays the frame's events and empties the list.
    void submit(std::vector<pb::AudioEvent>& events);
    void pause(bool paused);
    // Volumes 0..1; music off silences the music clip alone.
    void set_volumes(float master, bool music, float effects);

private:
    static void callback(void* self, std::uint8_t* stream, int bytes);
    void adopt_clips_if_ready();

    std::uint32_t device_ = 0;
    bool attempted_ = false;  // before the device is tried, events wait for it
    AudioMixer mixer_;
    std::thread synth_;
    std::atomic<bool> synth_done_{false};
    bool clips_in_ = false;
    std::vector<std::pair<std::string, AudioClip>> made_;
    int made_rate_ = 0;  // of made_, when prepare() made them
    std::vector<pb::AudioEvent> waiting_;
};

}  // namespace pb_frontend
