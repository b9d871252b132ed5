#include "frontend/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace pb_frontend {
namespace {

constexpr float two_pi = 6.28318530718f;

// sin(2 pi x) from a table: the music alone needs millions of sines and start-up must stay quick.
constexpr int sine_steps = 4096;
const std::vector<float>& sine_table() {
    static const std::vector<float> table = [] {
        std::vector<float> t(sine_steps + 1);
        for (int i = 0; i <= sine_steps; ++i) t[static_cast<std::size_t>(i)] = std::sin(two_pi * static_cast<float>(i) / sine_steps);
        return t;
    }();
    return table;
}

// For a phase already in [0, 1).
float sine_of_phase(const float* table, float phase) {
    const float f = phase * sine_steps;
    // A phase a hair under 1 can round to 1 as a float.
    const auto i = std::min(static_cast<std::size_t>(f), static_cast<std::size_t>(sine_steps - 1));
    const float frac = f - static_cast<float>(i);
    return table[i] + (table[i + 1] - table[i]) * frac;
}

float sine(float cycles) { return sine_of_phase(sine_table().data(), cycles - std::floor(cycles)); }

// A small deterministic noise source: the same sounds on every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed = 0x9e3779b9u) : state_(seed | 1u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ & 0xffffff) / 8388607.5f - 1.0f;
    }

private:
    std::uint32_t state_;
};

struct Builder {
    int rate;
    std::vector<float> s;
    Builder(int r, float seconds) : rate(r), s(static_cast<std::size_t>(seconds * static_cast<float>(r)), 0.0f) {}
    [[nodiscard]] float t(std::size_t i) const { return static_cast<float>(i) / static_cast<float>(rate); }
    [[nodiscard]] std::size_t at(float seconds) const {
        return std::min(s.size(), static_cast<std::size_t>(std::max(0.0f, seconds) * static_cast<float>(rate)));
    }
    // Short fades at both ends so no clip starts or stops with a click.
    AudioClip done(float peak) {
        float m = 0;
        for (float v : s) m = std::max(m, std::fabs(v));
        const float g = m > 0 ? peak / m : 0;
        const std::size_t fade = std::min(s.size() / 2, static_cast<std::size_t>(rate / 500));
        for (std::size_t i = 0; i < s.size(); ++i) {
            float e = 1;
            if (i < fade) e = static_cast<float>(i) / static_cast<float>(fade);
            if (s.size() - 1 - i < fade) e = std::min(e, static_cast<float>(s.size() - 1 - i) / static_cast<float>(fade));
            s[i] *= g * e;
        }
        AudioClip clip = AudioClip::from_floats(s);
        s = {};  // the float build is as large again as the clip: give it back now
        return clip;
    }
};

// A referee's pea whistle: a high tone warbled by the pea, blown in `blasts` (start, length).
AudioClip whistle(int rate, const std::vector<std::pair<float, float>>& blasts, float total) {
    Builder b(rate, total);
    Noise noise;
    double phase = 0;
    for (std::size_t i = 0; i < b.s.size(); ++i) {
        const float t = b.t(i);
        float env = 0;
        for (auto [start, len] : blasts) {
            if (t < start || t > start + len) continue;
            const float u = t - start;
            env = std::max(env, std::min({1.0f, u / 0.02f, (start + len - t) / 0.05f}));
        }
        const float warble = 1.0f + 0.06f * std::sin(two_pi * 38.0f * t);
        phase += static_cast<double>(two_pi * 2900.0f * warble / static_cast<float>(rate));
        const float tone = std::sin(static_cast<float>(phase)) + 0.25f * std::sin(static_cast<float>(2 * phase));
        b.s[i] = env * (tone + 0.15f * noise.next());
    }
    return b.done(0.55f);
}

AudioClip kick(int rate) {
    Builder b(rate, 0.25f);
    Noise noise;
    double phase = 0;
    for (std::size_t i = 0; i < b.s.size(); ++i) {
        const float t = b.t(i);
        const float f = 55.0f + 140.0f * std::exp(-t * 30.0f);
        phase += static_cast<double>(two_pi * f / static_cast<float>(rate));
        const float body = std::sin(static_cast<float>(phase)) * std::exp(-t * 18.0f);
        const float slap = noise.next() * std::exp(-t * 120.0f) * 0.6f;
        b.s[i] = body + slap;
    }
    return b.done(0.8f);
}

