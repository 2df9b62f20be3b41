/*
 * Keeps a language drop-down, the saved language index and the localization service in step. A
 * pick in the drop-down reaches choose, which saves and applies it; a language change from
 * elsewhere reaches followLanguage, which only moves the shown entry. Both paths are listeners
 * added in onStart and removed in onDestroy.
 */
#include "game/menus/Vexa_LanguageDDController.h"

#include "engine/ui/Localization.h"
#include "game/core/AppState.h"
#include "game/core/PrefKeys.h"
#include "game/menus/Vexa_Setting.h"

namespace jb::game {

void Vexa_LanguageDDController::onStart() {
    Dropdown* dd = dropDown.get();
    // Subscribed before setValue below, so that the change it reports reaches choose.
    if (dd != nullptr) listenerId_ = dd->valueChanged.add([this](int index) { choose(index); });
    selectLanage =
        appState(engine()).gameData.store().getInt(prefkeys::kLanguage, prefkeys::kLanguageDefault);
    if (dd != nullptr && selectLanage >= 0 &&
        selectLanage < static_cast<int>(dd->options().size())) {
        dd->setValue(selectLanage);
    } else {
        // A language the drop-down does not offer (the sixth, chosen with its button) would
        // otherwise be saved but never applied after a restart.
        applyLanguage(engine(), selectLanage);
    }
    if (Localization* loc = engine().extension<Localization>())
        languageListenerId_ = loc->addListener([this] { followLanguage(); });
}

void Vexa_LanguageDDController::onDestroy() {
    // Both callbacks capture this, so neither may outlive the controller; an id of 0 means none
    // was added.
    if (Dropdown* dd = dropDown.get(); dd && listenerId_ != 0) dd->valueChanged.remove(listenerId_);
    if (Localization* loc = engine().extension<Localization>(); loc && languageListenerId_ != 0)
        loc->removeListener(languageListenerId_);
}

void Vexa_LanguageDDController::followLanguage() {
    Dropdown* dd = dropDown.get();
    const Localization* loc = engine().extension<Localization>();
    if (dd == nullptr || loc == nullptr) return;
    // Matching is by name, and the entry is set without notifying, or choose would save and apply
    // the language once more.
    for (int i = 0; i < kLanguageCount && i < static_cast<int>(dd->options().size()); ++i)
        if (kLanguageNames[i] == loc->language()) dd->setValueWithoutNotify(i);
}

void Vexa_LanguageDDController::setlangauge(Ref<GameObject> change) {
    if (GameObject* o = change.get())
        if (Dropdown* dd = o->getComponent<Dropdown>()) choose(dd->value());
}

void Vexa_LanguageDDController::choose(int index) {
    if (index < 0 || index >= kDropDownLanguages) return;
    appState(engine()).gameData.store().setInt(prefkeys::kLanguage, index);
    applyLanguage(engine(), index);
}

}  // namespace jb::game
