// The game's sound mixer: named clips, one voice per source for play/stop, overlapping one-shots,
// per-source and master volume. It renders into a float buffer and knows nothing of devices, so
// the device callback and the tests drive it alike. Not thread-safe: the caller locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/components.h"

namespace pb_frontend {

// A clip made as it plays: the music loop runs to millions of samples, which a stored clip would
// keep in memory for the whole game. Called from the audio thread only.
class ClipSource {
public:
    virtual ~ClipSource() = default;
    [[nodiscard]] virtual std::size_t frames() const = 0;
    // Writes samples [from, from + n) of the clip (from + n <= frames()).
    virtual void render(std::size_t from, float* out, std::size_t n) const = 0;
};

// Mono, at the mixer's rate. Short clips are kept as 16-bit steps of `scale` (the loudest sample
// is the full step range), far finer than anything the synthesised sounds can be told apart by;
// a clip with a source keeps no samples.
struct AudioClip {
    std::vector<std::int16_t> samples;
    float scale = 0;
    std::shared_ptr<const ClipSource> source;

    [[nodiscard]] static AudioClip from_floats(const std::vector<float>& values);
    [[nodiscard]] static AudioClip streamed(std::shared_ptr<const ClipSource> source);
    [[nodiscard]] std::size_t size() const { return source ? source->frames() : samples.size(); }
    [[nodiscard]] float at(std::size_t i) const;
    // Samples [from, from + n) as floats.
    void read(std::size_t from, float* out, std::size_t n) const;
};

class AudioMixer {
public:
    explicit AudioMixer(int sample_rate = 48000, int channels = 2);

    [[nodiscard]] int sample_rate() const { return rate_; }
    [[nodiscard]] int channels() const { return channels_; }

    void add_clip(const std::string& name, AudioClip clip);
    [[nodiscard]] const AudioClip* clip(const std::string& name) const;

    void set_master_volume(float v);
    [[nodiscard]] float master_volume() const { return master_; }
    // The clip named music_clip is the music; every other clip is an effect. Each group has its
    // own volume under the master's (0 silences the music).
    static constexpr const char* music_clip = "music";
    void set_music_volume(float v);
    void set_effects_volume(float v);

    // play: restarts the source's clip from its beginning; one_shot: adds a voice that ends with its
    // clip; stop: stops the source's clip (its one-shots play out). Unknown clips are skipped.
    void apply(const pb::AudioEvent& event);
    // The source `source` (any stable key) starts `clip`; the same as a play event.
    void play(std::uintptr_t source, const std::string& clip, bool loop, float volume);
    void one_shot(std::uintptr_t source, const std::string& clip, float volume);
    void stop(std::uintptr_t source);
    void stop_all();

    // Mixes `frames` frames (interleaved, channels() floats each) into `out`, overwriting it.
    void render(float* out, std::size_t frames);

    [[nodiscard]] std::size_t voice_count() const { return voices_.size(); }
    // Clip names that events asked for but the mixer lacks (each once).
    [[nodiscard]] const std::vector<std::string>& missing_clips() const { return missing_; }

private:
    struct Voice {
        const AudioClip* clip;
        std::uintptr_t source;
        std::size_t position;
        float volume;
        bool loop;
        bool one_shot;
        bool music;
    };
    const AudioClip* find(const std::string& name);

    int rate_;
    int channels_;
    float master_ = 1;
    float music_ = 1, effects_ = 1;
    std::map<std::string, AudioClip, std::less<>> clips_;
    std::vector<Voice> voices_;
    std::vector<float> run_;  // one voice's samples of a render
    std::vector<std::string> missing_;
};

}  // namespace pb_frontend
