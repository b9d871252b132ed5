// The settings panel `ayarlar`: the buttons of the panel change the player's settings through
// platform/settings.h, and the labels show what is in effect. Volumes go in steps of `adim`
// percent; the on and off words and the word shown while a key is awaited are scene texts.
// While the panel is open the button named by `kilitli_bt` (the resume button of a paused level,
// which shares the Escape key with the panel's close button) takes no presses.
#pragma once

#include <string>

#include "platform/registry.h"
#include "platform/settings.h"

class ayarlar : public pb::Behaviour {
public:
    pb::GameObject* panel = nullptr;
    pb::GameObject* kilitli_bt = nullptr;
    pb::Text* ana_ses = nullptr;
    pb::Text* efekt_ses = nullptr;
    pb::Text* muzik = nullptr;
    pb::Text* tam_ekran = nullptr;
    pb::Text* dil = nullptr;
    pb::Text* tus_sol = nullptr;
    pb::Text* tus_sag = nullptr;
    pb::Text* tus_zipla = nullptr;
    pb::Text* tus_sut = nullptr;
    pb::Text* tus_durdur = nullptr;
    pb::Text* tus_yukari = nullptr;
    pb::Text* tus_asagi = nullptr;
    pb::Text* hayalet = nullptr;      // the best run's ghost beside the player
    pb::Text* destek_modu = nullptr;  // the assist: slower, hits at half cost
    std::string acik_yazi = "Açık";
    std::string kapali_yazi = "Kapalı";
    std::string bekle_yazi = "Bir tuşa bas";
    int adim = 10;

    void on_update() override;

    void ac();
    void kapat();
    void ana_ses_arti();
    void ana_ses_eksi();
    void efekt_arti();
    void efekt_eksi();
    void muzik_degistir();
    void tam_ekran_degistir();
    void dil_degistir();
    void sol_tusu();
    void sag_tusu();
    void zipla_tusu();
    void sut_tusu();
    void durdur_tusu();
    void yukari_tusu();
    void asagi_tusu();
    void varsayilan();
    void hayalet_degistir();
    void destek_degistir();

    static void register_type(pb::Registry& registry);

private:
    void volume(int pb::SettingsValues::*field, int step);
    void toggle(bool pb::SettingsValues::*field);
    void show_labels();
    bool locked_ = false;
};
