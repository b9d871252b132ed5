/*
 * Turns UTF-8 text into positioned glyphs and keeps their bitmaps in one shared atlas. Layout
 * decodes the text, then asks the font for advances and kerning, and asking for an advance is what
 * rasterises a glyph and packs it on the current shelf. Rows touched on the way collect in a dirty
 * range that the drawing side takes. Face 0 has to be loaded before metrics or glyphs are asked
 * for, and a full atlas is emptied only at the start of a frame.
 */
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "frontend/font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <fstream>
#include <iterator>

namespace pb_frontend {

std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) cp = c;
        else if ((c & 0xe0) == 0xc0) { cp = c & 0x1f; extra = 1; }
        else if ((c & 0xf0) == 0xe0) { cp = c & 0x0f; extra = 2; }
        else if ((c & 0xf8) == 0xf0) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xfffd); ++i; continue; }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= text.size()) { ok = false; break; }
            const auto cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xc0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3f);
        }
        static constexpr char32_t min_of[] = {0, 0x80, 0x800, 0x10000};
        // The minimum per length rejects overlong forms: C0 80 decodes to 0, below 0x80, so it
        // becomes U+FFFD, and the stray 80 then gives a second one. C3 A7 passes as (3 << 6) |
        // 0x27 = 0xE7.
        if (!ok || cp < min_of[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            out.push_back(0xfffd);
            ++i;  // resynchronise on the next byte
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// `font` keeps pointers into `data`, so the bytes must live as long as it does and must not be
// resized after the font is initialised.
struct Font::Info {
    std::vector<unsigned char> data;
    stbtt_fontinfo font;
};

// The atlas comes from calloc, so it has to go back through free, not delete[].
void Font::Free::operator()(std::uint8_t* p) const { std::free(p); }

Font::Font() : atlas_(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(atlas_size) * atlas_size, 1))) {
    if (!atlas_) throw std::bad_alloc();
}

Font::~Font() = default;

namespace {

bool read_face(const std::string& path, std::vector<unsigned char>& bytes, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open font " + path;
        return false;
    }
    // Read at its size: grown a read at a time, the buffer would end up to twice the file.
    in.seekg(0, std::ios::end);
    // An empty file or a failed read leaves `bytes` empty and still returns true; load_face then
    // reports the font as unusable.
    if (const std::streamoff size = in.tellg(); size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) bytes.clear();
    }
    return true;
}

}  // namespace

// The new face is built aside and stored only once it parses, so a failed load leaves the faces
// and cached glyphs as they were.
bool Font::load_face(std::size_t face, const std::string& path, std::string* error) {
    if (face > faces_.size()) {
        if (error) *error = "font faces are loaded in turn";
        return false;
    }
    auto info = std::make_unique<Info>();
    if (!read_face(path, info->data, error)) return false;
    // The font info points into the bytes, which stay where they are from here on.
    if (info->data.empty() ||
        !stbtt_InitFont(&info->font, info->data.data(), stbtt_GetFontOffsetForIndex(info->data.data(), 0))) {
        if (error) *error = "not a usable font: " + path;
        return false;
    }
    if (face == faces_.size()) faces_.push_back(std::move(info));
    else faces_[face] = std::move(info);
    // Cached glyphs are keyed by face number and could belong to the replaced face. References
    // handed out by glyph() end here.
    glyphs_.clear();
    return true;
}

bool Font::load(const std::string& path, std::string* error) { return load_face(0, path, error); }

// Falls back to face 0 without checking that it exists, so callers need at least one loaded face.
std::size_t Font::face_in_use(std::size_t face) const { return face < faces_.size() ? face : 0; }

const Font::Info& Font::face_info(std::size_t face) const { return *faces_[face_in_use(face)]; }

// Glyph index 0 is the font's own missing-glyph shape, so it counts as not having the character.
bool Font::has_glyph(char32_t cp, std::size_t face) const {
    return loaded() && stbtt_FindGlyphIndex(&face_info(face).font, static_cast<int>(cp)) != 0;
}

