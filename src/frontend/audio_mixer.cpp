/*
 * Mixes named mono clips into one interleaved float buffer. Play, stop and one-shot requests edit
 * a list of voices, each a pointer into the clip map with its own read position and volume;
 * render() walks that list, adds the samples to the output and drops voices that have ended. A
 * clip must be added before it is asked for, since a request for an unknown name starts no voice
 * and is noted as missing.
 */
#include "frontend/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace pb_frontend {

AudioClip AudioClip::from_floats(const std::vector<float>& values) {
    float peak = 0;
    for (float v : values) peak = std::max(peak, std::fabs(v));
    AudioClip c;
    // Silence has no peak to divide by, so its scale and samples are all 0. Otherwise {0.5, -0.25}
    // has peak 0.5 and is stored as 32767 and -16384, which read() multiplies back by 0.5 / 32767.
    c.scale = peak > 0 ? peak / 32767.0f : 0.0f;
    c.samples.reserve(values.size());
    for (float v : values)
        c.samples.push_back(static_cast<std::int16_t>(peak > 0 ? std::lround(v / peak * 32767.0f) : 0));
    return c;
}

AudioClip AudioClip::streamed(std::shared_ptr<const ClipSource> source) {
    AudioClip c;
    c.source = std::move(source);
    return c;
}

float AudioClip::at(std::size_t i) const {
    float v = 0;
    read(i, &v, 1);
    return v;
}

// Nothing is checked against the clip's end here: the caller keeps from + n within size(), as
// render() does.
void AudioClip::read(std::size_t from, float* out, std::size_t n) const {
    if (source) {
        source->render(from, out, n);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(samples[from + i]) * scale;
}

AudioMixer::AudioMixer(int sample_rate, int channels) : rate_(sample_rate), channels_(std::max(1, channels)) {}

void AudioMixer::add_clip(const std::string& name, AudioClip clip) {
    // A voice points at its clip: replacing a playing clip would pull it from under the voice.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) { return v.clip == this->clip(name); }),
                  voices_.end());
    // Map nodes stay where they are, so adding a clip leaves voices on other clips with valid
    // pointers.
    clips_[name] = std::move(clip);
}

const AudioClip* AudioMixer::clip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

const AudioClip* AudioMixer::find(const std::string& name) {
    const AudioClip* c = clip(name);
    if (!c && std::find(missing_.begin(), missing_.end(), name) == missing_.end()) missing_.push_back(name);
    // An empty clip starts no voice either, but it is not listed as missing.
    return c && c->size() > 0 ? c : nullptr;
}

void AudioMixer::set_master_volume(float v) { master_ = std::clamp(v, 0.0f, 1.0f); }
void AudioMixer::set_music_volume(float v) { music_ = std::clamp(v, 0.0f, 1.0f); }
void AudioMixer::set_effects_volume(float v) { effects_ = std::clamp(v, 0.0f, 1.0f); }

void AudioMixer::apply(const pb::AudioEvent& e) {
    // The pointer serves only as a key to match voices and is not followed here.
    const auto source = reinterpret_cast<std::uintptr_t>(e.source);
    switch (e.kind) {
        case pb::AudioEvent::Kind::play: play(source, e.clip, e.loop, e.volume); break;
        case pb::AudioEvent::Kind::one_shot: one_shot(source, e.clip, e.volume); break;
        case pb::AudioEvent::Kind::stop: stop(source); break;
    }
}

void AudioMixer::play(std::uintptr_t source, const std::string& name, bool loop, float volume) {
    // This comes before the lookup, so asking for an unknown clip still silences what the source
    // was playing.
    stop(source);
    if (const AudioClip* c = find(name)) voices_.push_back({c, source, 0, std::max(0.0f, volume), loop, false, name == music_clip});
}

void AudioMixer::one_shot(std::uintptr_t source, const std::string& name, float volume) {
    if (const AudioClip* c = find(name)) voices_.push_back({c, source, 0, std::max(0.0f, volume), false, true, name == music_clip});
}

void AudioMixer::stop(std::uintptr_t source) {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) { return v.source == source && !v.one_shot; }),
                  voices_.end());
}

void AudioMixer::stop_all() { voices_.clear(); }

void AudioMixer::render(float* out, std::size_t frames) {
    const auto ch = static_cast<std::size_t>(channels_);
    std::fill(out, out + frames * ch, 0.0f);
    if (run_.size() < frames) run_.resize(frames);
    for (Voice& v : voices_) {
        const std::size_t size = v.clip->size();
        const float gain = v.volume * master_ * (v.music ? music_ : effects_);
        std::size_t f = 0;
        while (f < frames && v.position < size) {
            // A run ends at the buffer's end or the clip's, whichever is first. A looping clip of
            // 1000 samples at position 900, asked for 1024 frames, gives 100, wraps to 0, then
            // gives 924.
            const std::size_t run = std::min(frames - f, size - v.position);
            v.clip->read(v.position, run_.data(), run);
            for (std::size_t i = 0; i < run; ++i) {
                const float x = run_[i] * gain;
                for (std::size_t c = 0; c < ch; ++c) out[(f + i) * ch + c] += x;
            }
            f += run;
            v.position += run;
            if (v.position >= size && v.loop) v.position = 0;
        }
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return !v.loop && v.position >= v.clip->size(); }),
                  voices_.end());
    // Clamped only after all voices are summed: 0.7 + 0.6 comes out as 1.
    for (std::size_t i = 0; i < frames * ch; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace pb_frontend
