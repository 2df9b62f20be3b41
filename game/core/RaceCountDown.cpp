/*
 * Plays a countdown as a coroutine that onStart launches, after onEnable has run the onBegin
 * calls; begun_ keeps a later re-enable from running them again.
 */
#include "game/core/RaceCountDown.h"
#include "game/core/SetActive.h"

#include "engine/base/Log.h"

namespace jb::game {

void RaceCountDown::onEnable() {
    if (begun_) return;
    begun_ = true;
    const std::vector<Binding> calls = onBegin;  // a call may free this countdown
    callAll(calls);
}

void RaceCountDown::onStart() {
    startRoutine(sequence());
}

void RaceCountDown::onFrame() {
    // logged_ starts without a value, so the first frame logs even an empty countdown.
    if (logged_ == countdown) return;
    logged_ = countdown;
    log::info("Counter is====" + countdown);
}

Routine RaceCountDown::sequence() {
    setActive(text3, true);
    co_await wait(1.0f);
    setActive(text3, false);
    setActive(text2, true);
    co_await wait(1.0f);
    setActive(text2, false);
    setActive(text1, true);
    co_await wait(1.0f);
    setActive(text1, false);
    setActive(Go, true);
    {
        const std::vector<Binding> calls = onGo;
        callAll(calls);
    }
    co_await wait(1.0f);
    setActive(Go, false);
}

}  // namespace jb::game