namespace {

float em_scale(const stbtt_fontinfo& f, int px) { return stbtt_ScaleForMappingEmToPixels(&f, static_cast<float>(px)); }

}  // namespace

float Font::ascent(int px, std::size_t face) const {
    const stbtt_fontinfo& f = face_info(face).font;
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&f, &a, &d, &g);
    return static_cast<float>(a) * em_scale(f, px);
}

float Font::descent(int px, std::size_t face) const {
    const stbtt_fontinfo& f = face_info(face).font;
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&f, &a, &d, &g);
    return static_cast<float>(d) * em_scale(f, px);
}

float Font::line_height(int px, std::size_t face) const {
    const stbtt_fontinfo& f = face_info(face).font;
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&f, &a, &d, &g);
    // The descent is negative, so subtracting it adds: 800, -200 and a gap of 100 in a 1000-unit
    // em give 1100 units, or 22 pixels at size 20.
    return static_cast<float>(a - d + g) * em_scale(f, px);
}

float Font::kerning(char32_t a, char32_t b, int px, std::size_t face) const {
    const stbtt_fontinfo& f = face_info(face).font;
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&f, static_cast<int>(a), static_cast<int>(b))) *
           em_scale(f, px);
}

const Font::Glyph& Font::glyph(char32_t cp, int px, std::size_t face) {
    face = face_in_use(face);
    // Size sits in the low 16 bits, the code point above it and the face from bit 56: face 1, 'A',
    // size 20 gives 0x0100000000410014.
    const std::uint64_t key = (static_cast<std::uint64_t>(face) << 56) | (static_cast<std::uint64_t>(cp) << 16) |
                              static_cast<std::uint64_t>(px & 0xffff);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    const stbtt_fontinfo& info = faces_[face]->font;
    const float s = em_scale(info, px);
    const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
    g.advance = static_cast<float>(adv) * s;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, index, s, s, &x0, &y0, &x1, &y1);
    g.w = x1 - x0;
    g.h = y1 - y0;
    g.left = static_cast<float>(x0);
    // The bitmap box has y pointing down, so a glyph starting 12 rows above the baseline has y0 =
    // -12 and top = 12.
    g.top = static_cast<float>(-y0);
    if (g.w > 0 && g.h > 0) {
        // Glyphs fill a shelf left to right with one empty texel between them. At x = 1000 a glyph
        // 30 wide would need 1031 texels, so a new shelf opens below the tallest glyph of this
        // one.
        if (shelf_x_ + g.w + 1 > atlas_size) {
            shelf_x_ = 0;
            shelf_y_ += shelf_h_ + 1;
            shelf_h_ = 0;
        }
        if (g.w + 1 <= atlas_size && shelf_y_ + g.h + 1 <= atlas_size) {
            g.x = shelf_x_;
            g.y = shelf_y_;
            stbtt_MakeGlyphBitmap(&info, &atlas_[static_cast<std::size_t>(g.y * atlas_size + g.x)], g.w, g.h,
                                  atlas_size, s, s, index);
            shelf_x_ += g.w + 1;
            shelf_h_ = std::max(shelf_h_, g.h);
            g.in_atlas = true;
            // One range covers all changes: rows 10 to 21 and then 40 to 50 are reported as 10 to
            // 50.
            dirty_first_ = dirty_first_ < 0 ? g.y : std::min(dirty_first_, g.y);
            dirty_last_ = std::max(dirty_last_, g.y + g.h - 1);
        } else {
            // The advance is already set, so text keeps its layout even though this glyph has no
            // bitmap.
            full_ = true;
            return glyphs_.emplace(key, g).first->second;  // drawn blank until the atlas restarts
        }
    }
    // Map nodes do not move on insertion, so the returned reference survives later glyph() calls
    // until the cache is cleared.
    return glyphs_.emplace(key, g).first->second;
}

