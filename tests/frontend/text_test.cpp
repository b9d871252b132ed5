// UTF-8 text through the bundled font, and the window's command line.
#include <gtest/gtest.h>

#include "frontend/font.h"
#include "frontend/frame_renderer.h"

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

}  // namespace
