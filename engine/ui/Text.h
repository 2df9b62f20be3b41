#pragma once
// Text: a string drawn in the object's rectangle, optionally localized.
//
// With a localization key set, the text shows the current language's string for that key
// (Localization.h) and follows every language change, also while the object is inactive
// once it has been active. Writing `text` by code while a key is set lasts only until the
// next language change.
//
// A localized string may hold numbered places "{0}", "{1}", ... that setFormatArgs fills (a
// count, a level number); the arguments stay and are filled into the string of every later
// language. A place without an argument stays as written.

#include <string>
#include <string_view>
#include <vector>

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
    /// Drawn around every glyph (about a twelfth of the font size wide) so that the text stays
    /// readable on any background; alpha 0 (the default) draws none.
    Color outlineColor{0, 0, 0, 0};

    const std::string& localizationKey() const { return localizationKey_; }
    /// Sets the key (empty: no localization) and shows its string at once.
    void setLocalizationKey(std::string key);
    /// Re-reads the string for the key in the current language; nothing without a key.
    void refreshLocalization();
    /// Sets the values of the string's numbered places and shows the result at once.
    void setFormatArgs(std::vector<std::string> args);
    const std::vector<std::string>& formatArgs() const { return formatArgs_; }
    /// pattern with each "{i}" replaced by args[i] (places without an argument kept).
    static std::string format(std::string_view pattern, const std::vector<std::string>& args);

    void onCreate() override;
    void onDestroy() override;

    static void describe(TypeBuilder<Text>& t) {
        t.name("Text")
            .field("text", &Text::text)
            .field("fontSize", &Text::fontSize)
            .field("color", &Text::color)
            .field("outlineColor", &Text::outlineColor)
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
    std::vector<std::string> formatArgs_;
    Subscription subscription_;
    bool warnedNoService_ = false;
};

}  // namespace jb
