// The mixer rendered offline: no audio device is involved.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

#include "frontend/audio_mixer.h"
#include "frontend/synth.h"

namespace {

using pb_frontend::AudioClip;
using pb_frontend::AudioMixer;

// A clip whose samples tell where they came from: value + index * step.
AudioClip ramp(std::size_t n, float value, float step) {
    std::vector<float> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(value + static_cast<float>(i) * step);
    return AudioClip::from_floats(v);
}

// Clips hold 16-bit samples: a value is kept to within one step of a full-scale clip.
constexpr float sample_step = 1.0f / 32767;

std::vector<float> render(AudioMixer& m, std::size_t frames) {
    std::vector<float> out(frames * static_cast<std::size_t>(m.channels()), 99.0f);
    m.render(out.data(), frames);
    return out;
}

constexpr std::uintptr_t music = 1, player = 2;

// A made-as-it-plays clip whose sample i is i / 1000.
class Counting final : public pb_frontend::ClipSource {
public:
    explicit Counting(std::size_t n) : n_(n) {}
    [[nodiscard]] std::size_t frames() const override { return n_; }
    void render(std::size_t from, float* out, std::size_t n) const override {
        EXPECT_LE(from + n, n_) << "read past the end";
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(from + i) / 1000.0f;
    }

private:
    std::size_t n_;
};

// Over a render longer than the clip, a looping streamed clip starts again at 0 and a one-shot of it
// stops at its end.
TEST(FrontendAudioMixer, AStreamedClipLoopsAndEndsLikeAStoredOne) {
    AudioMixer m(1000, 1);
    m.add_clip(AudioMixer::music_clip, AudioClip::streamed(std::make_shared<Counting>(7)));
    m.add_clip("count", AudioClip::streamed(std::make_shared<Counting>(3)));
    m.play(music, AudioMixer::music_clip, true, 1.0f);
    m.one_shot(player, "count", 1.0f);
    const auto out = render(m, 16);
    for (std::size_t f = 0; f < 16; ++f) {
        const float loop = static_cast<float>(f % 7) / 1000.0f, shot = f < 3 ? static_cast<float>(f) / 1000.0f : 0.0f;
        EXPECT_FLOAT_EQ(out[f], loop + shot) << "frame " << f;
    }
    EXPECT_EQ(m.voice_count(), 1u);
}

TEST(FrontendAudioMixer, AOneShotAddsToALoopForItsLengthAndTheLoopGoesOn) {
    AudioMixer m(1000, 2);
    m.add_clip("loop", ramp(10, 0.1f, 0.001f));  // 0.100, 0.101, ... 0.109, then again
    m.add_clip("kick", ramp(4, 0.5f, 0.0f));
    m.play(music, "loop", true, 1.0f);
    const auto first = render(m, 3);
    m.one_shot(player, "kick", 0.5f);
    const auto rest = render(m, 20);
    for (std::size_t f = 0; f < 3; ++f) {
        EXPECT_NEAR(first[f * 2], 0.1f + 0.001f * static_cast<float>(f), sample_step);
        EXPECT_FLOAT_EQ(first[f * 2 + 1], first[f * 2]) << "both channels carry the mono clip";
    }
    for (std::size_t f = 0; f < 20; ++f) {
        const float loop = 0.1f + 0.001f * static_cast<float>((f + 3) % 10);
        const float shot = f < 4 ? 0.25f : 0.0f;
        EXPECT_NEAR(rest[f * 2], loop + shot, sample_step) << "frame " << f;
    }
    EXPECT_EQ(m.voice_count(), 1u);  // the one-shot has ended, the loop plays on
}

// A clip keeps its loudest sample exactly and every other within half a step of it, loud or quiet.
TEST(FrontendAudioClip, SixteenBitSamplesKeepTheValuesToHalfAStepOfThePeak) {
    const std::vector<std::vector<float>> cases = {
        {0.0f, 0.25f, -0.5f, 1.0f, -1.0f},      // full scale
        {0.001f, -0.0003f, 0.00002f, 0.0f},     // quiet: the steps shrink with the peak
        {3.0f, -2.5f, 0.1f},                    // louder than full scale (the mix clamps, not the clip)
        {-0.7f, 0.7f, 0.35f, -0.35f, 0.0001f},  // the peak negative and positive alike
    };
    for (const auto& values : cases) {
        const AudioClip c = AudioClip::from_floats(values);
        ASSERT_EQ(c.size(), values.size());
        float peak = 0;
        for (float v : values) peak = std::max(peak, std::fabs(v));
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_NEAR(c.at(i), values[i], peak / 65534.0f * 1.001f) << "sample " << i << " of peak " << peak;
            if (std::fabs(values[i]) == peak) {
                EXPECT_FLOAT_EQ(std::fabs(c.at(i)), peak);
            }
        }
    }
    const AudioClip silent = AudioClip::from_floats({0.0f, 0.0f, 0.0f});
    for (std::size_t i = 0; i < silent.size(); ++i) EXPECT_EQ(silent.at(i), 0.0f);
}

