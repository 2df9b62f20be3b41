/*
 * Makes the promotion handler loadable and stores the run's promotion settings in an engine
 * extension, which a repeated installPromo overwrites in place.
 */
#include "game/promo/Register.h"

#include "engine/base/Url.h"
#include "engine/scene/TypeInfo.h"
#include "engine/services/Settings.h"
#include "game/promo/SelfCrossPromotionHandler.h"

namespace jb::game {

void registerPromoComponents() {
    registerComponent<SelfCrossPromotionHandler>();
}

std::string fileUrl(const std::string& absolutePath) {
    return "file://" + percentEncode(absolutePath, "/");
}

void installPromo(Engine& engine, const Settings& settings, const std::string& contentDir,
                  std::uint32_t seed) {
    auto* config = engine.extension<SelfCrossPromoConfig>();
    if (config == nullptr) config = &engine.emplaceExtension<SelfCrossPromoConfig>();
    config->defaultConfigFileUrl =
        settings.getString(kPromoConfigUrlKey, fileUrl(contentDir + "/" + kBundledPromoCatalogue));
    config->seed = seed;
}

}  // namespace jb::game
