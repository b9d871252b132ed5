/*
 * Shows the adverts and games screens of the local services over the game and handles their close
 * buttons. Each description is a snapshot of the services laid out for one screen size; hit
 * testing and drawing both work from it, so what is seen and what is pressed agree. A press yields
 * an action, which is then carried out on the services, and the next description shows the result.
 * Rectangles start at their lower left corner, and y grows upwards.
 */
#include "frontend/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/shown_text.h"
#include "frontend/canvas.h"
#include "frontend/ui_layout.h"
#include "platform/text.h"

namespace pb_frontend {

namespace {

constexpr pb::Color navy{0.09f, 0.13f, 0.24f, 1};
constexpr pb::Color pitch{0.16f, 0.52f, 0.22f, 1};
constexpr pb::Color amber{1.0f, 0.70f, 0.0f, 1};
constexpr pb::Color white{1, 1, 1, 1};

// Rounds to the given decimals: 66.6 with none gives "67". snprintf cuts anything longer than the
// buffer.
std::string fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Takes `by` off all four sides, so the width and the height each lose twice that.
pb::Rect inset(const pb::Rect& r, float by) { return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by}; }

using pb::player_text;
// The house adverts' words, the screens' titles and their empty lists.
constexpr const char* banner_line = player_text("Yeni toplar mağazada!");
constexpr const char* interstitial_line = player_text("Kupaya bir adım daha!");
constexpr const char* rewarded_line = player_text("İzle, jeton kazan!");
constexpr const char* interstitial_kind = player_text("Reklam");
constexpr const char* rewarded_kind = player_text("Ödüllü reklam");
constexpr const char* ad_tag = player_text("Reklam");
constexpr const char* test_tag = player_text("TEST REKLAMI");
constexpr const char* achievements_title = player_text("Başarımlar");
constexpr const char* boards_title = player_text("Skor tabloları");
constexpr const char* you = player_text("Sen");
constexpr const char* no_achievements = player_text("Henüz başarım yok");
constexpr const char* no_scores = player_text("Henüz skor yok");

}  // namespace

// Any position but top_left lands at the bottom centre. At scale 1 on 1280x720, top_left gives {0,
// 670, 320, 50} and the others {480, 0, 320, 50}.
pb::Rect banner_rect(pb::BannerPosition position, float w, float h) {
    const float s = ui_scale(w, h);
    const float bw = 320 * s, bh = 50 * s;
    return position == pb::BannerPosition::top_left ? pb::Rect{0, h - bh, bw, bh} : pb::Rect{(w - bw) / 2, 0, bw, bh};
}

// Only reads the services. The advert and the games screen are filled in independently, so both
// may be present; overlay_hit and draw_overlay settle which one is on top.
OverlayView describe_overlay(const pb_services::LocalServices& services, float w, float h) {
    OverlayView view;
    const float s = ui_scale(w, h);
    for (const pb_services::BannerInfo& b : services.ads().visible_banners())
        view.banners.push_back({banner_rect(b.position, w, h), b.is_test});
    if (auto ad = services.ads().fullscreen()) {
        FullscreenView f;
        f.kind = ad->kind;
        f.is_test = ad->is_test;
        f.seconds_up = ad->seconds_up;
        f.closable_after = services.ads().closable_after();
        f.reward_length = services.ads().rewarded_length();
        // The share of the screen keeps a margin on small windows, the scaled size stops growth on
        // large ones. At scale 1 on 1280x720 the card is 760x470 with its corner at (260, 125).
        const float cw = std::min(w * 0.86f, 760 * s), ch = std::min(h * 0.78f, 470 * s);
        f.card = {(w - cw) / 2, (h - ch) / 2, cw, ch};
        const float b = 64 * s;
        // Set in the top right corner of the screen, not of the card.
        f.close.rect = {w - b - 18 * s, h - b - 18 * s, b, b};
        // The tiny allowance covers rounding in summed frame times: 4.9999999999 seconds counts as
        // 5. draw_fullscreen uses the same allowance for its countdown.
        f.close.enabled = ad->seconds_up + 1e-9 >= f.closable_after;
        f.close.action = OverlayAction::close_fullscreen;
        view.fullscreen = f;
    }
    const auto screen = services.games().screen_up();
    if (screen != pb_services::LocalGamesService::Screen::none) {
        GamesView g;
        g.achievements = screen == pb_services::LocalGamesService::Screen::achievements;
        const pb_services::LocalGamesService& games = services.games();
        if (g.achievements) {
            g.title = achievements_title;
            for (const pb_services::AchievementRow& a : games.achievement_list())
                g.rows.push_back({games.title_of(a.id), games.description_of(a.id),
                                  a.completed ? "✓" : fixed(a.progress, 0) + "%", std::clamp(a.progress, 0.0, 100.0),
                                  a.completed, 0});
        } else {
            const std::vector<pb_services::ScoreEntry> scores = games.top_scores(games_scores_per_board);
            // One board: its name is the title and each row is one of the player's own scores.
            const bool one_board = std::all_of(scores.begin(), scores.end(), [&](const pb_services::ScoreEntry& e) {
                return e.leaderboard == scores.front().leaderboard;
            });
            // all_of is true for an empty list, so the emptiness test must come before front() is
            // read; with no scores the general title is used.
            g.title = one_board && !scores.empty() ? games.title_of(scores.front().leaderboard) : boards_title;
            for (const pb_services::ScoreEntry& e : scores)
                g.rows.push_back({one_board ? you : games.title_of(e.leaderboard), "", std::to_string(e.score), -1,
                                  false, e.rank});
        }
        const float pw = std::min(w * 0.9f, 700 * s), ph = std::min(h * 0.86f, 560 * s);
        g.panel = {(w - pw) / 2, (h - ph) / 2, pw, ph};
        const float b = 54 * s;
        // Inside the panel's top right corner, 12 scaled units from both edges.
        g.close.rect = {g.panel.x + g.panel.w - b - 12 * s, g.panel.y + g.panel.h - b - 12 * s, b, b};
        g.close.enabled = true;
        g.close.action = OverlayAction::close_games;
        view.games = g;
    }
    return view;
}

