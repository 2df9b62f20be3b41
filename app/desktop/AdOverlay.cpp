/*
 * Draws the simulated ads over the game: banners first, then the full-screen ad, if one is
 * showing, with its title, countdown and close button. Everything goes to ImGui's foreground draw
 * list, and the button is tested against the mouse by hand, so the overlay must be drawn inside an
 * ImGui frame. The state of the ads belongs to SimulatedAds; this code reads it anew on each call
 * and changes it only by closing the current ad on a click.
 */
#include "app/desktop/AdOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/services/SimulatedAds.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Text.h"

namespace jb::desktop {

namespace {

// alpha runs from 0 to 1 and is cut to a whole number: 0.92 gives 234. A value outside the four
// networks gets black with the same alpha.
ImU32 networkColor(AdNetworkId id, float alpha = 1) {
    const int a = static_cast<int>(alpha * 255);
    switch (id) {
        case AdNetworkId::Chartboost:
            return IM_COL32(46, 125, 50, a);
        case AdNetworkId::AdMob:
            return IM_COL32(21, 101, 192, a);
        case AdNetworkId::UnityAds:
            return IM_COL32(55, 71, 79, a);
        case AdNetworkId::AppLovin:
            return IM_COL32(123, 31, 162, a);
    }
    return IM_COL32(0, 0, 0, a);
}

void centered(ImDrawList* list, ImFont* font, float size, ImVec2 center, ImU32 color,
              const std::string& text) {
    // The huge maximum width and a wrap width of 0 keep the text from being cut short or wrapped
    // while it is measured.
    const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, text.c_str());
    list->AddText(font, size, ImVec2(center.x - extent.x / 2, center.y - extent.y / 2), color,
                  text.c_str());
}

// The overlay's words in the current language (English when there is no service).
std::string say(const Localization* loc, const char* key, const char* english,
                const std::vector<std::string>& args = {}) {
    // The English text is also used when the service has no entry for key. Either pattern may hold
    // {0}, which is filled from args.
    const std::string pattern = loc != nullptr && loc->has(key) ? loc->get(key) : english;
    return Text::format(pattern, args);
}

std::string kindText(const Localization* loc, AdKind kind) {
    return kind == AdKind::Rewarded ? say(loc, "AdRewarded", "Rewarded video")
                                    : say(loc, "AdInterstitial", "Interstitial");
}

// Where a banner sits (AdMobPosition numbering), in display points.
ImVec2 bannerOrigin(int position, ImVec2 display, ImVec2 size) {
    // cx and cy are half the free space, right and bottom all of it: a 320 wide banner on a 1280
    // wide display gets cx 480 and right 960.
    const float cx = (display.x - size.x) / 2, cy = (display.y - size.y) / 2;
    const float right = display.x - size.x, bottom = display.y - size.y;
    switch (position) {
        case 1:
            return {cx, 0};  // Top
        case 2:
            return {0, 0};  // TopLeft
        case 3:
            return {right, 0};  // TopRight
        case 4:
            return {0, bottom};  // BottomLeft
        case 5:
            return {right, bottom};  // BottomRight
        case 6:
            return {cx, cy};  // Center
        default:
            return {cx, bottom};  // Bottom
    }
}

// Banner sizes in points (AdMobSize numbering); a smart banner spans the width.
ImVec2 bannerSize(int size, ImVec2 display) {
    switch (size) {
        case 1:
            return {display.x, 50};
        case 2:
            return {300, 250};
        case 3:
            return {468, 60};
        case 4:
            return {728, 90};
        default:
            return {320, 50};
    }
}

}  // namespace

bool adCoversGame(Engine& engine) {
    // Only a full-screen ad counts; banners alone give false.
    const SimulatedAds* sim = SimulatedAds::find(engine);
    return sim != nullptr && sim->current().has_value();
}

