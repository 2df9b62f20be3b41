/*
 * Logs the view before advancing it, so the first click logs 0.
 */
#include "game/camera/CamScript.h"

#include <string>

#include "engine/base/Log.h"

namespace jb::game {

void CamScript::BtnClick() {
    log::info("cam click " + std::to_string(CamCount));
    CamCount = CamCount >= kViews ? 1 : CamCount + 1;
}

}  // namespace jb::game
