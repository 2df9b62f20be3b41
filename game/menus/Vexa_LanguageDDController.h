#pragma once
// Vexa_LanguageDDController: the settings panel's language drop-down (the six languages in the
// settings' order). When it first starts it shows the saved language, which applies it; a
// choice saves and applies at once. It follows a language chosen any other way (the language
// buttons), so the drop-down never names another language than the one in use.

#include <cstdint>

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Dropdown.h"

namespace jb::game {

class Vexa_LanguageDDController : public Behaviour {
public:
    /// Languages the drop-down offers: indices 0..5.
    static constexpr int kDropDownLanguages = 6;

    Ref<Dropdown> dropDown;
    /// The saved language index read at start.
    std::int32_t selectLanage = 0;

    void onStart() override;
    void onDestroy() override;
    /// Saves and applies the language selected in change (indices 0..5; others do nothing).
    void setlangauge(Ref<GameObject> change);

    static void describe(TypeBuilder<Vexa_LanguageDDController>& t) {
        t.name("Vexa_LanguageDDController")
            .field("dropDown", &Vexa_LanguageDDController::dropDown)
            .op("setlangauge", &Vexa_LanguageDDController::setlangauge);
    }

private:
    void choose(int index);
    void followLanguage();

    int listenerId_ = 0;
    int languageListenerId_ = 0;
};

}  // namespace jb::game
