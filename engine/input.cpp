/*
 * Gathers input events in a queue and applies them in one step to static state. The Queue methods
 * only append; BeginFrame clears what lasts a single frame, ages the touches, replays the queue in
 * order and empties it. The Get methods read the result, so an event stays unseen until the next
 * BeginFrame.
 */
#include "engine/input.h"

#include <algorithm>

namespace Kestrel::Engine {

namespace {
// Guards the three-element button arrays: other numbers read as not pressed.
bool ValidButton(int b) { return b >= 0 && b < 3; }
}  // namespace

bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && down_[button]; }
bool Input::GetMouseButton(int button) { return ValidButton(button) && held_[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && up_[button]; }
// The remainder keeps the index inside the array. kKeys must cover the whole enumeration: with 18
// slots, a key of value 18 would share slot 0 with None.
bool Input::GetKeyDown(KeyCode key) { return keyDown_[static_cast<int>(key) % kKeys]; }
bool Input::GetKey(KeyCode key) { return keyHeld_[static_cast<int>(key) % kKeys]; }

Touch Input::GetTouch(int index) {
    // A bad index yields a default Touch, whose finger 0 and phase Began look like a real one, so
    // check touchCount first.
    if (index < 0 || index >= touchCount()) return {};
    return touches_[static_cast<size_t>(index)];
}

void Input::QueueMouseMove(Vector2 screen) { queue_.push_back({Event::Move, 0, false, screen, {}, TouchPhase::Began}); }
void Input::QueueMouseButton(int button, bool down, Vector2 screen) {
    queue_.push_back({Event::Button, button, down, screen, {}, TouchPhase::Began});
}
void Input::QueueKey(KeyCode key, bool down) {
    queue_.push_back({Event::Key, static_cast<int>(key), down, {}, {}, TouchPhase::Began});
}
void Input::QueueText(const std::string& utf8) { queue_.push_back({Event::Text, 0, false, {}, utf8, TouchPhase::Began}); }
void Input::QueueTouch(int fingerId, TouchPhase phase, Vector2 screen) {
    queue_.push_back({Event::TouchEv, fingerId, false, screen, {}, phase});
}

// The position field carries the wheel movement for this kind of event.
void Input::QueueScroll(Vector2 delta) { queue_.push_back({Event::Scroll, 0, false, delta, {}, TouchPhase::Began}); }

void Input::Reset() {
    mouse_ = {};
    scroll_ = {};
    std::fill(std::begin(held_), std::end(held_), false);
    std::fill(std::begin(down_), std::end(down_), false);
    std::fill(std::begin(up_), std::end(up_), false);
    std::fill(std::begin(keyHeld_), std::end(keyHeld_), false);
    std::fill(std::begin(keyDown_), std::end(keyDown_), false);
    typed_.clear();
    touches_.clear();
    queue_.clear();
}

void Input::BeginFrame() {
    // held_ and keyHeld_ are left alone, as they last until a release arrives.
    std::fill(std::begin(down_), std::end(down_), false);
    std::fill(std::begin(up_), std::end(up_), false);
    std::fill(std::begin(keyDown_), std::end(keyDown_), false);
    typed_.clear();
    scroll_ = {};
    // Touches that ended last frame go; the rest become stationary until moved.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) t.phase = TouchPhase::Stationary;

    for (const Event& e : queue_) {
        switch (e.kind) {
            case Event::Move: mouse_ = e.pos; break;
            case Event::Button:
                // The pointer moves even when the button number is then rejected.
                mouse_ = e.pos;
                if (!ValidButton(e.code)) break;
                if (e.down) {
                    // A press and release within one frame leave both down_ and up_ set and held_
                    // false, so a quick click is not lost.
                    down_[e.code] = true;
                    held_[e.code] = true;
                } else {
                    up_[e.code] = true;
                    held_[e.code] = false;
                }
                break;
            case Event::Key: {
                int k = e.code % kKeys;
                // A repeated press of a key already held does not count as a new one.
                if (e.down && !keyHeld_[k]) keyDown_[k] = true;
                keyHeld_[k] = e.down;
                break;
            }
            case Event::Text: typed_ += e.text; break;
            case Event::Scroll: scroll_ = scroll_ + e.pos; break;
            case Event::TouchEv: {
                auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.code; });
                if (it == touches_.end()) {
                    // Moves and ends of an unknown finger are ignored; only Began starts a touch.
                    if (e.phase != TouchPhase::Began) break;
                    touches_.push_back({e.code, e.pos, TouchPhase::Began});
                } else {
                    it->position = e.pos;
                    // Began followed by Moved in one frame takes the new position but still reads
                    // Began. Ended or Canceled always replaces the phase.
                    if (it->phase != TouchPhase::Began || e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled)
                        it->phase = e.phase;
                }
                break;
            }
        }
    }
    queue_.clear();
}

}  // namespace Kestrel::Engine
