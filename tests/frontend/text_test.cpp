// UTF-8 text through the bundled font, and the window's command line.
#include <gtest/gtest.h>

#include "frontend/font.h"
#include "frontend/frame_renderer.h"
#include "frontend/options.h"

namespace {

TEST(FrontendUtf8, TurkishLettersAndArrowsDecodeAndBadBytesDoNotDerail) {
    EXPECT_EQ(pb_frontend::decode_utf8("ıİşŞğĞüÜöÖçÇ▶◀"),
              (std::vector<char32_t>{0x131, 0x130, 0x15f, 0x15e, 0x11f, 0x11e, 0xfc, 0xdc, 0xf6, 0xd6, 0xe7, 0xc7, 0x25b6,
                                     0x25c0}));
    // A stray continuation byte, a truncated sequence and an overlong form each become U+FFFD.
    EXPECT_EQ(pb_frontend::decode_utf8("a\x80" "b\xe2\x96" "c\xc0\xaf" "d"),
              (std::vector<char32_t>{'a', 0xfffd, 'b', 0xfffd, 0xfffd, 'c', 0xfffd, 0xfffd, 'd'}));
}

TEST(FrontendFont, TheBundledFontHasEveryLetterTheGameShows) {
    pb_frontend::Font font;
    std::string error;
    ASSERT_TRUE(font.load(pb_frontend::default_font_path, &error)) << error;
    for (char32_t cp : pb_frontend::decode_utf8("ıİşŞğĞüÜöÖçÇ▶◀×✓ZıplaII0123456789%"))
        EXPECT_TRUE(font.has_glyph(cp)) << std::hex << static_cast<unsigned>(cp);
    EXPECT_FALSE(font.has_glyph(0xe000));  // a private-use point: the check can say no
    const auto& g = font.glyph(U'ş', 40);
    EXPECT_TRUE(g.in_atlas);
    EXPECT_GT(g.h, 20);  // the cedilla reaches below the baseline
    EXPECT_LT(g.top - static_cast<float>(g.h), 0.0f);
}

TEST(FrontendFont, LinesWrapAtSpacesToFitAndKeepLongWordsWhole) {
    pb_frontend::Font font;
    ASSERT_TRUE(font.load(pb_frontend::default_font_path, nullptr));
    const float word = pb_frontend::layout_text(font, "Zıpla", 20, 0)[0].width;
    ASSERT_GT(word, 0);
    auto lines = pb_frontend::layout_text(font, "Zıpla Zıpla Zıpla", 20, word * 2.5f);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].glyphs.front().cp, U'Z');  // no leading space on the wrapped line
    EXPECT_NEAR(lines[1].width, word, 0.01f);
    lines = pb_frontend::layout_text(font, "Zıpla\nZıpla", 20, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(pb_frontend::layout_text(font, "Zıplaaaaaaaaaaa", 20, word).size(), 1u);
}

TEST(FrontendOptions, FlagsParseAndBadValuesAreRefused) {
    auto parse = [](std::vector<const char*> args, pb_frontend::Options& o, std::string* error) {
        args.insert(args.begin(), "pitchburst");
        return pb_frontend::parse_options(static_cast<int>(args.size()), args.data(), o, error);
    };
    pb_frontend::Options o;
    std::string error;
    const char* script = PB_SOURCE_ASSETS "/scripts/sample_course.txt";
    ASSERT_TRUE(parse({"--fullscreen", "--size", "800x600", "--scene", "99", "--data-dir", "/tmp/x", "--offline",
                       "--volume", "0.25", "--fps", "--script", script},
                      o, &error))
        << error;
    EXPECT_EQ(o.fullscreen, std::optional<bool>(true));
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.scene, 99);
    EXPECT_EQ(o.data_dir, std::filesystem::path("/tmp/x"));
    EXPECT_TRUE(o.offline);
    ASSERT_TRUE(o.volume.has_value());
    EXPECT_FLOAT_EQ(*o.volume, 0.25f);
    EXPECT_TRUE(o.fps);
    EXPECT_EQ(o.script, std::filesystem::path(script));
    EXPECT_FALSE(o.fixed_dt.has_value());

    pb_frontend::Options shot;
    ASSERT_TRUE(parse({"--screenshot", "a.png", "--after", "10", "--windowed"}, shot, &error)) << error;
    EXPECT_EQ(shot.after, 10);
    EXPECT_EQ(shot.fullscreen, std::optional<bool>(false));
    EXPECT_FALSE(pb_frontend::Options{}.fullscreen.has_value()) << "without the flag the settings decide";
    ASSERT_TRUE(shot.fixed_dt.has_value());
    EXPECT_DOUBLE_EQ(*shot.fixed_dt, 1.0 / 60.0);  // picture runs are reproducible

    for (std::vector<const char*> bad : std::vector<std::vector<const char*>>{
             {"--size", "800"}, {"--size", "10x10"}, {"--volume", "1.5"}, {"--volume"}, {"--scene", "x"},
             {"--after", "-1"}, {"--dt", "0"}, {"--bogus"}}) {
        pb_frontend::Options b;
        error.clear();
        EXPECT_FALSE(parse(bad, b, &error)) << bad[0];
        EXPECT_FALSE(error.empty()) << bad[0];
    }
}

}  // namespace
