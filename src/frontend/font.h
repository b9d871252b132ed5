// Text through stb_truetype: UTF-8 decoding, glyphs rasterised on demand into one coverage atlas,
// and line layout with wrapping. CPU only; the canvas uploads the atlas.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pb_frontend {

// Code points of a UTF-8 string; a malformed sequence yields U+FFFD and decoding goes on.
[[nodiscard]] std::vector<char32_t> decode_utf8(std::string_view text);

class Font {
public:
    static constexpr int atlas_size = 1024;

    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0;  // in the atlas, rows from the top
        float left = 0, top = 0;         // bitmap offset from the pen, y up
        float advance = 0;
        bool in_atlas = false;
    };

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Face 0, the body text's.
    bool load(const std::string& path, std::string* error);
    // Another face (1, 2...) sharing the atlas; a face that is not loaded draws as face 0.
    bool load_face(std::size_t face, const std::string& path, std::string* error);
    [[nodiscard]] bool loaded() const { return !faces_.empty(); }
    [[nodiscard]] bool has_glyph(char32_t cp, std::size_t face = 0) const;

    // The glyph at a pixel size (em), rasterised into the atlas on first use.
    const Glyph& glyph(char32_t cp, int px, std::size_t face = 0);
    [[nodiscard]] float kerning(char32_t a, char32_t b, int px, std::size_t face = 0) const;
    [[nodiscard]] float ascent(int px, std::size_t face = 0) const;
    [[nodiscard]] float descent(int px, std::size_t face = 0) const;  // negative
    [[nodiscard]] float line_height(int px, std::size_t face = 0) const;

    // The atlas, one byte of coverage per texel (atlas_size squared), and the rows changed since
    // the last call. Rows no glyph has reached yet are zero.
    [[nodiscard]] const std::uint8_t* atlas() const { return atlas_.get(); }
    bool take_dirty_rows(int* first, int* last);
    // Rows from the top that hold glyphs (or may, until the atlas starts afresh): below them it is
    // all zero.
    [[nodiscard]] int rows_used() const { return std::min(atlas_size, shelf_y_ + shelf_h_ + 1); }
    // When the atlas filled up, the next frame starts it afresh; glyphs handed out before then stay
    // valid for the frame in which they were taken.
    void begin_frame();

private:
    struct Info;
    [[nodiscard]] const Info& face_info(std::size_t face) const;
    [[nodiscard]] std::size_t face_in_use(std::size_t face) const;

    std::vector<std::unique_ptr<Info>> faces_;
    std::map<std::uint64_t, Glyph> glyphs_;
    struct Free {
        void operator()(std::uint8_t* p) const;
    };
    // Zeroed by the system: the rows below the glyphs are never touched and take no memory.
    std::unique_ptr<std::uint8_t[], Free> atlas_;
    int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
    int dirty_first_ = -1, dirty_last_ = -1;
    bool full_ = false;
};

struct PlacedGlyph {
    char32_t cp;
    int px;
    float x, y;  // pen position, relative to the line's left end at the baseline
    std::size_t face = 0;
};

struct TextLine {
    std::vector<PlacedGlyph> glyphs;
    float width = 0;
};

// At most this many characters of one text are laid out; a longer one ends in "…" there. Far more
// than a screen holds, and it keeps what one frame lays out bounded whatever a text says.
inline constexpr std::size_t max_laid_out_chars = 4096;

// Breaks the text at newlines and, when max_width > 0, at spaces so that each line fits (a word
// longer than a line stays whole).
[[nodiscard]] std::vector<TextLine> layout_text(Font& font, std::string_view text, int px, float max_width,
                                                std::size_t face = 0);

}  // namespace pb_frontend