AudioClip hit(int rate) {
    Builder b(rate, 0.3f);
    Noise noise;
    float low = 0;
    double phase = 0;
    for (std::size_t i = 0; i < b.s.size(); ++i) {
        const float t = b.t(i);
        low += 0.08f * (noise.next() - low);
        phase += static_cast<double>(two_pi * (90.0f - 40.0f * t) / static_cast<float>(rate));
        b.s[i] = (low * 3.0f + 0.7f * std::sin(static_cast<float>(phase))) * std::exp(-t * 14.0f);
    }
    return b.done(0.75f);
}

// A crowd roar: band-limited noise swelling and fading, with a horn chord on top.
AudioClip goal(int rate) {
    const float len = 3.0f;
    Builder b(rate, len);
    Noise noise;
    float lp1 = 0, lp2 = 0;
    for (std::size_t i = 0; i < b.s.size(); ++i) {
        const float t = b.t(i);
        const float x = noise.next();
        lp1 += 0.12f * (x - lp1);
        lp2 += 0.02f * (x - lp2);
        const float crowd = lp1 - lp2;  // a rough band between the two low-passes
        const float swell = std::min(1.0f, t / 0.35f) * std::exp(-std::max(0.0f, t - 1.2f) * 1.4f);
        const float flutter = 0.8f + 0.2f * std::sin(two_pi * 5.5f * t);
        float horn = 0;
        for (float f : {233.08f, 293.66f, 349.23f})
            horn += sine(f * t) + 0.3f * sine(2 * f * t);
        const float horn_env = t < 0.9f ? std::min(1.0f, t / 0.05f) * (t < 0.8f ? 1.0f : (0.9f - t) / 0.1f) : 0.0f;
        b.s[i] = crowd * swell * flutter * 4.0f + 0.12f * horn * horn_env;
    }
    return b.done(0.8f);
}

AudioClip beeps(int rate, float freq, int count, float length, float gap) {
    Builder b(rate, static_cast<float>(count) * (length + gap));
    for (std::size_t i = 0; i < b.s.size(); ++i) {
        const float t = b.t(i);
        const float u = std::fmod(t, length + gap);
        if (u > length) continue;
        const float env = std::min({1.0f, u / 0.005f, (length - u) / 0.02f});
        b.s[i] = env * (std::sin(two_pi * freq * t) + 0.2f * std::sin(two_pi * 3 * freq * t));
    }
    return b.done(0.5f);
}

// A falling "wah-wah" over the crowd's groan: the shot was saved.
AudioClip miss(int rate) {
    Builder b(rate, 1.7f);
    double phase = 0;
    for (std::size_t i = 0; i < b.s.size(); ++i) {
        const float t = b.t(i);
        const int note = std::min(2, static_cast<int>(t / 0.32f));
        const float u = t - static_cast<float>(note) * 0.32f;
        const float base = 330.0f * std::pow(0.89f, static_cast<float>(note));
        const float f = note < 2 ? base : base * (1.0f - 0.15f * std::min(1.0f, u / 0.6f));
        phase += static_cast<double>(two_pi * f / static_cast<float>(rate));
        const float len = note < 2 ? 0.3f : 0.75f;
        const float env = u > len ? 0.0f : std::min({1.0f, u / 0.01f, (len - u) / 0.08f});
        const float wah = 0.6f + 0.4f * std::sin(two_pi * 6.0f * u);
        const float p = static_cast<float>(phase);
        b.s[i] = env * wah * (std::sin(p) + 0.5f * std::sin(2 * p) + 0.25f * std::sin(3 * p));
    }
    // Thousands of voices sinking together: a few detuned, falling tones and a band of breath.
    Noise noise(0x5eed1234u);
    float lp1 = 0, lp2 = 0;
    constexpr float voices[] = {172, 181, 193, 204, 217, 229, 246, 262};
    for (std::size_t i = 0; i < b.s.size(); ++i) {
        const float t = b.t(i);
        const float env = std::min(1.0f, t / 0.25f) * std::exp(-std::max(0.0f, t - 0.5f) * 2.2f);
        const float fall = 1.0f - 0.28f * std::min(1.0f, t / 1.4f);
        float tone = 0;
        for (float f : voices) tone += sine(f * fall * t) + 0.35f * sine(2 * f * fall * t);
        const float x = noise.next();
        lp1 += 0.1f * (x - lp1);
        lp2 += 0.015f * (x - lp2);
        b.s[i] += env * (0.09f * tone + 2.2f * (lp1 - lp2));
    }
    return b.done(0.55f);
}

