#pragma once
// Pointer, touch and key state for the current frame. The platform (or a test) queues events
// between frames; the world applies them at the start of each tick, so "went down this frame"
// holds for exactly one frame. Screen positions are pixels with the origin at the bottom left.
#include <string>
#include <vector>

#include "engine/math.h"

namespace Kestrel::Engine {

enum class KeyCode { None, Escape, Space, Return, Backspace, Left, Right, Up, Down, F1, F2, F12, S, P, R, D, Plus, Minus };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    TouchPhase phase = TouchPhase::Began;
};

class Screen {
public:
    static inline int width = 720;
    static inline int height = 1280;
    static inline float dpi = 160;
};

class Input {
public:
    static Vector3 mousePosition() { return {mouse_.x, mouse_.y, 0}; }
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static int touchCount() { return static_cast<int>(touches_.size()); }
    static Touch GetTouch(int index);
    static bool mousePresent() { return true; }
    // Wheel movement this frame: y > 0 away from the player (scroll up / zoom in).
    static Vector2 mouseScrollDelta() { return scroll_; }
    // Text typed this frame (UTF-8).
    static const std::string& inputString() { return typed_; }

    // ---- event queue (platform and tests) ----
    static void QueueMouseMove(Vector2 screen);
    static void QueueMouseButton(int button, bool down, Vector2 screen);
    static void QueueKey(KeyCode key, bool down);
    static void QueueText(const std::string& utf8);
    static void QueueTouch(int fingerId, TouchPhase phase, Vector2 screen);
    static void QueueScroll(Vector2 delta);

    static void Reset();
    static void BeginFrame();

private:
    struct Event {
        enum Kind { Move, Button, Key, Text, TouchEv, Scroll } kind;
        int code = 0;
        bool down = false;
        Vector2 pos;
        std::string text;
        TouchPhase phase = TouchPhase::Began;
    };
    static constexpr int kButtons = 3;
    static constexpr int kKeys = 18;
    static inline Vector2 mouse_;
    static inline Vector2 scroll_;
    static inline bool held_[kButtons] = {};
    static inline bool down_[kButtons] = {};
    static inline bool up_[kButtons] = {};
    static inline bool keyHeld_[kKeys] = {};
    static inline bool keyDown_[kKeys] = {};
    static inline std::string typed_;
    static inline std::vector<Touch> touches_;
    static inline std::vector<Event> queue_;
};

}  // namespace Kestrel::Engine
