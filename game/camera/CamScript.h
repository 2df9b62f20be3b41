#pragma once
// CamScript: a camera-view button counter. BtnClick logs the current view number and advances
// it through 1, 2, 3, 4, 1, ...

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb::game {

class CamScript : public Behaviour {
public:
    static constexpr std::int32_t kViews = 4;

    /// Selected view number: 0 at start, then 1 to 4.
    std::int32_t CamCount = 0;

    void onStart() override { CamCount = 0; }
    /// Logs "cam click " + CamCount, then moves to the next view.
    void BtnClick();

    static void describe(TypeBuilder<CamScript>& t) {
        t.name("CamScript").op("BtnClick", &CamScript::BtnClick);
    }
};

}  // namespace jb::game
