/*
 * Draws a whole frame and tells whether the next one would look the same. FrameRenderer::draw runs
 * the 3D scene first, then the ghost through the scene's camera, then the 2D layers on one canvas;
 * the layout computed on the way stays in layout_, where draw_notes reads it. signature hashes
 * world, overlay and HUD into 64 bits, or returns a fresh counter value as soon as it knows
 * something is moving. It keeps that counter and the last body poses in mutable members, so it
 * changes state although const. read_pixels and save_png share one layout: packed RGB rows.
 */
#include "frontend/frame_renderer.h"

#include "engine/shown_text.h"
#include "platform/log.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <cstdlib>
#include <cstring>

#include "frontend/gl.h"
#include "frontend/hud_notes.h"
#include "frontend/ui_draw.h"

namespace pb_frontend {

// Stops at the first required part that fails, leaving the later ones unbuilt. The canvas is built
// from font_, so the font has to be loaded before it.
bool FrameRenderer::init(const std::string& font_path, std::string* error) {
    if (!font_.load(font_path, error)) return false;
    // Without it the titles are set in the body face: the game still reads.
    if (std::string why; !font_.load_face(display_face, display_font_path, &why)) pb::debug_log(why + "; titles in the body face");
    if (!scene_.init(error)) return false;
    if (!ghost_.init(error)) return false;
    return canvas_.init(font_, error);
}

void FrameRenderer::draw(const pb_engine::WorldView& world, const OverlayView& overlay, const HudInfo& hud, int width,
                         int height, float dt) {
    scene_.draw(world, width, height, dt);
    // Has to follow scene_.draw, which sets the view used here and the depth the ghost is tested
    // against. Without a view the ghost is left out.
    if (hud.ghost && scene_.last_view()) ghost_.draw(*scene_.last_view(), *hud.ghost);
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    const float s = ui_scale(w, h);
    layout_ = layout_ui(world.objects(), w, h);
    canvas_.begin(width, height);
    draw_ui(canvas_, layout_, s, catalogue_, &prompts_);
    draw_race_line(hud, w, h, s);
    if (hud.focus) draw_focus_ring(*hud.focus, s);
    draw_overlay(canvas_, overlay, w, h, catalogue_);
    draw_notes(hud, overlay, w, h);
    canvas_.end();
}

// A playback text takes the place of the split; with both empty nothing is drawn. The box follows
// the text's width: at s = 1 on a 1280 by 720 screen, a text 200 wide gives a box 236 wide at x =
// 522, y = 594, with 18 spare on either side.
void FrameRenderer::draw_race_line(const HudInfo& hud, float w, float h, float s) {
    const std::string& text = hud.watching.empty() ? hud.split : hud.watching;
    if (text.empty()) return;
    const float px = 30 * s;
    const float box_w = canvas_.text_width(text, px) + 36 * s, box_h = 46 * s;
    const pb::Rect box{(w - box_w) / 2, h - 126 * s, box_w, box_h};
    const pb::Color ink = !hud.watching.empty() ? pb::Color{1, 0.93f, 0.75f, 1}
                          : hud.split_ahead     ? pb::Color{0.55f, 1, 0.55f, 1}
                                                : pb::Color{1, 0.55f, 0.5f, 1};
    canvas_.rect(box, {0.04f, 0.06f, 0.12f, 0.8f}, box_h * 0.3f);
    canvas_.text(text, box, {.px = px, .color = ink, .align = TextAlign::center, .wrap = false});
}

// Four bars that meet without overlapping: the two horizontal ones take the corners, the vertical
// ones fill the height between. At s = 1 a button at (100, 100) sized 200 by 50 gets horizontal
// bars 218 wide from x = 91 at y = 91 and y = 155, and vertical bars 60 high from y = 95 at x = 91
// and x = 305.
void FrameRenderer::draw_focus_ring(const pb::Rect& f, float s) {
    const float t = 4 * s, g = 5 * s;  // ring thickness and gap around the button
    const pb::Color ring{1, 0.84f, 0.25f, 1};
    canvas_.rect({f.x - g - t, f.y - g - t, f.w + 2 * (g + t), t}, ring);
    canvas_.rect({f.x - g - t, f.y + f.h + g, f.w + 2 * (g + t), t}, ring);
    canvas_.rect({f.x - g - t, f.y - g, t, f.h + 2 * g}, ring);
    canvas_.rect({f.x + f.w + g, f.y - g, t, f.h + 2 * g}, ring);
}

// The notes keep clear of everything the scene shows: they go where the corners have room.
void FrameRenderer::draw_notes(const HudInfo& hud, const OverlayView& overlay, float w, float h) {
    // Measures with the canvas that draws the notes, so the boxes are sized for the same font.
    const TextMeasure measure = [this](std::string_view text, float px) { return canvas_.text_width(text, px); };
    // Reads layout_, so draw has to compute this frame's layout before it calls here.
    const NoteScreen screen{.width = w, .height = h, .keep_clear = hud_elements(layout_, overlay)};
    std::vector<std::string> notices;
    for (const std::string& n : hud.notices) notices.push_back(pb_engine::shown_text(catalogue_, n));
    for (const NoteBox& note : place_notes(hud.fps, notices, screen, measure)) {
        const float radius = note.rect.h * 0.3f;
        if (note.readout) {
            canvas_.rect(note.rect, {0, 0, 0, 0.6f}, radius);
            canvas_.text(note.text, note.rect,
                         {.px = note.px, .color = {0.7f, 1, 0.7f, 1}, .align = TextAlign::center, .wrap = false});
        } else {
            canvas_.rect(note.rect, {0.08f, 0.09f, 0.12f, 0.88f}, radius);
            canvas_.text(note.text, note.rect,
                         {.px = note.px, .color = {1, 0.93f, 0.75f, 1}, .align = TextAlign::center, .wrap = false});
        }
    }
}

namespace {

// Tiny physics jitter of a body at rest must not count as a change; 0.1 mm cannot be seen.
std::int64_t fine(float v) { return static_cast<std::int64_t>(std::lround(static_cast<double>(v) * 1e4)); }

// A running 64-bit hash. Order counts: the same values added in another order give another result,
// so signature has to add its fields in a fixed sequence.
class Digest {
public:
    // Eight bytes a step: a frame hashes every object, and a course can hold thousands.
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (; n >= 8; n -= 8, b += 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, b, 8);
            mix(w);
        }
        // The last 1 to 7 bytes are padded with zeros, and their count goes into the top byte.
        // Without it a tail of "ab" and one of "ab" plus a zero byte would hash alike.
        if (n > 0) {
            std::uint64_t w = 0;
            std::memcpy(&w, b, n);
            mix(w ^ (static_cast<std::uint64_t>(n) << 56));
        }
    }
    template <class T>
    void add(const T& v) {
        // Hashing raw bytes is meaningful for plain values; a type that owns memory would have its
        // pointers hashed instead of its contents.
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    // The length goes in first to mark where a string ends: "ab" then "c" must not hash like "a"
    // then "bc".
    void add(const std::string& s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
    // Rounds to steps of 0.0001: 1.00004 and 1.0 both become 10000, while 1.0001 becomes 10001.
    void add_fine(float v) { add(fine(v)); }
    void add_fine(pb::Vec3 v) {
        add_fine(v.x);
        add_fine(v.y);
        add_fine(v.z);
    }
    void add_fine(pb::Quat q) {
        add_fine(q.x);
        add_fine(q.y);
        add_fine(q.z);
        add_fine(q.w);
    }
    [[nodiscard]] std::uint64_t value() const { return h_; }

private:
    // Multiplying by an odd number loses nothing modulo 2^64 but carries changes only upwards; the
    // shift then brings the high bits back down, so that they affect the low ones too.
    void mix(std::uint64_t w) {
        h_ = (h_ ^ w) * 0x9e3779b97f4a7c15ull;
        h_ ^= h_ >> 29;
    }
    std::uint64_t h_ = 1469598103934665603ull;
};

}  // namespace

// Compares the visible bodies, in world order, with the poses kept in bodies_ and stops at the
// first difference. Slots are matched by position in that order, so an object added or removed in
// the middle shifts the ids and counts as movement.
bool FrameRenderer::a_body_moved(const pb_engine::WorldView& world) const {
    // Rounded as the digest rounds, so that a body's jitter at rest moves nothing here either.
    std::size_t k = 0;
    for (const auto& op : world.objects()) {
        const pb::GameObject& o = *op;
        const pb::Renderer* r = o.renderer();
        // A body that is not drawn cannot change the picture, so it takes no slot and k stays
        // where it is.
        if (!o.rigidbody() || !r || !r->enabled() || o.destroyed() || !o.active_in_hierarchy()) continue;
        const pb::Vec3 p = world.drawn_position(o);
        const pb::Quat q = o.transform().rotation();
        const BodyPose now{o.id(), {fine(p.x), fine(p.y), fine(p.z), fine(q.x), fine(q.y), fine(q.z), fine(q.w)}};
        // A body beyond the known slots is stored and then compared with itself, so it is not
        // reported as moved; its id reaches the full digest instead.
        if (k == bodies_.size()) bodies_.push_back(now);
        BodyPose& was = bodies_[k++];
        if (was.id != now.id || was.fine != now.fine) {
            // The rest are looked at next frame; a stale one can only cost a frame drawn again.
            was = now;
            return true;
        }
    }
    // Reached only when the whole list was walked without a difference; drops the slots of bodies
    // that are gone from the end.
    bodies_.resize(k);
    return false;
}

// The early returns raise a counter, so two calls on the same moving world give different values.
// Call it once for each frame to be decided on.
std::uint64_t FrameRenderer::signature(const pb_engine::WorldView& world, const OverlayView& overlay, const HudInfo& hud,
                                       int width, int height) const {
    // A stadium's crowd moves in every frame: the next one differs whatever the world does, so its
    // thousands of shapes need no hashing.
    if (scene_.animating()) return ++particle_frames_;
    // Nor does a world known to move: a course full of sliding hazards changes every frame, and
    // the first body found away from where it was says so without hashing the rest.
    if (a_body_moved(world)) return ++particle_frames_;
    const auto& objects = world.objects();
    Digest d;
    d.add(width);
    d.add(height);
    // The catalogue counts by its address, so switching to another one changes the digest.
    d.add(reinterpret_cast<std::uintptr_t>(catalogue_));
    for (const std::string& name : prompts_.names) d.add(name);
    for (const auto& op : objects) {
        const pb::GameObject& o = *op;
        if (o.destroyed() || !o.active_in_hierarchy()) continue;
        // Hidden and destroyed objects leave no id behind, so an object that appears or vanishes
        // changes the digest even if it has no other part hashed below.
        d.add(o.id());
        const pb::Transform& t = o.transform();
        // What is drawn moves between physics steps too.
        const pb::Vec3 drawn = world.drawn_position(o);
        if (const pb::Renderer* r = o.renderer(); r && r->enabled()) {
            d.add_fine(drawn);
            d.add_fine(t.rotation());
            d.add_fine(t.lossy_scale());
            d.add(r->shape);
            d.add(r->size);
            d.add(r->color);
            d.add(r->casts_shadow);
            d.add(r->pattern);
            d.add(r->accent);
            d.add(o.rigidbody() != nullptr);
        }
        if (const pb::Camera* c = o.camera(); c && c->enabled()) {
            d.add_fine(drawn);
            d.add_fine(t.rotation());
            d.add(c->depth);
            d.add(c->field_of_view);
            d.add(c->near_plane);
            d.add(c->far_plane);
            d.add(c->background);
        }
        // The parent's id is hashed because moving an element under another parent can leave its
        // own numbers as they were; 0 stands for no parent.
        if (const pb::UIElement* u = o.ui()) {
            d.add(t.parent() ? t.parent()->object().id() : 0u);
            d.add(u->anchor_x);
            d.add(u->anchor_y);
            d.add(u->offset_x);
            d.add(u->offset_y);
            d.add(u->width);
            d.add(u->height);
            d.add(u->stretch);
            d.add(u->order);
        }
        if (const pb::Image* i = o.image()) {
            d.add(i->enabled());
            d.add(i->color);
            d.add(i->fill_amount);
        }
        if (const pb::Text* x = o.text()) {
            d.add(x->enabled());
            d.add(x->text);
            d.add(x->font_size);
            d.add(x->color);
            d.add(x->align);
        }
        if (const pb::Button* b = o.button()) {
            d.add(b->enabled());
            d.add(b->interactable);
            d.add(b->pressed());
        }
        if (const pb::Effect* e = o.effect()) {
            d.add(e->enabled());
            d.add(e->playing());
            // The play count tells a restarted effect from one that simply went on playing.
            d.add(e->play_count());
            d.add_fine(t.position());
        }
    }
    // Particles, the crowd, the goal moment and a camera's glide move every frame.
    if (scene_.has_particles() || scene_.animating() || scene_.gliding()) d.add(++particle_frames_);
    for (const BannerView& b : overlay.banners) {
        d.add(b.rect);
        d.add(b.is_test);
    }
    if (overlay.fullscreen) {
        const FullscreenView& f = *overlay.fullscreen;
        d.add(f.kind);
        d.add(f.is_test);
        d.add(f.close.enabled);
        d.add(f.card);
        // Rounded up to whole seconds, so it changes once a second: with closable_after at 5, 1.2
        // seconds up gives 4 and 2.1 gives 3.
        d.add(static_cast<int>(std::ceil(f.closable_after - f.seconds_up)));
        d.add(static_cast<int>(f.seconds_up * 100));  // the reward bar moves
    }
    if (overlay.games) {
        d.add(overlay.games->achievements);
        d.add(overlay.games->panel);
        for (const GamesRow& r : overlay.games->rows) {
            d.add(r.name);
            d.add(r.value);
            d.add(r.progress);
        }
    }
    for (const std::string& n : hud.notices) d.add(n);
    d.add(hud.fps);
    if (hud.ghost) d.add_fine(hud.ghost->position);
    d.add(hud.split);
    d.add(hud.split_ahead);
    d.add(hud.watching);
    if (hud.focus) {
        d.add(hud.focus->x);
        d.add(hud.focus->y);
        d.add(hud.focus->w);
        d.add(hud.focus->h);
    }
    return d.value();
}

std::vector<std::uint8_t> read_pixels(int width, int height) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    if (width <= 0 || height <= 0) return rgb;
    // By default GL pads rows to a multiple of 4 bytes. A width of 5 needs 15 bytes a row but
    // would be written as 16, running past the end of the buffer.
    gl::glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // GL hands rows bottom first; images are stored top first.
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    // Swaps row y with row height - 1 - y, up to the middle. With a height of 5, rows 0 and 4 and
    // rows 1 and 3 trade places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgb.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row),
                         rgb.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y + 1) * row),
                         rgb.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * row));
    return rgb;
}

// Expects width * height * 3 bytes without row padding, as read_pixels returns them; the last
// argument to stb is that row stride.
bool save_png(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgb,
              std::string* error) {
    if (!stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3)) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace pb_frontend
