/*
 * Prepares the engine for the promotion handlers by registering their component and storing the
 * descriptor address and seed. installPromo has to run before the first handler starts, because
 * the seed is read once, when the run state is created.
 */
#include "game/promo/Register.h"

#include <cctype>

#include "engine/scene/TypeInfo.h"
#include "engine/services/Settings.h"
#include "game/promo/SelfCrossPromotionHandler.h"

namespace jb::game {

void registerPromoComponents() {
    registerComponent<SelfCrossPromotionHandler>();
}

std::string fileUrl(const std::string& absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (char ch : absolutePath) {
        // isalnum is undefined for a negative char, so bytes above 127 need this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '~' || c == '-') {
            out += ch;
        } else {
            out += '%';
            // High four bits, then low four: a space, 0x20, becomes %20.
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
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