// The crowd's murmur, made as it plays like the music: a stored loop long enough not to be heard
// repeating would keep megabytes. Noise from a hash of the sample's place (so any stretch can be
// made on request), smoothed at two rates whose difference is a band of breath, swelling and
// fading on slow sines, with now and then a far shout. About a dozen operations a sample.
class CrowdMurmur final : public ClipSource {
public:
    // The smoothing steps keep the same band at any rate (at 48 kHz: 24 and 160 samples).
    explicit CrowdMurmur(int rate)
        : rate_(rate), frames_(static_cast<std::size_t>(rate) * 64),
          fine_(std::max<std::size_t>(2, static_cast<std::size_t>(rate) / 2000)),
          coarse_(std::max<std::size_t>(8, static_cast<std::size_t>(rate) / 300)) {}
    [[nodiscard]] std::size_t frames() const override { return frames_; }
    void render(std::size_t from, float* out, std::size_t n) const override {
        const float per = 1.0f / static_cast<float>(rate_);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = from + k;
            const float t = static_cast<float>(i) * per;
            const float band = smooth(i, fine_) - 0.8f * smooth(i, coarse_);
            const float swell = 0.72f + 0.16f * sine(t / 7.0f) + 0.12f * sine(t / 3.0f + 0.3f);
            const float shout_at = std::fmod(t * 0.45f, 1.0f);
            const float shout = shout_at < 0.06f ? std::sin(shout_at / 0.06f * 3.14159f) * sine(290.0f * t) : 0.0f;
            // Both ends fall silent over 30 ms, as every clip's do: the loop draws breath there.
            const float edge = std::min({1.0f, t / 0.03f, (static_cast<float>(frames_ - i) * per) / 0.03f});
            out[k] = edge * (0.25f * swell * band + 0.05f * shout);  // |band| < 1.8: within 0.5
        }
    }

private:
    // Noise at one point every `step` samples, eased between them: a low-pass of that rate.
    [[nodiscard]] static float smooth(std::size_t i, std::size_t step) {
        const std::size_t cell = i / step;
        const float f = static_cast<float>(i - cell * step) / static_cast<float>(step);
        const float e = f * f * (3 - 2 * f);
        return value(cell) * (1 - e) + value(cell + 1) * e;
    }
    [[nodiscard]] static float value(std::size_t cell) {
        auto h = static_cast<std::uint32_t>(cell * 2654435761u) ^ 0x5bd1e995u;
        h ^= h >> 15;
        h *= 0x2c1b3c6du;
        h ^= h >> 12;
        return static_cast<float>(h & 0xffff) / 32767.5f - 1.0f;
    }
    int rate_;
    std::size_t frames_;
    std::size_t fine_, coarse_;
};

AudioClip crowd(int rate) { return AudioClip::streamed(std::make_shared<CrowdMurmur>(rate)); }

float midi_hz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// The music as a score of sounds, each made at any sample on request: a stored 80 s loop would hold
// millions of samples for the whole game, while making it as it plays costs a few sines a sample.
class MusicTrack final : public ClipSource {
public:
    MusicTrack(int rate, float seconds) : rate_(rate), frames_(static_cast<std::size_t>(seconds * static_cast<float>(rate))) {}