TEST(FrontendAudioMixer, PlayRestartsTheSourcesClipAndStopLeavesItsOneShots) {
    AudioMixer m(1000, 1);
    m.add_clip("tone", ramp(100, 0.0f, 0.001f));
    m.add_clip("blip", ramp(50, 0.2f, 0.0f));
    m.play(player, "tone", false, 1.0f);
    render(m, 10);
    m.play(player, "tone", false, 1.0f);  // from the beginning again, not a second voice
    auto out = render(m, 2);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[1], 0.001f, sample_step);
    EXPECT_EQ(m.voice_count(), 1u);

    m.one_shot(player, "blip", 1.0f);
    m.stop(player);
    out = render(m, 2);
    EXPECT_FLOAT_EQ(out[0], 0.2f);  // the tone stopped, the one-shot plays out
    EXPECT_EQ(m.voice_count(), 1u);
}

TEST(FrontendAudioMixer, VolumesMultiplyAndTheMixIsClamped) {
    struct Case {
        float source, master, sample, expected;
    } cases[] = {
        {1.0f, 1.0f, 0.5f, 0.5f}, {0.5f, 0.8f, 0.5f, 0.2f}, {1.0f, 0.0f, 0.9f, 0.0f},
        {1.0f, 1.0f, 3.0f, 1.0f}, {1.0f, 1.0f, -3.0f, -1.0f}, {2.0f, 5.0f, 0.25f, 0.5f},  // master caps at 1
    };
    for (const Case& c : cases) {
        AudioMixer m(1000, 1);
        m.add_clip("c", ramp(4, c.sample, 0.0f));
        m.set_master_volume(c.master);
        m.play(music, "c", false, c.source);
        EXPECT_NEAR(render(m, 1)[0], c.expected, 1e-6f) << c.source << " " << c.master << " " << c.sample;
    }
}

TEST(FrontendAudioMixer, EventsFromTheEngineDriveTheVoices) {
    AudioMixer m(1000, 1);
    m.add_clip("music", ramp(5, 0.1f, 0.0f));
    m.add_clip("kick", ramp(2, 0.3f, 0.0f));
    const pb::GameObject* source = reinterpret_cast<const pb::GameObject*>(0x1000);
    using K = pb::AudioEvent::Kind;
    m.apply({K::play, source, "music", true, 1.0f});
    m.apply({K::one_shot, source, "kick", false, 1.0f});
    m.apply({K::one_shot, source, "no-such-clip", false, 1.0f});
    EXPECT_EQ(m.voice_count(), 2u);
    EXPECT_EQ(m.missing_clips(), (std::vector<std::string>{"no-such-clip"}));
    auto out = render(m, 3);
    EXPECT_NEAR(out[0], 0.4f, 1e-6f);
    EXPECT_NEAR(out[2], 0.1f, 1e-6f);
    m.apply({K::stop, source, "music", true, 1.0f});
    out = render(m, 2);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_EQ(m.voice_count(), 0u);
}

