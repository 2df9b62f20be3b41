#pragma once
// Vexa_Setting: the settings panel's quality toggles and language buttons. The saved quality
// is applied once when it first starts; the buttons save and apply a choice at once (the
// quality through the device, the language through the localization service, by name).
//
// SCENE CONTRACT
// - `graphicCheckBox`: the low, medium and high toggles, in that order (their one-on-at-a-time
//   behaviour is a ToggleGroup in the scene). Each toggle's click binds LowQuailty,
//   MediumQuailty or HighQuailty; each language button binds setlangauge with its index.

#include <string_view>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Toggle.h"
#include "game/menus/Vexa_SoundManager.h"

namespace jb::game {

/// The interface languages by index, as passed to the localization service.
inline constexpr std::string_view kLanguageNames[] = {"English", "Chinese", "Japanese",
                                                      "Korean",  "Spanish", "French"};
inline constexpr int kLanguageCount = 6;

class Vexa_Setting : public Behaviour {
public:
    std::vector<Ref<Toggle>> graphicCheckBox;
    Ref<Vexa_SoundManager> soundmanager;

    void onStart() override;

    void LowQuailty();
    void MediumQuailty();
    void HighQuailty();
    /// Saves and applies language lang (0 English .. 5 French); other indices do nothing.
    void setlangauge(int lang);

    static void describe(TypeBuilder<Vexa_Setting>& t) {
        t.name("Vexa_Setting")
            .field("graphicCheckBox", &Vexa_Setting::graphicCheckBox)
            .field("soundmanager", &Vexa_Setting::soundmanager)
            .op("LowQuailty", &Vexa_Setting::LowQuailty)
            .op("MediumQuailty", &Vexa_Setting::MediumQuailty)
            .op("HighQuailty", &Vexa_Setting::HighQuailty)
            .op("setlangauge", &Vexa_Setting::setlangauge);
    }

private:
    void applyQuality(int level);
};

/// Switches the localization service of engine to language index lang (0..5).
void applyLanguage(Engine& engine, int lang);

}  // namespace jb::game
