#pragma once
// Draws the simulated ad networks' ads over the game: a full-screen ad with the network's name,
// a "test ad" label, its countdown and, after a few seconds, a close or skip button; banners as
// strips at their positions. Internal to the desktop app.

struct ImFont;

namespace jb {
class Engine;
}

namespace jb::desktop {

/// True while a full-screen ad covers the game: the game gets no pointer or key input then.
bool adCoversGame(Engine& engine);

/// Draws the overlay into ImGui's foreground list and handles its button (call between
/// ImGui::NewFrame and ImGui::Render).
void drawAdOverlay(Engine& engine, ImFont* font);

}  // namespace jb::desktop
