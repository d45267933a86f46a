#pragma once
// One interface panel: shown and hidden by the page system, optionally through a show or hide
// clip. The program-wide count of running panel clips, `uiAnimation`, is how every subsystem
// knows that the interface has settled.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/skeleton_animation.h"

namespace Kestrel {

class CPanel : public Engine::Component {
public:
    // Panels whose show or hide clip is running, over all panels.
    static inline int32_t uiAnimation = 0;
    // No panel clip is running: the interface has settled.
    static bool Settled() { return uiAnimation == 0; }

    // A frozen panel is left alone by page changes; activating the panel clears it.
    bool freez = false;
    std::string hide;  // hide clip; "" hides at once
    std::string show;  // show clip; "" shows at once
    std::string currentClip;
    Engine::Ref<Engine::ClipAnimation> anim;

    bool isPlaying() const { return _isPlaying; }
    // Moves uiAnimation by one when the value changes.
    void SetIsPlaying(bool value);

    void SetVisible(bool visible, bool immediate = false);
    bool GetVisible() const;
    // Runs the clip; Play replaces a clip that is running, PlayClip leaves it be.
    void Play(std::string_view clip);
    void PlayClip(std::string_view clip);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool _isPlaying = false;
    Engine::RoutineHandle clip_;
    Engine::Routine ClipRoutine(std::string clip);
};

}  // namespace Kestrel
