/*
 * Fills a text from the localization service and fills it again on each change the service
 * reports. The key, the arguments and the service's listener all lead to refreshLocalization,
 * which fetches the pattern anew and formats it into text.
 */
#include "engine/ui/Text.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Localization.h"

namespace jb {

Localization* Text::localization() const {
    Engine* e = gameObject().engine();
    return e != nullptr ? e->extension<Localization>() : nullptr;
}

void Text::onCreate() {
    if (Localization* loc = localization()) {
        // The listener holds a Ref instead of this, so a call after the Text is gone does nothing.
        Ref<Text> self(this);
        subscription_.service = loc;
        subscription_.id = loc->addListener([self] {
            if (Text* t = self.get()) t->refreshLocalization();
        });
    }
    refreshLocalization();
}

void Text::onDestroy() {
    // Only unsubscribe from the service that is still installed: a replaced one is gone.
    if (subscription_.service != nullptr && subscription_.service == localization())
        subscription_.service->removeListener(subscription_.id);
    subscription_.service = nullptr;
    subscription_.id = 0;
}

void Text::setLocalizationKey(std::string key) {
    localizationKey_ = std::move(key);
    refreshLocalization();
}

void Text::refreshLocalization() {
    // Clearing the key therefore leaves the last string showing.
    if (localizationKey_.empty()) return;
    Localization* loc = localization();
    if (loc == nullptr) {
        if (!warnedNoService_) {
            warnedNoService_ = true;
            log::warning("Text " + gameObject().path() + ": no localization service for key \"" +
                         localizationKey_ + "\"; the text stays as set");
        }
        return;
    }
    text = format(loc->get(localizationKey_), formatArgs_);
}

void Text::setFormatArgs(std::vector<std::string> args) {
    formatArgs_ = std::move(args);
    refreshLocalization();
}

std::string Text::format(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '{') {
            const std::size_t close = pattern.find('}', i + 1);
            // Accepts one to three characters between the braces, so index stays at most 999. "{}"
            // and "{1000}" are copied as written.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                std::size_t index = 0;
                bool digits = true;
                for (std::size_t k = i + 1; k < close; ++k) {
                    if (pattern[k] < '0' || pattern[k] > '9')
                        digits = false;
                    else
                        index = index * 10 + static_cast<std::size_t>(pattern[k] - '0');
                }
                if (digits && index < args.size()) {
                    // The argument is not scanned again, so braces inside it stay literal.
                    out += args[index];
                    i = close + 1;
                    continue;
                }
            }
        }
        // Copies one character, not the whole failed place, so "{x{0}" with argument 5 still gives
        // "{x5".
        out += pattern[i++];
    }
    return out;
}

}  // namespace jb
