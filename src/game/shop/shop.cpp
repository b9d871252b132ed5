/*
 * Runs the ball shop, the display of the chosen ball and the coin labels, all of which meet in the
 * preference store. The shop loads its unlocked marks and the saved position at the start, the
 * paging actions move that position, and UpdateUI refreshes the button and the mark each frame.
 * top_secimi reads the saved position only when it starts, so a later choice shows there at its
 * next start. Purchases and coin packs both change the balance through change_coins and show the
 * number it returns.
 */
#include "game/shop/shop.h"

#include "game/online/games.h"
#include "game/saved/coins.h"
#include "game/saved/keys.h"
#include "platform/log.h"
#include "platform/world.h"

namespace {

constexpr double ball_master_progress = 180;

void show_model(const std::vector<pb::GameObject*>& models, std::int32_t index, bool on) {
    // A saved position may lie outside the list, so a bad index shows nothing instead of reading
    // past the end.
    if (index < 0 || static_cast<std::size_t>(index) >= models.size()) return;
    if (pb::GameObject* m = models[static_cast<std::size_t>(index)]) m->set_active(on);
}

void show_only(const std::vector<pb::GameObject*>& models, std::int32_t index) {
    // The scene may have left several models active, so all of them go off before the chosen one
    // goes on.
    for (pb::GameObject* m : models)
        if (m) m->set_active(false);
    show_model(models, index, true);
}

}  // namespace

pb::RecordBuilder<top_blueprint> top_blueprint::describe() {
    pb::RecordBuilder<top_blueprint> d;
    d.field("name", &top_blueprint::name)
        .field("index", &top_blueprint::index)
        .field("price", &top_blueprint::price)
        .field("isunclocked", &top_blueprint::isunclocked);
    return d;
}

// ---- shop_sistem -----------------------------------------------------------------------------------

bool shop_sistem::valid(std::int32_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < toplar.size();
}

void shop_sistem::show(std::int32_t index, bool on) { show_model(topmodels, index, on); }

void shop_sistem::on_start() {
    pb::PrefStore& prefs = world().prefs();
    // A ball priced 0 needs no stored mark. One priced 80 is unlocked only if the number under its
    // name isn't 0, which UnlockTop sets to 1.
    for (top_blueprint& top : toplar) top.isunclocked = top.price == 0 || prefs.get_int(top.name, 0) != 0;
    top_index = prefs.get_int(pb_game::keys::selected_ball, 0);
    show_only(topmodels, top_index);
    if (top_adi && valid(top_index)) top_adi->text = toplar[static_cast<std::size_t>(top_index)].name;
}

void shop_sistem::UpdateUI() {
    if (!valid(top_index)) return;
    const top_blueprint& top = toplar[static_cast<std::size_t>(top_index)];
    // The mark and the buy button are opposites: an unlocked ball shows the first, a locked ball
    // the second.
    if (secili_isaret) secili_isaret->set_active(top.isunclocked);
    if (!buybutton) return;
    buybutton->object().set_active(!top.isunclocked);
    // label_written_ forces the first write whatever the price, since label_price_ alone couldn't
    // tell its starting -1 from a real price of -1.
    if (pb::Text* label = buybutton->object().text_in_children(); label && (!label_written_ || label_price_ != top.price)) {
        label->text = "Buy-" + std::to_string(top.price);
        label_price_ = top.price;
        label_written_ = true;
    }
    // Read every frame: a coin pack pressed on this screen enables the button at once.
    buybutton->interactable = world().prefs().get_int(pb_game::keys::coins, 0) >= top.price;
}

void shop_sistem::after_paging() {
    show(top_index, true);
    if (!valid(top_index)) return;
    const top_blueprint& top = toplar[static_cast<std::size_t>(top_index)];
    if (top_adi) top_adi->text = top.name;
    // A locked ball is shown but not selected: the saved choice stays on an unlocked ball.
    if (top.isunclocked) world().prefs().set_int(pb_game::keys::selected_ball, top_index);
}

void shop_sistem::SonrakiTop() {
    if (topmodels.empty()) return;
    // The old model has to be hidden before top_index moves, because afterwards its position is
    // lost.
    show(top_index, false);
    ++top_index;
    // The position wraps round the models: with three of them, 2 becomes 3 and then 0.
    if (top_index >= static_cast<std::int32_t>(topmodels.size())) top_index = 0;
    after_paging();
}