    // A tone of the score. It rises over `attack` seconds, dies away by `decay` (e^-decay a second,
    // 0: held) and falls silent over the last `release` seconds; a soft tone's harmonics weigh
    // 1/h², a bright one's 1/h.
    struct Note {
        float start, length;  // seconds
        float freq, gain;
        float attack, release, decay;
        int harmonics;
        bool soft;
    };
    void note(const Note& n) {
        const float length = std::min(n.length, static_cast<float>(frames_) / static_cast<float>(rate_) - n.start);
        Sound sound{Sound::Kind::tone, at(n.start), at(n.start + length), n.start, length, n.gain};
        sound.per_attack = 1.0f / n.attack;
        sound.per_release = 1.0f / n.release;
        sound.fall = std::exp(-static_cast<double>(n.decay) / rate_);
        sound.harmonics = std::min(n.harmonics, most_harmonics);
        for (int h = 0; h < sound.harmonics; ++h) {
            const auto fh = static_cast<float>(h + 1);
            sound.step[h] = static_cast<double>(n.freq * fh) / rate_;
            sound.weight[h] = 1.0f / (n.soft ? fh * fh : fh);
        }
        add(sound);
    }
    void kick(float start, float gain) { add({Sound::Kind::kick, at(start), std::min(frames_, at(start) + static_cast<std::size_t>(rate_ / 8)), start, 0, gain}); }
    void hat(float start, float gain) {
        Sound h{Sound::Kind::hat, at(start), std::min(frames_, at(start) + static_cast<std::size_t>(rate_ / 40)), start, 0, gain};
        h.seed = 0x9e3779b9u ^ (static_cast<std::uint32_t>(sounds_.size()) * 0x85ebca6bu);
        add(h);
    }

    // Scales the track so that its loudest sample is `peak`, with short fades at both ends (no
    // click where it loops). Makes the whole track once, a piece at a time.
    void finish(float peak) {
        std::sort(sounds_.begin(), sounds_.end(), [](const Sound& a, const Sound& b) { return a.from < b.from; });
        gain_ = 1;
        float m = 0;
        std::vector<float> piece(8192);
        for (std::size_t i = 0; i < frames_; i += piece.size()) {
            const std::size_t n = std::min(piece.size(), frames_ - i);
            render(i, piece.data(), n);
            for (std::size_t k = 0; k < n; ++k) m = std::max(m, std::fabs(piece[k]));
        }
        gain_ = m > 0 ? peak / m : 0;
    }

    [[nodiscard]] std::size_t frames() const override { return frames_; }

    void render(std::size_t from, float* out, std::size_t n) const override {
        std::fill(out, out + n, 0.0f);
        const std::size_t to = std::min(frames_, from + n);
        // Sounds are sorted by start and none lasts longer than `longest_`.
        const std::size_t earliest = from > longest_ ? from - longest_ : 0;
        auto it = std::lower_bound(sounds_.begin(), sounds_.end(), earliest,
                                   [](const Sound& s, std::size_t v) { return s.from < v; });
        for (; it != sounds_.end() && it->from < to; ++it) {
            const Sound& s = *it;
            if (s.to <= from) continue;
            const std::size_t i0 = std::max(from, s.from), i1 = std::min(to, s.to);
            float* o = out + (i0 - from);
            switch (s.kind) {
                case Sound::Kind::tone: tone(s, i0, i1, o); break;
                case Sound::Kind::kick:
                    for (std::size_t i = i0; i < i1; ++i) {
                        const float u = seconds(i - s.from);
                        *o++ += s.gain * sine((48.0f + 80.0f * std::exp(-u * 40.0f)) * u) * std::exp(-u * 22.0f);
                    }
                    break;
                case Sound::Kind::hat: {
                    Noise noise(s.seed);
                    for (std::size_t i = s.from; i < i0; ++i) noise.next();
                    for (std::size_t i = i0; i < i1; ++i) *o++ += s.gain * noise.next() * std::exp(-seconds(i - s.from) * 110.0f);
                    break;
                }
            }
        }
        const auto fade = static_cast<std::size_t>(rate_ / 500);
        for (std::size_t i = from; i < to; ++i) {
            float e = gain_;
            if (i < fade) e *= static_cast<float>(i) / static_cast<float>(fade);
            if (frames_ - 1 - i < fade) e *= static_cast<float>(frames_ - 1 - i) / static_cast<float>(fade);
            out[i - from] *= e;
        }
    }

private:
    static constexpr int most_harmonics = 4;
    struct Sound {
        enum class Kind { tone, kick, hat } kind;
        std::size_t from, to;  // samples
        float start, length;   // seconds
        float gain;
        float per_attack = 0, per_release = 0;  // 1 / seconds
        double fall = 1;
        int harmonics = 0;
        double step[most_harmonics] = {};
        float weight[most_harmonics] = {};
        std::uint32_t seed = 0;
    };

