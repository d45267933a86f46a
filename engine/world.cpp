/*
 * Keeps the scene's objects alive, steps them frame by frame and takes them apart again. NewObject
 * puts ownership in objects_ and links the transform into its parent or roots_, while components
 * with frame work sit as raw pointers in lists that store each entry's index in the component.
 * Callbacks may create or destroy things while Tick walks those lists, so the walks go by index,
 * Unlist only leaves null holes, and CompactComponents closes them at the end of the frame.
 * Deferred and immediate destruction meet in DestroyImmediate, which runs the callbacks before it
 * frees anything.
 */
#include "engine/world.h"

#include <algorithm>

#include "engine/http_client.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Kestrel::Engine {

// The world that was current is remembered so the destructor can put it back. Time, Input and the
// frame flags are not held per world, so creating a second world resets them for the first too.
World::World() : previous_(current_), tweens_(std::make_unique<TweenManager>()) {
    current_ = this;
    Time::Reset();
    Input::Reset();
    detail::FramePhase::inTick = false;
    detail::FramePhase::endOfFrameWaits = false;
}

World::~World() {
    // Tear the scene down root by root, last created first, delivering OnDisable/OnDestroy.
    while (!roots_.empty()) DestroyObjectNow(roots_.back()->gameObject);
    // Tweens go after the objects, so the OnDisable and OnDestroy calls made above can still reach
    // tweens().
    objects_.clear();
    tweens_.reset();
    if (current_ == this) current_ = previous_;
}

GameObject* World::NewObject(std::string name, Transform* parent, bool rect) {
    auto owned = std::make_unique<GameObject>();
    GameObject* go = owned.get();
    go->name = std::move(name);
    go->world = this;
    // DeleteObject finds the owning entry by this index, so it must match the object's place in
    // objects_ at all times.
    go->worldIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    std::unique_ptr<Transform> t = rect ? std::make_unique<RectTransform>() : std::make_unique<Transform>();
    go->transform = t.get();
    t->gameObject = go;
    t->transform = t.get();
    t->awoken_ = true;
    t->name = go->name;
    go->components_.push_back(std::move(t));
    go->transform->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(go->transform);
    // A child of an inactive parent is born inactive; a root is born active.
    go->activeInHierarchy_ = parent ? parent->gameObject->activeInHierarchy_ : true;
    if (parent) go->layer = parent->gameObject->layer;
    return go;
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, false);
}

GameObject* World::CreateUIObject(std::string name, Transform* parent) { return NewObject(std::move(name), parent, true); }

void World::RegisterComponent(Component* c) {
    if (c->wantsUpdate_) {
        c->updaterIndex_ = updaters_.size();
        updaters_.push_back(c);
        // The flag list shares its index with the component list, so both must grow together. The
        // entry starts as not running, and RefreshRunning below clears that if the component
        // already runs.
        updaterSkip_.push_back(kNotRunning);
    }
    if (c->wantsLateUpdate_) {
        c->lateIndex_ = lateUpdaters_.size();
        lateUpdaters_.push_back(c);
        lateSkip_.push_back(kNotRunning);
    }
    RefreshRunning(c);
}

// Only the kNotRunning bit is touched, so kAsleep survives: flags of 3 become 1 when the component
// runs, and 1 becomes 3 when it stops.
void World::RefreshRunning(Component* c) {
    const bool running = c->started_ && c->enabled_ && c->gameObject && c->gameObject->activeInHierarchy_;
    auto set = [&](std::vector<Component*>& list, std::vector<uint8_t>& flags, size_t index) {
        // A component that was never in this list, or has been unlisted, fails this test and
        // changes nobody else's flag.
        if (index >= list.size() || list[index] != c) return;
        flags[index] = running ? (flags[index] & ~kNotRunning) : (flags[index] | kNotRunning);
    };
    set(updaters_, updaterSkip_, c->updaterIndex_);
    set(lateUpdaters_, lateSkip_, c->lateIndex_);
}

void World::RegisterRoutineOwner(Component* c) {
    // An index of -1 means not listed yet, so an owner that starts many routines still gets a
    // single entry.
    if (c->routineIndex_ != static_cast<size_t>(-1)) return;
    c->routineIndex_ = routineOwners_.size();
    routineOwners_.push_back(c);
}

// Entries are nulled, not erased: erasing would shift later components under a running loop and
// make their stored indices wrong. The dirty flag asks Tick to close the holes.
void World::Unlist(Component* c) {
    auto drop = [&](std::vector<Component*>& list, size_t index) {
        if (index < list.size() && list[index] == c) {
            list[index] = nullptr;
            componentsDirty_ = true;
        }
    };
    drop(updaters_, c->updaterIndex_);
    drop(lateUpdaters_, c->lateIndex_);
    drop(routineOwners_, c->routineIndex_);
}

