// UTF-8 text through the bundled font, and the window's command line.
#include <gtest/gtest.h>

#include "frontend/font.h"
#include "frontend/frame_renderer.h"
#include "frontend/hud_notes.h"

#include <algorithm>
#include <string>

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

// No text makes a frame lay out without bound: past the cap it ends in an ellipsis, and a notice
// of any length is cut to the screen with a handful of measures.
TEST(FrontendFont, AnyTextLaysOutAtMostTheCapAndANoticeOfAnyLengthIsCutQuickly) {
    pb_frontend::Font font;
    ASSERT_TRUE(font.load(pb_frontend::default_font_path, nullptr));
    std::string huge;
    for (int i = 0; i < 200000; ++i) huge += "ğol ";
    std::size_t glyphs = 0;
    const auto lines = pb_frontend::layout_text(font, huge, 20, 600);
    for (const auto& line : lines) glyphs += line.glyphs.size();
    EXPECT_LE(glyphs, pb_frontend::max_laid_out_chars);
    EXPECT_GT(glyphs, pb_frontend::max_laid_out_chars / 2);
    EXPECT_EQ(lines.back().glyphs.back().cp, U'…');
    EXPECT_EQ(pb_frontend::layout_text(font, "ğol", 20, 0)[0].glyphs.size(), 3u) << "a short text is whole";

    int measures = 0;
    const pb_frontend::TextMeasure measure = [&](std::string_view text, float px) {
        ++measures;
        float w = 0;
        for (const auto& line : pb_frontend::layout_text(font, text, static_cast<int>(px), 0)) w = std::max(w, line.width);
        return w;
    };
    const std::string cut = pb_frontend::fit_text(huge, 400, 18, measure);
    EXPECT_LE(measure(cut, 18), 400);
    EXPECT_GT(measure(cut + "ğol ğol", 18), 400) << "as much as fits is kept";
    EXPECT_LT(measures, 40);
}

}  // namespace