    [[nodiscard]] std::size_t at(float seconds) const {
        return std::min(frames_, static_cast<std::size_t>(std::max(0.0f, seconds) * static_cast<float>(rate_)));
    }
    [[nodiscard]] float seconds(std::size_t samples) const { return static_cast<float>(samples) / static_cast<float>(rate_); }
    void add(const Sound& s) {
        if (s.to <= s.from) return;
        longest_ = std::max(longest_, s.to - s.from);
        sounds_.push_back(s);
    }

    // Phases and the decay are picked up where the piece starts, so any split of the track into
    // pieces makes the same samples.
    // The audio thread runs this for every sample the music plays: no divisions, no floor.
    void tone(const Sound& s, std::size_t i0, std::size_t i1, float* o) const {
        const float* table = sine_table().data();
        const auto k0 = static_cast<double>(i0 - s.from);
        double phase[most_harmonics];
        for (int h = 0; h < s.harmonics; ++h) phase[h] = s.step[h] * k0 - std::floor(s.step[h] * k0);
        double tail = std::pow(s.fall, k0);
        // Seconds into the sound: from the sample's count since the sound's first sample, exactly.
        const float per_sample = 1.0f / static_cast<float>(rate_);
        const float lead = static_cast<float>(static_cast<double>(s.from) / rate_ - static_cast<double>(s.start));
        for (std::size_t i = i0; i < i1; ++i, tail *= s.fall) {
            const float u = static_cast<float>(i - s.from) * per_sample + lead;
            const float env = std::min({1.0f, u * s.per_attack, (s.length - u) * s.per_release}) * static_cast<float>(tail);
            float v = 0;
            for (int h = 0; h < s.harmonics; ++h) {
                v += sine_of_phase(table, static_cast<float>(phase[h])) * s.weight[h];
                phase[h] += s.step[h];
                if (phase[h] >= 1) phase[h] -= 1;
            }
            *o++ += s.gain * env * v;
        }
    }

    int rate_;
    std::size_t frames_;
    std::vector<Sound> sounds_;
    std::size_t longest_ = 0;
    float gain_ = 1;
};

