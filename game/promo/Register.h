#pragma once
// The cross-promotion behaviour's component type and the build's promotion settings.

#include <cstdint>
#include <string>

namespace jb {
class Engine;
class Settings;
}  // namespace jb

namespace jb::game {

/// The setting naming the descriptor address of handlers whose configFileUrl is empty.
inline constexpr const char* kPromoConfigUrlKey = "promo.config_url";
/// The bundled catalogue, relative to the content folder.
inline constexpr const char* kBundledPromoCatalogue = "promo/catalogue.json";

/// Makes SelfCrossPromotionHandler loadable from scene files (idempotent).
void registerPromoComponents();
/// Sets the run's promotion settings: promo.config_url, or the bundled catalogue's file
/// address under contentDir; seed starts the handlers' own random source (the app's choice
/// never draws from the simulation's).
void installPromo(Engine& engine, const Settings& settings, const std::string& contentDir,
                  std::uint32_t seed);
/// A file:// address for an absolute path (bytes outside [A-Za-z0-9/._~-] percent-encoded).
std::string fileUrl(const std::string& absolutePath);

}  // namespace jb::game
