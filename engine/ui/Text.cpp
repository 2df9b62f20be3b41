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
    text = loc->get(localizationKey_);
}

}  // namespace jb