void World::QueueStart(Component* c) {
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    pendingStart_.emplace_back(c);
}

void World::RunStarts() {
    // The size is read again on each step, so a component queued by another one's Start is started
    // in this same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c) continue;
        // Cleared even when the start is skipped below, so a component that is inactive now can be
        // queued again later.
        c->startQueued_ = false;
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        RefreshRunning(c);
        c->Start();
    }
    pendingStart_.clear();
}

void World::RunRoutines(detail::Pass pass) {
    for (size_t i = 0; i < routineOwners_.size(); ++i) {
        Component* c = routineOwners_[i];
        if (!c || c->routines_.empty()) continue;
        // Finished routines are dropped from the list after the pass, when there are any: one
        // that ended some other way (stopped, or done inside StartCoroutine) is seen here the
        // next time round.
        bool anyFinished = false;
        for (size_t j = 0; j < c->routines_.size(); ++j) {
            if (c->routines_[j]->finished) {
                anyFinished = true;
                continue;
            }
            // Held while it runs: the routine may stop its owner's routines or destroy the owner.
            detail::CoreRef core = c->routines_[j];
            if (detail::StepRoot(*core, pass)) anyFinished = true;
            // This must come before c is touched again, since c may be freed. Unlist has nulled
            // the slot by then, and no compaction happens during the pass, so comparing the slot
            // is enough.
            if (routineOwners_[i] != c) break;  // the owner was destroyed by its routine
        }
        if (anyFinished && routineOwners_[i] == c) c->CompactRoutines();
    }
}

void World::Tick(float unscaledDelta) {
    detail::FramePhase::inTick = true;
    detail::FramePhase::endOfFramePassStarted = false;
    Time::Advance(unscaledDelta);

    if (onInput) onInput();
    Input::BeginFrame();
    HttpClient::PollMain();

    RunStarts();
    for (size_t i = 0; i < updaters_.size(); ++i) {
        // The flag lets the loop skip an entry without reading the component's memory; the full
        // test below still decides for the rest.
        if (updaterSkip_[i]) continue;
        Component* c = updaters_[i];
        if (c && c->started_ && c->enabled_ && c->gameObject->activeInHierarchy_) c->Update();
    }
    RunRoutines(detail::Pass::Main);
    for (size_t i = 0; i < lateUpdaters_.size(); ++i) {
        if (lateSkip_[i]) continue;
        Component* c = lateUpdaters_[i];
        if (c && c->started_ && c->enabled_ && c->gameObject->activeInHierarchy_) c->LateUpdate();
    }
    tweens_->Update();
    if (onRender) onRender();

    detail::FramePhase::endOfFramePassStarted = true;
    if (detail::FramePhase::endOfFrameWaits) {
        // Cleared before the pass, so a request raised while it runs is kept for the next Tick.
        detail::FramePhase::endOfFrameWaits = false;
        RunRoutines(detail::Pass::EndOfFrame);
    }
    ProcessDestroys();
    // The frame's loops over these lists are finished here, so entries can move.
    if (componentsDirty_) CompactComponents();
    detail::FramePhase::inTick = false;
}

void World::Destroy(Object* target, float delay) {
    if (!target) return;
    // A delayed target is not marked as destroying yet. Asked for at time 10 with a delay of 0.5,
    // it goes in the first frame whose time reaches 10.5; zero or negative delays join this
    // frame's queue.
    if (delay > 0) {
        delayed_.push_back({Ref<Object>(target), Time::timeAsDouble + delay});
        return;
    }
    target->destroying_ = true;
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        // Children die with their parent; mark them so IsDestroying answers for them too.
        std::vector<Transform*> stack{go->transform};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->gameObject->destroying_ = true;
            for (Transform* ch : t->children()) stack.push_back(ch);
        }
    }
    destroyQueue_.emplace_back(target);
}

void World::DestroyImmediate(Object* target) {
    if (!target) return;
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        DestroyObjectNow(go);
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        DestroyComponentNow(c);
    }
}

void World::ProcessDestroys() {
    if (!delayed_.empty()) {
        // Due targets are collected first because their callbacks may call Destroy with a delay,
        // which would grow delayed_ while it is being walked. Entries whose target has already
        // gone are dropped.
        std::vector<Delayed> due;
        for (auto it = delayed_.begin(); it != delayed_.end();) {
            if (!it->target || it->at <= Time::timeAsDouble + 1e-6) {
                if (it->target) due.push_back(*it);
                it = delayed_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& d : due) DestroyImmediate(d.target);
    }
    // The queue is moved out before it is walked, so a Destroy made from a callback waits for the
    // next Tick. A target queued twice is null the second time and is ignored.
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : queue) DestroyImmediate(r);
}