// Thirty-two bars at 96 beats a minute, 80 s before it repeats, so minutes of menus never hear the
// same phrase twice in a row: a soft intro, the tune, a second tune over other chords, a breakdown
// without drums. A slow pad carries it; the drums stay light. Every note ends inside the loop, so
// it repeats without a seam.
AudioClip music(int rate) {
    const float beat = 60.0f / 96.0f, bar = 4 * beat, eighth = beat / 2;
    struct Chord {
        float root;  // MIDI note of the bass
        bool minor;
    };
    const Chord first[4] = {{50, false}, {47, true}, {43, false}, {45, false}};   // D, Bm, G, A
    const Chord second[4] = {{43, false}, {45, false}, {42, true}, {47, true}};  // G, A, F#m, Bm
    // One bar of eighths per chord, in semitones above D5; -1 holds the note before.
    const int tune_a[4][8] = {{0, -1, 4, 7, 9, -1, 7, 4}, {9, -1, 7, 4, 2, -1, 4, -1},
                              {7, -1, 4, 2, 0, -1, 2, 4}, {4, 2, 4, 7, 9, -1, -1, -1}};
    const int tune_b[4][8] = {{11, -1, 9, 7, 4, -1, 7, -1}, {9, -1, 7, 4, 2, -1, 4, 7},
                              {4, -1, 2, 4, 9, -1, 7, -1}, {9, 7, 4, 2, 0, -1, -1, -1}};
    struct Section {
        const Chord* chords;
        const int (*tune)[8];
        float tune_gain, tune_octave;
        bool bass, kick;
    };
    const Section sections[4] = {{first, nullptr, 0, 0, false, false},
                                 {first, tune_a, 0.10f, 0, true, true},
                                 {second, tune_b, 0.10f, 0, true, true},
                                 {first, tune_a, 0.07f, -12, true, false}};
    const int bars_per_section = 8;
    auto track = std::make_shared<MusicTrack>(rate, bar * 4 * bars_per_section);
    for (int sec = 0; sec < 4; ++sec) {
        const Section& S = sections[sec];
        for (int k = 0; k < bars_per_section; ++k) {
            const float t0 = (static_cast<float>(sec * bars_per_section + k)) * bar;
            const Chord& c = S.chords[k % 4];
            const float third = c.minor ? 3.0f : 4.0f;
            // The pad: the chord an octave and a half up, two voices a hair apart for a slow shimmer.
            for (float iv : {12.0f, 12.0f + third, 19.0f})
                for (float detune : {0.998f, 1.002f})
                    track->note({.start = t0, .length = bar, .freq = midi_hz(c.root + iv) * detune, .gain = 0.032f,
                                 .attack = 0.35f, .release = 0.45f, .decay = 0.0f, .harmonics = 1, .soft = true});
            // Arpeggio: chord tones two octaves up, plucked softly on the eighths.
            const float arp[8] = {24, 24 + third, 31, 36, 31, 24 + third, 24, 19};
            for (int e = 0; e < 8; ++e)
                track->note({.start = t0 + static_cast<float>(e) * eighth, .length = eighth * 0.9f,
                             .freq = midi_hz(c.root + arp[e]), .gain = 0.030f,
                             .attack = 0.004f, .release = 0.03f, .decay = 7.0f, .harmonics = 1, .soft = false});
            if (S.bass) {
                track->note({.start = t0, .length = beat * 1.9f, .freq = midi_hz(c.root - 12), .gain = 0.26f,
                             .attack = 0.01f, .release = 0.05f, .decay = 1.5f, .harmonics = 3, .soft = true});
                track->note({.start = t0 + 2 * beat, .length = beat * 1.4f, .freq = midi_hz(c.root - 12), .gain = 0.22f,
                             .attack = 0.01f, .release = 0.05f, .decay = 1.5f, .harmonics = 3, .soft = true});
                track->note({.start = t0 + 3.5f * beat, .length = eighth * 0.9f, .freq = midi_hz(c.root - 5), .gain = 0.16f,
                             .attack = 0.01f, .release = 0.04f, .decay = 3.0f, .harmonics = 3, .soft = true});
            }
            if (S.tune) {
                const int* line = S.tune[k % 4];
                // The second pass of each tune ends a step lower, so the phrase answers itself.
                const bool answer = k >= 4 && k % 4 == 3;
                for (int e = 0; e < 8; ++e) {
                    if (line[e] < 0) continue;
                    int held = 1;
                    while (e + held < 8 && line[e + held] < 0) ++held;
                    const int pitch = answer && e == 4 ? line[e] - 2 : line[e];
                    track->note({.start = t0 + static_cast<float>(e) * eighth,
                                 .length = eighth * static_cast<float>(held) * 0.95f,
                                 .freq = midi_hz(74.0f + static_cast<float>(pitch) + S.tune_octave), .gain = S.tune_gain,
                                 .attack = 0.02f, .release = 0.08f, .decay = 1.2f, .harmonics = 3, .soft = true});
                }
            }
            for (int q = 0; q < 4; ++q) {
                if (S.kick && (q == 0 || q == 2)) track->kick(t0 + static_cast<float>(q) * beat, 0.28f);
                if (sec == 0 && k < 4) continue;  // the hats come in halfway through the intro
                track->hat(t0 + (static_cast<float>(q) + 0.5f) * beat, 0.035f);
            }
        }
    }
    track->finish(0.42f);
    return AudioClip::streamed(std::move(track));
}

}  // namespace

std::vector<std::pair<std::string, AudioClip>> synthesize_clips(int rate) {
    std::vector<std::pair<std::string, AudioClip>> clips;
    clips.emplace_back("whistle", whistle(rate, {{0.0f, 0.55f}}, 0.62f));
    clips.emplace_back("kick", kick(rate));
    clips.emplace_back("goal", goal(rate));
    clips.emplace_back("hit", hit(rate));
    clips.emplace_back("warning", beeps(rate, 880.0f, 2, 0.12f, 0.1f));
    clips.emplace_back("timeup", whistle(rate, {{0.0f, 0.25f}, {0.4f, 0.25f}, {0.8f, 0.9f}}, 1.8f));
    clips.emplace_back("miss", miss(rate));
    clips.emplace_back("crowd", crowd(rate));
    clips.emplace_back("music", music(rate));
    return clips;
}

}  // namespace pb_frontend