// Asks the layers from the top down, the reverse of the order in which draw_overlay paints them.
OverlayAction overlay_hit(const OverlayView& view, float x, float y) {
    // The advert covers the games screen if both are up: it came last and closes first.
    if (view.fullscreen) {
        const OverlayButton& c = view.fullscreen->close;
        // Until the button is enabled, a press on it is absorbed like one anywhere else on the
        // advert.
        return c.enabled && c.rect.contains(x, y) ? c.action : OverlayAction::absorb;
    }
    if (view.games) {
        // No test of `enabled` here: describe_overlay always enables this button.
        const OverlayButton& c = view.games->close;
        return c.rect.contains(x, y) ? c.action : OverlayAction::absorb;
    }
    for (const BannerView& b : view.banners)
        if (b.rect.contains(x, y)) return OverlayAction::absorb;
    return OverlayAction::none;
}

// True when something was closed. For the advert the service decides; absorb and none change
// nothing and give false.
bool apply_overlay_action(pb_services::LocalServices& services, OverlayAction action) {
    switch (action) {
        case OverlayAction::close_fullscreen: return services.ads().close_fullscreen();
        case OverlayAction::close_games:
            // The action comes from an earlier snapshot, and the screen may have gone since.
            if (services.games().screen_up() == pb_services::LocalGamesService::Screen::none) return false;
            services.games().close_screen();
            return true;
        default: return false;
    }
}

