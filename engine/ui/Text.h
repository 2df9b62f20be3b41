#pragma once
// Text: a string drawn in the object's rectangle, optionally localized.
//
// With a localization key set, the text shows the current language's string for that key
// (Localization.h) and follows every language change, also while the object is inactive
// once it has been active. Writing `text` by code while a key is set lasts only until the
// next language change.

#include <string>

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/UiTypes.h"

namespace jb {

class Localization;

class Text : public Component {
public:
    std::string text;
    /// Font size in layout units (scaled with the canvas).
    int fontSize = 14;
    Color color{0.2f, 0.2f, 0.2f, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;

    const std::string& localizationKey() const { return localizationKey_; }
    /// Sets the key (empty: no localization) and shows its string at once.
    void setLocalizationKey(std::string key);
    /// Re-reads the string for the key in the current language; nothing without a key.
    void refreshLocalization();

    void onCreate() override;
    void onDestroy() override;

    static void describe(TypeBuilder<Text>& t) {
        t.name("Text")
            .field("text", &Text::text)
            .field("fontSize", &Text::fontSize)
            .field("color", &Text::color)
            .enumField("alignment", &Text::alignment,
                       {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                        "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"})
            .field("localizationKey", &Text::localizationKey_);
    }

private:
    /// The language-change subscription; a copied Text subscribes on its own.
    struct Subscription {
        Localization* service = nullptr;
        int id = 0;
        Subscription() = default;
        Subscription(const Subscription&) {}
        Subscription& operator=(const Subscription&) = default;
    };

    Localization* localization() const;

    std::string localizationKey_;
    Subscription subscription_;
    bool warnedNoService_ = false;
};

}  // namespace jb