TEST(FrontendSynth, EveryGameSoundIsMadeAudibleAndWithinRange) {
    const auto clips = pb_frontend::synthesize_clips(8000);
    std::vector<std::string> names;
    for (const auto& [name, clip] : clips) {
        names.push_back(name);
        ASSERT_GT(clip.size(), 0u) << name;
        float peak = 0;
        for (std::size_t i = 0; i < clip.size(); ++i) {
            ASSERT_TRUE(std::isfinite(clip.at(i))) << name;
            peak = std::max(peak, std::fabs(clip.at(i)));
        }
        EXPECT_GT(peak, 0.2f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        // No click at either end: the clip starts and stops near silence (the music loops on it).
        EXPECT_LT(std::fabs(clip.at(0)), 0.02f) << name;
        EXPECT_LT(std::fabs(clip.at(clip.size() - 1)), 0.02f) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"whistle", "kick", "goal", "hit", "warning", "timeup", "miss", "crowd", "music"}));
}

// The menus can play for minutes: the track runs over a minute before it repeats, and no stretch of
// it is silent or much louder than the rest.
TEST(FrontendSynth, TheMusicRunsOverAMinuteBeforeItRepeatsAtAnEvenLoudness) {
    constexpr int rate = 8000;
    const auto clips = pb_frontend::synthesize_clips(rate);
    const AudioClip& track = clips.back().second;
    ASSERT_EQ(clips.back().first, "music");
    EXPECT_GE(track.size(), static_cast<std::size_t>(60 * rate));
    std::vector<float> loudness;  // RMS of each 5 s
    for (std::size_t i = 0; i + 5 * rate <= track.size(); i += 5 * rate) {
        double sum = 0;
        for (std::size_t k = i; k < i + 5 * rate; ++k) sum += static_cast<double>(track.at(k)) * track.at(k);
        loudness.push_back(static_cast<float>(std::sqrt(sum / (5 * rate))));
    }
    const auto [lo, hi] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_GT(*lo, 0.02f);
    EXPECT_LT(*hi / *lo, 4.0f);
}

// The music is made as it plays, in whatever pieces the device asks for: the pieces must join into
// the same track, across note starts, bar lines and the loop's end.
TEST(FrontendSynth, TheMusicMadeInPiecesIsTheSameTrackAsMadeWhole) {
    constexpr int rate = 8000;
    const auto clips = pb_frontend::synthesize_clips(rate);
    const AudioClip& track = clips.back().second;
    ASSERT_TRUE(track.source);
    EXPECT_TRUE(track.samples.empty()) << "the music keeps no samples";
    std::vector<float> whole(track.size());
    track.read(0, whole.data(), whole.size());
    std::vector<float> pieces(track.size(), 99.0f);
    const std::size_t sizes[] = {1, 7, 1024, 333, 4096, 2, 12345};
    for (std::size_t at = 0, k = 0; at < pieces.size(); ++k) {
        const std::size_t n = std::min(sizes[k % std::size(sizes)], pieces.size() - at);
        track.read(at, pieces.data() + at, n);
        at += n;
    }
    float worst = 0;
    std::size_t where = 0;
    for (std::size_t i = 0; i < whole.size(); ++i)
        if (std::fabs(whole[i] - pieces[i]) > worst) {
            worst = std::fabs(whole[i] - pieces[i]);
            where = i;
        }
    EXPECT_LT(worst, 1e-5f) << "at sample " << where;
    float peak = 0;
    for (float v : whole) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.42f, 1e-4f);
}

}  // namespace

namespace {

TEST(FrontendAudioMixer, TheMusicAndTheEffectsHaveTheirOwnVolumesUnderTheMaster) {
    struct Case {
        float master, music, effects;
    };
    for (const Case& c : std::vector<Case>{{1, 1, 1}, {0.5f, 1, 0.2f}, {0.8f, 0, 1}, {1, 0.3f, 0}, {0, 1, 1}}) {
        AudioMixer m(1000, 1);
        m.add_clip(AudioMixer::music_clip, ramp(50, 0.2f, 0.0f));
        m.add_clip("kick", ramp(50, 0.4f, 0.0f));
        m.set_master_volume(c.master);
        m.set_music_volume(c.music);
        m.set_effects_volume(c.effects);
        m.play(music, AudioMixer::music_clip, true, 0.5f);
        m.one_shot(player, "kick", 1.0f);
        const auto out = render(m, 2);
        EXPECT_NEAR(out[0], c.master * (0.2f * 0.5f * c.music + 0.4f * c.effects), 1e-6f)
            << c.master << " " << c.music << " " << c.effects;
    }
}

}  // namespace