bool Font::take_dirty_rows(int* first, int* last) {
    if (dirty_first_ < 0) return false;
    *first = dirty_first_;
    *last = dirty_last_;
    dirty_first_ = dirty_last_ = -1;
    return true;
}

// Belongs before the frame's first glyph() call, since clearing the cache ends the references
// handed out earlier.
void Font::begin_frame() {
    if (!full_) return;
    full_ = false;
    glyphs_.clear();
    // Only the rows the shelves reached hold glyphs; the rest are still zero.
    const int used = rows_used();
    std::uint8_t* a = atlas_.get();
    std::fill(a, a + static_cast<std::size_t>(used) * atlas_size, std::uint8_t{0});
    shelf_x_ = 0;
    shelf_y_ = 0;
    shelf_h_ = 0;
    // The wiped rows are marked dirty too, otherwise an uploaded copy would keep old glyphs where
    // no new ones land.
    dirty_first_ = 0;
    dirty_last_ = used - 1;
}

// Works word by word: measure the word with its leading spaces, choose the line, then place the
// glyphs. Empty text still gives one empty line.
std::vector<TextLine> layout_text(Font& font, std::string_view text, int px, float max_width, std::size_t face) {
    std::vector<TextLine> lines(1);
    // A character takes at most four bytes: only the part that can be shown is decoded.
    std::vector<char32_t> cps = decode_utf8(text.substr(0, 4 * max_laid_out_chars + 4));
    // Text cut at the byte limit still decodes to at least 4097 characters, so this test catches
    // it, and a sequence torn by the cut falls in the part dropped here.
    if (cps.size() > max_laid_out_chars) {
        cps.resize(max_laid_out_chars - 1);
        cps.push_back(U'…');
    }
    auto advance_of = [&](char32_t prev, char32_t cp) {
        return (prev ? font.kerning(prev, cp, px, face) : 0.0f) + font.glyph(cp, px, face).advance;
    };
    std::size_t i = 0;
    while (i < cps.size()) {
        if (cps[i] == U'\n') {
            lines.emplace_back();
            ++i;
            continue;
        }
        // One word and the spaces before it go onto a line together.
        std::size_t j = i;
        while (j < cps.size() && cps[j] == U' ') ++j;
        while (j < cps.size() && cps[j] != U' ' && cps[j] != U'\n') ++j;
        TextLine& line = lines.back();
        char32_t prev = line.glyphs.empty() ? 0 : line.glyphs.back().cp;
        float w = 0;
        for (std::size_t k = i; k < j; ++k) {
            w += advance_of(prev, cps[k]);
            prev = cps[k];
        }
        // With a limit of 100, a line at 70 and a word of 35 with its space, 105 is too wide and
        // the word wraps. An empty line takes any word, so an overlong one cannot wrap forever.
        if (max_width > 0 && !line.glyphs.empty() && line.width + w > max_width) {
            lines.emplace_back();
            while (i < j && cps[i] == U' ') ++i;  // a wrapped line does not start with a space
        }
        // Fetched again because emplace_back may have moved the lines and left `line` dangling. On
        // a fresh line `prev` is 0, so no kerning carries over from the line above.
        TextLine& target = lines.back();
        prev = target.glyphs.empty() ? 0 : target.glyphs.back().cp;
        for (std::size_t k = i; k < j; ++k) {
            target.width += prev ? font.kerning(prev, cps[k], px, face) : 0.0f;
            target.glyphs.push_back({cps[k], px, target.width, 0, face});
            target.width += font.glyph(cps[k], px, face).advance;
            prev = cps[k];
        }
        i = j;
    }
    for (TextLine& line : lines) {  // trailing spaces do not count towards alignment
        while (!line.glyphs.empty() && line.glyphs.back().cp == U' ') {
            // A glyph's x is the width before its advance was added, so going back to it removes
            // the space; a line of spaces only ends at width 0.
            line.width = line.glyphs.back().x;
            line.glyphs.pop_back();
        }
    }
    return lines;
}

}  // namespace pb_frontend