void World::TearDown(GameObject* go) {
    // Callbacks first, for the whole subtree, while every object still exists.
    std::vector<Ref<GameObject>> subtree;
    // Children are pushed in reverse so they come off in order, parents first: A with children B
    // and C, where B holds D, gives A, B, D, C.
    std::vector<Transform*> stack{go->transform};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->gameObject->tearingDown_) continue;
        t->gameObject->tearingDown_ = true;
        t->gameObject->destroying_ = true;
        subtree.emplace_back(t->gameObject);
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
    }
    // The whole subtree gets OnDisable before any part of it gets OnDestroy.
    for (auto& r : subtree) {
        GameObject* g = r;
        if (!g) continue;
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
            if (i < g->components_.size()) g->components_[i]->KillRoutines();
        }
    }
    for (auto& r : subtree) {
        GameObject* g = r;
        if (!g) continue;
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            // The transform is marked awake by NewObject, so it has to be excluded by name;
            // components that never woke get no OnDestroy either.
            if (c->awoken_ && c != g->transform) c->OnDestroy();
            if (i < g->components_.size()) g->components_[i]->KillRoutines();
        }
    }
}

void World::DestroyObjectNow(GameObject* go) {
    if (!go || go->tearingDown_) return;
    Ref<GameObject> self(go);
    TearDown(go);
    // A callback may already have deleted this object along with an ancestor, which leaves self
    // null.
    if (self) DeleteObject(go);
}

// Children go first, and each removes itself from children_, which is what ends the loop. No
// callbacks run from here, so TearDown must have come before.
void World::DeleteObject(GameObject* go) {
    while (!go->transform->children_.empty()) DeleteObject(go->transform->children_.back()->gameObject);
    Transform* p = go->transform->parent_;
    std::erase(p ? p->children_ : roots_, go->transform);
    go->transform->parent_ = nullptr;
    for (auto& c : go->components_) Unlist(c.get());
    size_t idx = go->worldIndex_;
    std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
    // The last object fills the gap, which avoids shifting the rest: deleting index 1 of 5 moves
    // the object at 4 to 1 and updates its index. objects_ therefore has no lasting order, while
    // roots_ keeps its own.
    if (idx + 1 != objects_.size()) {
        objects_[idx] = std::move(objects_.back());
        objects_[idx]->worldIndex_ = idx;
    }
    objects_.pop_back();
    owned.reset();
}

void World::DestroyComponentNow(Component* c) {
    GameObject* go = c->gameObject;
    if (!go || c == go->transform) {
        if (go) Log::Warning("a transform cannot be destroyed on its own: '" + go->name + "'");
        return;
    }
    if (go->tearingDown_) return;
    Ref<Component> alive(c);
    if (c->enableCalled_) {
        // Cleared before the call, so destroying the component again from inside OnDisable does
        // not deliver OnDisable twice.
        c->enableCalled_ = false;
        c->OnDisable();
    }
    if (!alive) return;
    c->KillRoutines();
    if (c->awoken_) c->OnDestroy();
    if (!alive) return;
    Unlist(c);
    auto& list = go->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) {
        // The type has to be tested before the erase, which frees the component.
        if (dynamic_cast<Canvas*>(c)) --go->canvasCount_;
        list.erase(it);
    }
}

void World::CompactComponents() {
    // Entries before the first hole keep their place (and their index): only moved ones are
    // touched, so a list with no hole costs a scan of its pointers.
    auto compact = [](std::vector<Component*>& list, std::vector<uint8_t>* flags, size_t Component::*index) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            if (w != r) {
                list[w] = list[r];
                if (flags) (*flags)[w] = (*flags)[r];
                // With A, null, B, C, B moves to index 1 and C to 2, and the list shrinks to 3.
                // Order is kept, so components still update in creation order.
                list[w]->*index = w;
            }
            ++w;
        }
        list.resize(w);
        if (flags) flags->resize(w);
    };
    compact(updaters_, &updaterSkip_, &Component::updaterIndex_);
    compact(lateUpdaters_, &lateSkip_, &Component::lateIndex_);
    compact(routineOwners_, nullptr, &Component::routineIndex_);
    componentsDirty_ = false;
}

GameObject* World::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    // Roots may share a name, so a root that lacks the rest of the path does not end the search.
    // For "a/b/c" the root is "a" and its transform looks up "b/c".
    for (Transform* t : roots_) {
        if (t->gameObject->name != first || !t->gameObject->activeInHierarchy()) continue;
        if (slash == std::string_view::npos) return t->gameObject;
        if (Transform* f = t->Find(path.substr(slash + 1))) return f->gameObject;
    }
    return nullptr;
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (Transform* t : roots_) out.push_back(t->gameObject);
    return out;
}

}  // namespace Kestrel::Engine
