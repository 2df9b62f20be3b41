/*
 * Writes each choice to the saved game data and passes it to the running service in the same call,
 * so no separate save step follows. Start-up goes the other way, reading the saved level back into
 * the toggles and the device. Both directions skip a service that the engine does not have.
 */
#include "game/menus/Vexa_Setting.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/services/Device.h"
#include "engine/ui/Localization.h"
#include "game/core/AppState.h"
#include "game/core/PrefKeys.h"

namespace jb::game {

void applyLanguage(Engine& engine, int lang) {
    if (lang < 0 || lang >= kLanguageCount) return;
    if (Localization* loc = engine.extension<Localization>())
        loc->setLanguage(kLanguageNames[lang]);
}

void Vexa_Setting::onStart() {
    soundmanager = engine().findObjectOfType<Vexa_SoundManager>(true);
    const int level = appState(engine()).gameData.GetGraphicLevel();
    log::info(std::to_string(level));
    if (level < 0 || level > 2) return;
    // Level 1 sets the toggles to off, on, off. A shorter list sets fewer toggles, and entries
    // past the third are ignored.
    for (std::size_t k = 0; k < graphicCheckBox.size() && k < 3; ++k)
        if (Toggle* t = graphicCheckBox[k].get()) t->setIsOn(static_cast<int>(k) == level);
    applyQuality(level);
}

void Vexa_Setting::applyQuality(int level) {
    if (Device* d = engine().extension<Device>()) d->setQualityLevel(level);
}

void Vexa_Setting::LowQuailty() {
    appState(engine()).gameData.SetGraphicLevel(0);
    applyQuality(0);
    log::info("L");
    clickSound(soundmanager.get());
}

void Vexa_Setting::MediumQuailty() {
    log::info("M");
    appState(engine()).gameData.SetGraphicLevel(1);
    applyQuality(1);
    clickSound(soundmanager.get());
}

void Vexa_Setting::HighQuailty() {
    appState(engine()).gameData.SetGraphicLevel(2);
    applyQuality(2);
    log::info("H");
    clickSound(soundmanager.get());
}

void Vexa_Setting::setlangauge(int lang) {
    // Tested here as well as in applyLanguage, so a bad index is neither stored nor answered with
    // a click.
    if (lang < 0 || lang >= kLanguageCount) return;
    appState(engine()).gameData.store().setInt(prefkeys::kLanguage, lang);
    applyLanguage(engine(), lang);
    clickSound(soundmanager.get());
}

}  // namespace jb::game
