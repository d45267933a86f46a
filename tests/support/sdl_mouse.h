#pragma once
// Mouse input for drawing tests, pushed through SDL's event queue as the window system delivers
// it, so that it goes the whole way through the platform, the board input and the buttons.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/math.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"

namespace Kestrel::Testing {

// A mouse event at a point of the screen (bottom-left origin) of a window `windowHeight` high;
// the event carries window coordinates (top-left origin). Motion reports the left button held.
inline void PushMouse(Uint32 type, Engine::Vector2 screen, int windowHeight) {
    SDL_Event e{};
    e.type = type;
    const int x = int(std::lround(screen.x)), y = windowHeight - 1 - int(std::lround(screen.y));
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
    }
    SDL_PushEvent(&e);
}

// A click at the centre of the element at `path` under the page system's panels (`uiRoot` is the
// page system's transform), with `frames(2)` run after the press and after the release.
template <class Frames>
void ClickElement(Engine::Transform& uiRoot, const std::string& path, int windowHeight, Frames frames) {
    Engine::Transform* t = uiRoot.Find("Panels/" + path);
    ASSERT_NE(t, nullptr) << path;
    const Engine::Vector2 at = static_cast<Engine::RectTransform*>(t)->ScreenCenter();
    PushMouse(SDL_MOUSEMOTION, at, windowHeight);
    PushMouse(SDL_MOUSEBUTTONDOWN, at, windowHeight);
    frames(2);
    PushMouse(SDL_MOUSEBUTTONUP, at, windowHeight);
    frames(2);
}

}  // namespace Kestrel::Testing