void drawAdOverlay(Engine& engine, ImFont* font) {
    SimulatedAds* sim = SimulatedAds::find(engine);
    if (sim == nullptr || font == nullptr) return;
    const Localization* loc = engine.extension<Localization>();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Sizes below are written for 1280x720. At 1920x1080 unit is 1.5; at 320x240 the smaller ratio
    // is 0.25 and is raised to 0.5.
    const float unit = std::max(0.5f, std::min(display.x / 1280.0f, display.y / 720.0f));

    for (const ShownBanner& b : sim->banners()) {
        ImVec2 size = bannerSize(b.size, display);
        // Size 1 already spans the display and must not be scaled again in width. The others are
        // scaled and then capped at the display width: 728 at a unit of 1.5 asks for 1092 points.
        size.x = std::min(display.x, b.size == 1 ? size.x : size.x * unit);
        size.y *= unit;
        const ImVec2 o = bannerOrigin(b.position, display, size);
        list->AddRectFilled(o, ImVec2(o.x + size.x, o.y + size.y), networkColor(b.network, 0.92f));
        list->AddRect(o, ImVec2(o.x + size.x, o.y + size.y), IM_COL32(255, 255, 255, 160));
        centered(list, font, 18 * unit, ImVec2(o.x + size.x / 2, o.y + size.y / 2),
                 IM_COL32(255, 255, 255, 255),
                 say(loc, "AdBanner", "test ad  ·  {0} banner",
                     {std::string(adNetworkDisplayName(b.network))}));
    }

    const auto ad = sim->current();
    if (!ad) return;
    list->AddRectFilled(ImVec2(0, 0), display, networkColor(ad->network));
    const ImVec2 mid(display.x / 2, display.y / 2);
    centered(list, font, 72 * unit, ImVec2(mid.x, mid.y - 90 * unit), IM_COL32(255, 255, 255, 255),
             adNetworkDisplayName(ad->network));
    centered(list, font, 34 * unit, ImVec2(mid.x, mid.y - 10 * unit), IM_COL32(255, 255, 255, 220),
             kindText(loc, ad->kind));

    // The "test ad" tag, top left.
    const ImVec2 tag(24 * unit, 20 * unit);
    const ImVec2 tagSize(150 * unit, 44 * unit);
    list->AddRectFilled(tag, ImVec2(tag.x + tagSize.x, tag.y + tagSize.y),
                        IM_COL32(255, 193, 7, 255), 6 * unit);
    centered(list, font, 26 * unit, ImVec2(tag.x + tagSize.x / 2, tag.y + tagSize.y / 2),
             IM_COL32(0, 0, 0, 255), say(loc, "AdTestTag", "test ad"));

    // Countdown under the title.
    std::string line;
    if (sim->mode() == AdMode::Scripted) {
        line = say(loc, "AdWaitingScript", "waiting for the script");
    } else {
        // Rounded up, so the last part of a second shows as 1 and 0 appears only when no time is
        // left.
        const std::string left =
            std::to_string(static_cast<int>(std::ceil(sim->remainingSeconds())));
        line = ad->kind == AdKind::Rewarded ? say(loc, "AdRewardIn", "Reward in {0} s", {left})
                                            : say(loc, "AdEndsIn", "Ad ends in {0} s", {left});
    }
    centered(list, font, 30 * unit, ImVec2(mid.x, mid.y + 70 * unit), IM_COL32(255, 255, 255, 200),
             line);

    // Close or skip, top right, once the network allows it.
    const ImVec2 size(170 * unit, 56 * unit);
    const ImVec2 at(display.x - size.x - 24 * unit, 20 * unit);
    const ImVec2 end(at.x + size.x, at.y + size.y);
    // Only picks the wording: a rewarded ad with time left is skipped, not closed.
    const bool early = ad->kind == AdKind::Rewarded && sim->remainingSeconds() > 0;
    if (sim->canClose()) {
        const ImVec2 m = ImGui::GetIO().MousePos;
        // Shapes in a draw list are not widgets and take no clicks, so the mouse is compared with
        // the button's rectangle, edges included.
        const bool hover = m.x >= at.x && m.x <= end.x && m.y >= at.y && m.y <= end.y;
        list->AddRectFilled(
            at, end, hover ? IM_COL32(255, 255, 255, 255) : IM_COL32(236, 239, 241, 255), 8 * unit);
        centered(list, font, 28 * unit, ImVec2(at.x + size.x / 2, at.y + size.y / 2),
                 IM_COL32(33, 33, 33, 255),
                 early ? say(loc, "AdSkip", "Skip  >>") : say(loc, "AdClose", "Close  X"));
        if (hover && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) sim->closeCurrent();
    } else {
        // Counts down to the moment closing is allowed: a closeAfter of 5 with 3.4 s elapsed
        // leaves 1.6, shown as 2. The lower limit of 1 on the next line keeps the label from
        // showing 0 or less while canClose is still false.
        const int wait = static_cast<int>(std::ceil(sim->closeAfter() - ad->elapsed));
        const std::string n = std::to_string(std::max(1, wait));
        line = early ? say(loc, "AdSkipIn", "Skip in {0}", {n})
                     : say(loc, "AdCloseIn", "Close in {0}", {n});
        list->AddRect(at, end, IM_COL32(255, 255, 255, 120), 8 * unit);
        centered(list, font, 24 * unit, ImVec2(at.x + size.x / 2, at.y + size.y / 2),
                 IM_COL32(255, 255, 255, 150), line);
    }
}

}  // namespace jb::desktop