namespace {

void draw_banner(Canvas& c, const BannerView& b, float s, const pb_engine::Catalogue* cat) {
    c.rect(b.rect, navy, 6 * s);
    c.rect({b.rect.x, b.rect.y, 8 * s, b.rect.h}, amber, 0);
    // Starts clear of the amber stripe on the left edge (8 wide, text from 16) and leaves 8 free
    // on the right.
    const pb::Rect text{b.rect.x + 16 * s, b.rect.y, b.rect.w - 24 * s, b.rect.h};
    c.text("PITCHBURST", {text.x, text.y + text.h * 0.42f, text.w, text.h * 0.58f},
           {.px = 19 * s, .color = amber, .align = TextAlign::left, .wrap = false});
    c.text(pb_engine::shown_text(cat, banner_line), {text.x, text.y + text.h * 0.04f, text.w, text.h * 0.5f},
           {.px = 15 * s, .color = white, .align = TextAlign::left, .wrap = false});
    const pb::Rect tag{b.rect.x + b.rect.w - 92 * s, b.rect.y + b.rect.h - 20 * s, 88 * s, 16 * s};
    c.rect(tag, b.is_test ? pb::Color{1, 0.85f, 0.1f, 1} : pb::Color{1, 1, 1, 0.25f}, 3 * s);
    c.text(pb_engine::shown_text(cat, b.is_test ? test_tag : ad_tag), tag,
           {.px = 11 * s, .color = b.is_test ? navy : white, .align = TextAlign::center, .wrap = false});
}

// A corner radius of half the width makes the square button a disc. `pending_label` appears only
// while the button is disabled.
void draw_close(Canvas& c, const OverlayButton& b, const std::string& pending_label, float s) {
    c.rect(b.rect, b.enabled ? pb::Color{1, 1, 1, 0.92f} : pb::Color{0.55f, 0.55f, 0.58f, 0.55f}, b.rect.w / 2);
    c.text(b.enabled ? "×" : pending_label, b.rect,
           {.px = (b.enabled ? 40 : 26) * s, .color = b.enabled ? navy : pb::Color{0.9f, 0.9f, 0.92f, 0.9f},
            .align = TextAlign::center, .wrap = false});
}

// Painted from back to front: each shape covers those before it, so the order of the calls is part
// of the picture.
void draw_fullscreen(Canvas& c, const FullscreenView& f, float w, float h, float s, const pb_engine::Catalogue* cat) {
    c.rect({0, 0, w, h}, {0.02f, 0.03f, 0.06f, 0.94f});
    c.rect(f.card, navy, 18 * s);
    const pb::Rect field = inset(f.card, 22 * s);
    // The pitch fills the lower 62% of the field, which puts its middle at 0.38 + 0.31 = 0.69 of
    // the height, where the circle is centred.
    c.rect({field.x, field.y + field.h * 0.38f, field.w, field.h * 0.62f}, pitch, 12 * s);
    // A centre circle and halfway line: the house advert shows the pitch.
    const float cx = field.x + field.w / 2, cy = field.y + field.h * 0.69f, rr = field.h * 0.2f;
    c.rect({cx - rr, cy - rr, 2 * rr, 2 * rr}, {1, 1, 1, 0.85f}, rr);
    // A green disc 3 scaled units smaller, laid over the white one, leaves a ring. The halfway
    // line comes afterwards so that it runs across the circle.
    c.rect({cx - rr + 3 * s, cy - rr + 3 * s, 2 * rr - 6 * s, 2 * rr - 6 * s}, pitch, rr - 3 * s);
    c.rect({cx - 1.5f * s, field.y + field.h * 0.38f, 3 * s, field.h * 0.62f}, {1, 1, 1, 0.85f});
    c.text("PITCHBURST", {field.x, cy - rr, field.w, 2 * rr},
           {.px = 54 * s, .color = white, .align = TextAlign::center, .wrap = false});
    const bool rewarded = f.kind == pb_services::AdKind::rewarded;
    c.text(pb_engine::shown_text(cat, rewarded ? rewarded_line : interstitial_line), {field.x, field.y + field.h * 0.2f, field.w, field.h * 0.16f},
           {.px = 30 * s, .color = amber, .align = TextAlign::center});
    c.text(pb_engine::shown_text(cat, rewarded ? rewarded_kind : interstitial_kind), {field.x, field.y + field.h * 0.06f, field.w, field.h * 0.12f},
           {.px = 18 * s, .color = {1, 1, 1, 0.7f}, .align = TextAlign::center});
    if (rewarded) {
        // 12 seconds of a 30 second reward give 0.4. A length of zero counts as complete, which
        // also avoids the division.
        const float frac = f.reward_length > 0 ? static_cast<float>(std::clamp(f.seconds_up / f.reward_length, 0.0, 1.0)) : 1.0f;
        const pb::Rect bar{f.card.x + 40 * s, f.card.y + 14 * s, f.card.w - 80 * s, 8 * s};
        c.rect(bar, {1, 1, 1, 0.2f}, 4 * s);
        c.rect(bar, amber, 4 * s, frac);
    }
    if (f.is_test) {
        const pb::Rect tag{f.card.x + 16 * s, f.card.y + f.card.h - 36 * s, 110 * s, 24 * s};
        c.rect(tag, {1, 0.85f, 0.1f, 1}, 4 * s);
        c.text(pb_engine::shown_text(cat, test_tag), tag, {.px = 15 * s, .color = navy, .align = TextAlign::center, .wrap = false});
    }
    const double left = std::max(0.0, f.closable_after - f.seconds_up);
    // Rounds up, so 3.2 seconds left reads "4". With the allowance taken off first, a button still
    // waiting counts down to 1 and does not show 0.
    draw_close(c, f.close, std::to_string(static_cast<int>(std::ceil(left - 1e-9))), s);
}

void draw_games(Canvas& c, const GamesView& g, float w, float h, float s, const pb_engine::Catalogue* cat) {
    c.rect({0, 0, w, h}, {0, 0, 0, 0.55f});
    c.rect(g.panel, {0.97f, 0.97f, 0.98f, 1}, 16 * s);
    const pb::Rect head{g.panel.x, g.panel.y + g.panel.h - 78 * s, g.panel.w, 78 * s};
    c.rect(head, pitch, 16 * s);
    // Squares off the header's lower corners: the strip is 20 high and covers the 16 radius,
    // leaving only the top ones round.
    c.rect({head.x, head.y, head.w, 20 * s}, pitch);
    // The title ends 86 scaled units before the right edge, while the close button begins at 66,
    // so they stay 20 apart.
    c.text(pb_engine::shown_text(cat, g.title), {head.x + 24 * s, head.y, head.w - 110 * s, head.h},
           {.px = 32 * s, .color = white, .align = TextAlign::left, .wrap = false});
    draw_close(c, g.close, "×", s);
    const float row_h = 52 * s;
    // `y` is the lower edge of the row being drawn; the first row sits 14 scaled units below the
    // header.
    float y = head.y - 14 * s - row_h;
    if (g.rows.empty())
        c.text(pb_engine::shown_text(cat, g.achievements ? no_achievements : no_scores), {g.panel.x, y, g.panel.w, row_h},
               {.px = 22 * s, .color = {0.35f, 0.37f, 0.42f, 1}, .align = TextAlign::center});
    // Stops at the first row that would come within 8 scaled units of the panel's bottom; later
    // rows are not drawn. A panel of the full 560 has its first row at 416 and steps by 52, which
    // makes room for eight.
    for (std::size_t i = 0; i < g.rows.size() && y >= g.panel.y + 8 * s; ++i, y -= row_h) {
        const GamesRow& r = g.rows[i];
        const pb::Rect row{g.panel.x + 16 * s, y, g.panel.w - 32 * s, row_h - 6 * s};
        c.rect(row, i % 2 ? pb::Color{0.92f, 0.93f, 0.95f, 1} : pb::Color{0.88f, 0.90f, 0.93f, 1}, 8 * s);
        float name_x = row.x + 14 * s;
        if (r.rank > 0) {
            c.text(std::to_string(r.rank) + ".", {name_x, row.y, 44 * s, row.h},
                   {.px = 22 * s, .color = r.rank == 1 ? amber : navy, .align = TextAlign::left, .wrap = false});
            name_x += 48 * s;
        }
        // The name always ends at 60% of the row and the value starts at 62%. A rank therefore
        // narrows the name instead of pushing it into the value.
        const float name_w = row.x + row.w * 0.6f - name_x;
        if (r.description.empty()) {
            c.text(pb_engine::shown_text(cat, r.name), {name_x, row.y, name_w, row.h},
                   {.px = 20 * s, .color = navy, .align = TextAlign::left, .wrap = false});
        } else {
            c.text(pb_engine::shown_text(cat, r.name), {name_x, row.y + row.h * 0.45f, name_w, row.h * 0.55f},
                   {.px = 19 * s, .color = navy, .align = TextAlign::left, .wrap = false});
            c.text(pb_engine::shown_text(cat, r.description), {name_x, row.y + row.h * 0.05f, name_w, row.h * 0.42f},
                   {.px = 14 * s, .color = {0.33f, 0.36f, 0.42f, 1}, .align = TextAlign::left, .wrap = false});
        }
        const pb::Rect value{row.x + row.w * 0.62f, row.y, row.w * 0.38f - 14 * s, row.h};
        // Score rows carry -1 and get no bar. The bar takes 62% of the value's box, leaving the
        // rest for the right-aligned text.
        if (r.progress >= 0) {
            const pb::Rect bar{value.x, row.y + row.h / 2 - 5 * s, value.w * 0.62f, 10 * s};
            c.rect(bar, {0.75f, 0.77f, 0.8f, 1}, 5 * s);
            c.rect(bar, r.completed ? pitch : amber, 5 * s, static_cast<float>(r.progress / 100.0));
        }
        c.text(r.value, value,
               {.px = 22 * s, .color = r.completed ? pitch : navy, .align = TextAlign::right, .wrap = false});
    }
}

}  // namespace

// Pass the same size that describe_overlay was given: the view holds finished rectangles, but text
// sizes and paddings are scaled again here. The advert is painted last because it covers the games
// screen.
void draw_overlay(Canvas& canvas, const OverlayView& view, float width, float height,
                  const pb_engine::Catalogue* catalogue) {
    const float s = ui_scale(width, height);
    for (const BannerView& b : view.banners) draw_banner(canvas, b, s, catalogue);
    if (view.games) draw_games(canvas, *view.games, width, height, s, catalogue);
    if (view.fullscreen) draw_fullscreen(canvas, *view.fullscreen, width, height, s, catalogue);
}

}  // namespace pb_frontend