void shop_sistem::oncekiTop() {
    if (topmodels.empty()) return;
    show(top_index, false);
    // Going back from the first ball lands on the last, so with three models 0 becomes 2; a
    // negative position ends there too.
    if (top_index <= 0) top_index = static_cast<std::int32_t>(topmodels.size()) - 1;
    else --top_index;
    after_paging();
}

void shop_sistem::UnlockTop() {
    if (!valid(top_index)) return;
    top_blueprint& top = toplar[static_cast<std::size_t>(top_index)];
    pb::PrefStore& prefs = world().prefs();
    // The mark under the ball's name makes the purchase last, as on_start reads it next time. The
    // flag set below serves this session, so the next UpdateUI hides the button and shows the
    // mark.
    prefs.set_int(top.name, 1);
    prefs.set_int(pb_game::keys::selected_ball, top_index);
    top.isunclocked = true;
    // The price goes in negated: a ball of 80 changes the balance by -80.
    const std::int32_t balance = pb_game::change_coins(prefs, -top.price);
    if (skor_text) skor_text->text = std::to_string(balance);
    UnlockAchievement();
    pb::debug_log("topacildi");
}

void shop_sistem::UnlockAchievement() {
    // Without a sign-in there is nobody to report for, so platform isn't touched. The empty
    // callback means that the result of the report is ignored.
    if (!pb_game::signed_in()) return;
    oyun_servisi::platform->report_progress(achievementID7, ball_master_progress, [](bool) {});
}

void shop_sistem::register_type(pb::Registry& registry) {
    registry.add<shop_sistem>("shop_sistem")
        .field("top_index", &shop_sistem::top_index)
        .field("topmodels", &shop_sistem::topmodels)
        .records("toplar", &shop_sistem::toplar, top_blueprint::describe())
        .field("buybutton", &shop_sistem::buybutton)
        .field("secili_isaret", &shop_sistem::secili_isaret)
        .field("skor_text", &shop_sistem::skor_text)
        .field("top_adi", &shop_sistem::top_adi)
        .action("SonrakiTop", &shop_sistem::SonrakiTop)
        .action("oncekiTop", &shop_sistem::oncekiTop)
        .action("UnlockTop", &shop_sistem::UnlockTop)
        .action("UnlockAchievement", &shop_sistem::UnlockAchievement);
}

// ---- top_secimi ------------------------------------------------------------------------------------

void top_secimi::on_start() {
    // Uses the same key and the same default of 0 as the shop, so both start on the same ball.
    top_index = world().prefs().get_int(pb_game::keys::selected_ball, 0);
    show_only(toplar, top_index);
}

void top_secimi::register_type(pb::Registry& registry) {
    registry.add<top_secimi>("top_secimi").field("top_index", &top_secimi::top_index).field("toplar", &top_secimi::toplar);
}

// ---- coin labels -----------------------------------------------------------------------------------

void paratopscript::on_start() {
    pb::PrefStore& prefs = world().prefs();
    para_miktar = prefs.get_int(pb_game::keys::coins);
    if (skor_text) skor_text->text = std::to_string(para_miktar);
    // Writing back the value just read leaves the balance as it is but creates the key if there
    // was none.
    prefs.set_int(pb_game::keys::coins, para_miktar);
}

void paratopscript::register_type(pb::Registry& registry) {
    registry.add<paratopscript>("paratopscript").field("skor_text", &paratopscript::skor_text);
}

void parasatinalma::on_start() {
    para_miktar = world().prefs().get_int(pb_game::keys::coins);
    show_balance();
}

void parasatinalma::show_balance() {
    if (skor_text) skor_text->text = std::to_string(para_miktar);
}

void parasatinalma::add(std::int32_t coins) {
    // The label shows the balance change_coins returns, not a sum made from the older para_miktar,
    // which may be out of date if coins changed elsewhere since the start.
    para_miktar = pb_game::change_coins(world().prefs(), coins);
    show_balance();
}

void parasatinalma::yüz_dolar() { add(100); }
void parasatinalma::ikiyüzelli_dolar() { add(250); }
void parasatinalma::besyüz_dolar() { add(500); }

void parasatinalma::register_type(pb::Registry& registry) {
    registry.add<parasatinalma>("parasatinalma")
        .field("skor_text", &parasatinalma::skor_text)
        .action("yüz_dolar", &parasatinalma::yüz_dolar)
        .action("ikiyüzelli_dolar", &parasatinalma::ikiyüzelli_dolar)
        .action("besyüz_dolar", &parasatinalma::besyüz_dolar);
}
