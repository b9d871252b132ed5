#include "frontend/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pb_frontend {
namespace {

constexpr float two_pi = 6.28318530718f;

// sin(2 pi x) from a table: the music alone needs millions of sines and start-up must stay quick.
float sine(float cycles) {
    constexpr int n = 4096;
    static const std::vector<float> table = [] {
        std::vector<float> t(n + 1);
        for (int i = 0; i <= n; ++i) t[static_cast<std::size_t>(i)] = std::sin(two_pi * static_cast<float>(i) / n);
        return t;
    }();
    const float f = (cycles - std::floor(cycles)) * n;
    const auto i = static_cast<std::size_t>(f);
    const float frac = f - static_cast<float>(i);
    return table[i] + (table[i + 1] - table[i]) * frac;
}

// A small deterministic noise source: the same sounds on every run.
class Noise {
public:
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ & 0xffffff) / 8388607.5f - 1.0f;
    }

private:
    std::uint32_t state_ = 0x9e3779b9u;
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
        return AudioClip{std::move(s)};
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

// A falling "wah-wah": the shot went wide.
AudioClip miss(int rate) {
    Builder b(rate, 1.1f);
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
    return b.done(0.5f);
}

// Eight bars at 120 beats a minute: bass, chord stabs and a plucked arpeggio over a light beat.
// Every note ends inside the loop, so it repeats without a seam.
AudioClip music(int rate) {
    const float beat = 0.5f;
    const int bars = 8;
    const float len = beat * 4 * static_cast<float>(bars);
    Builder b(rate, len);
    Noise noise;
    const float roots[] = {146.83f, 116.54f, 130.81f, 110.0f};  // D, Bb, C, A
    const float thirds[] = {1.1892f, 1.2599f, 1.2599f, 1.2599f};
    auto note = [&](float start, float length, float freq, float gain, float decay, int harmonics) {
        const std::size_t i0 = b.at(start), i1 = b.at(start + length);
        const float fall = std::exp(-decay / static_cast<float>(rate));
        float tail = 1;
        for (std::size_t i = i0; i < i1; ++i, tail *= fall) {
            const float u = b.t(i) - start;
            const float env = std::min({1.0f, u / 0.004f, (length - u) / 0.01f}) * tail;
            float v = 0;
            for (int h = 1; h <= harmonics; ++h) v += sine(freq * static_cast<float>(h) * u) / static_cast<float>(h);
            b.s[i] += gain * env * v;
        }
    };
    for (int bar = 0; bar < bars; ++bar) {
        const float t0 = static_cast<float>(bar) * 4 * beat;
        const float root = roots[bar % 4];
        for (int k = 0; k < 8; ++k) note(t0 + static_cast<float>(k) * beat / 2, beat / 2 * 0.9f, root / 2, 0.35f, 3.0f, 3);
        for (int k : {1, 3}) {
            for (float m : {1.0f, thirds[bar % 4], 1.4983f})
                note(t0 + static_cast<float>(k) * beat, beat * 0.45f, root * m, 0.09f, 5.0f, 2);
        }
        const float arp[] = {1.0f, 1.4983f, 2.0f, thirds[bar % 4] * 2, 1.4983f * 2, 2.0f, 1.4983f, thirds[bar % 4]};
        for (int k = 0; k < 8; ++k)
            note(t0 + static_cast<float>(k) * beat / 2, beat / 2 * 0.8f, root * 2 * arp[k], 0.07f, 9.0f, 1);
        for (int k = 0; k < 4; ++k) {  // kick on every beat, hi-hat off the beat
            const std::size_t i0 = b.at(t0 + static_cast<float>(k) * beat);
            for (std::size_t i = i0; i < std::min(b.s.size(), i0 + static_cast<std::size_t>(rate / 8)); ++i) {
                const float u = b.t(i - i0);
                b.s[i] += 0.4f * sine((50.0f + 90.0f * std::exp(-u * 40.0f)) * u) * std::exp(-u * 22.0f);
            }
            const std::size_t h0 = b.at(t0 + (static_cast<float>(k) + 0.5f) * beat);
            for (std::size_t i = h0; i < std::min(b.s.size(), h0 + static_cast<std::size_t>(rate / 30)); ++i)
                b.s[i] += 0.06f * noise.next() * std::exp(-b.t(i - h0) * 90.0f);
        }
    }
    return b.done(0.45f);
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
    clips.emplace_back("music", music(rate));
    return clips;
}

}  // namespace pb_frontend
