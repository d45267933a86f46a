/*
 * Checks the life of game objects inside a World: the order of component callbacks, the moment a
 * destroyed object vanishes and references to it read as null, and how parenting affects position,
 * scale, lookup by path and active state. Tests build objects, advance the world with Tick and
 * inspect the result. The callback tests share one text log between several components, so a
 * single comparison covers both what ran and in which order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/world.h"

using namespace Kestrel::Engine;

namespace {
constexpr float kStep = 1.f / 60.f;

// Writes each callback as "tag:name" into a log that several probes can share. Without a log it
// stays silent, which suits tests that only need some component to exist.
struct Probe : Component {
    std::vector<std::string>* out = nullptr;
    std::string tag;
    void Note(const char* what) {
        if (out) out->push_back(tag + ":" + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Adds the probe with its log already set, so Awake is recorded.
Probe* AddProbe(GameObject* go, std::vector<std::string>* out, std::string tag) {
    // AddComponent runs Awake before it returns when the object is active, so the log and tag have
    // to come in through the constructor. Setting them afterwards would lose the first two
    // entries.
    struct Seeded : Probe {
        Seeded(std::vector<std::string>* o, std::string t) {
            out = o;
            this->tag = std::move(t);
        }
    };
    return go->AddComponent<Seeded>(out, std::move(tag));
}
}  // namespace

TEST(Lifecycle, OrderOfCallbacksAcrossFrames) {
    std::vector<std::string> ev;  // outlives the world, which logs into it as it closes
    World world;
    GameObject* go = world.CreateGameObject("a");
    AddProbe(go, &ev, "a");
    // Awake and OnEnable run while the component is being added, before any frame. Start waits for
    // the next Tick.
    EXPECT_EQ(ev, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    world.Tick(kStep);
    EXPECT_EQ(ev, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
    ev.clear();
    go->SetActive(false);
    world.Tick(kStep);
    go->SetActive(true);
    // The frame spent inactive adds nothing, and switching back on repeats neither Awake nor
    // Start.
    EXPECT_EQ(ev, (std::vector<std::string>{"a:OnDisable", "a:OnEnable"}));
    ev.clear();
    // Destroy only marks the object. It still gets its Update and LateUpdate in the next Tick, and
    // the teardown callbacks follow at the end of that frame.
    world.Destroy(go);
    world.Tick(kStep);
    EXPECT_EQ(ev, (std::vector<std::string>{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
}

TEST(Lifecycle, InactiveObjectsAwakeWhenFirstActivated) {
    std::vector<std::string> ev;  // outlives the world, which logs into it as it closes
    World world;
    GameObject* parent = world.CreateGameObject("p");
    // The child's own switch stays on, but an inactive parent makes it inactive too, so adding a
    // component does not run Awake until the parent is activated.
    parent->SetActive(false);
    GameObject* child = world.CreateGameObject("c", parent->transform);
    AddProbe(child, &ev, "c");
    EXPECT_TRUE(ev.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(ev, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
}

TEST(Lifecycle, UpdateRunsInCreationOrderAndNewComponentsStartNextFrame) {
    std::vector<std::string> ev;  // outlives the world, which logs into it as it closes
    World world;
    struct Spawner : Component {
        std::vector<std::string>* out;
        bool spawned = false;
        void Update() override {
            out->push_back("spawner");
            if (!spawned) {
                spawned = true;
                // Created in the middle of a frame, so this object's first Start and Update are
                // due in the next one. The flag keeps the spawner from adding another each frame.
                AddProbe(gameObject->world->CreateGameObject("late"), out, "late");
            }
        }
    };
    AddProbe(world.CreateGameObject("first"), &ev, "first");
    auto* sp = world.CreateGameObject("spawner")->AddComponent<Spawner>();
    // Set after AddComponent, which is early enough because the spawner uses the log only in
    // Update.
    sp->out = &ev;
    world.Tick(kStep);
    ev.clear();
    world.Tick(kStep);
    // Pending Start calls come before every Update, so "late" leads although it was created last.
    // After that the creation order holds, and LateUpdate begins once all Updates are done.
    EXPECT_EQ(ev, (std::vector<std::string>{"late:Start", "first:Update", "spawner", "late:Update", "first:LateUpdate",
                                            "late:LateUpdate"}));
}

TEST(Lifecycle, DisabledComponentSkipsUpdate) {
    std::vector<std::string> ev;  // outlives the world, which logs into it as it closes
    World world;
    Probe* p = AddProbe(world.CreateGameObject("a"), &ev, "a");
    world.Tick(kStep);
    ev.clear();
    p->SetEnabled(false);
    world.Tick(kStep);
    EXPECT_EQ(ev, std::vector<std::string>{"a:OnDisable"});
}

TEST(Lifecycle, ASleepingUpdateIsSkippedInItsPlaceUntilWoken) {
    std::vector<std::string> ev;  // outlives the world, which logs into it as it closes
    World world;
    struct Waker : Component {
        Component* sleeper = nullptr;
        // Created between "first" and "sleeper", so its Update comes before the sleeper's turn in
        // the same frame.
        void Update() override {
            if (sleeper) sleeper->SetUpdateSleeping(false);
        }
    };
    GameObject* first = world.CreateGameObject("first");
    AddProbe(first, &ev, "first");
    auto* waker = world.CreateGameObject("waker")->AddComponent<Waker>();
    GameObject* sleeperObject = world.CreateGameObject("sleeper");
    Probe* sleeper = AddProbe(sleeperObject, &ev, "sleeper");
    Probe* last = AddProbe(world.CreateGameObject("last"), &ev, "last");
    // Runs one frame and returns just the Update entries in order. The full log of that frame
    // stays in ev for further checks.
    auto updates = [&] {
        ev.clear();
        world.Tick(kStep);
        std::vector<std::string> out;
        for (const std::string& e : ev)
            if (e.ends_with(":Update")) out.push_back(e);
        return out;
    };
    updates();
    sleeper->SetUpdateSleeping(true);
    EXPECT_EQ(updates(), (std::vector<std::string>{"first:Update", "last:Update"}));
    // Two Updates and three LateUpdates, since the waker logs nothing.
    EXPECT_EQ(ev.size(), 5u) << "LateUpdate still runs";
    // Woken by a component before it in the order: it runs in its place in the same frame.
    waker->sleeper = sleeper;
    EXPECT_EQ(updates(), (std::vector<std::string>{"first:Update", "sleeper:Update", "last:Update"}));
    waker->sleeper = nullptr;
    // It stays asleep when the list closes up over a destroyed component, and through being
    // switched off and on; the switch itself still counts for those awake.
    sleeper->SetUpdateSleeping(true);
    // The object leaves at the end of the frame that the next call runs, which is when the update
    // list closes up and the sleeper's place in it shifts.
    world.Destroy(first);
    updates();
    sleeperObject->SetActive(false);
    last->SetEnabled(false);
    EXPECT_EQ(updates(), std::vector<std::string>{});
    sleeperObject->SetActive(true);
    last->SetEnabled(true);
    // Both were switched on again, but only the one that was not asleep updates. Sleep is separate
    // from being active or enabled and ends only when it is lifted.
    EXPECT_EQ(updates(), std::vector<std::string>{"last:Update"});
    sleeper->SetUpdateSleeping(false);
    EXPECT_EQ(updates(), (std::vector<std::string>{"sleeper:Update", "last:Update"}));
}

TEST(Refs, NullFromTheEndOfTheFrameInWhichTheObjectIsDestroyed) {
    World world;
    GameObject* go = world.CreateGameObject("doomed");
    GameObject* kid = world.CreateGameObject("kid", go->transform);
    auto* probe = kid->AddComponent<Probe>();
    Ref<GameObject> r(go);
    Ref<Probe> rp(probe);
    Ref<GameObject> copy = r;
    world.Destroy(go);
    EXPECT_TRUE(r);  // still there until the frame ends
    EXPECT_TRUE(go->IsDestroying());
    EXPECT_TRUE(kid->IsDestroying());
    world.Tick(kStep);
    EXPECT_FALSE(r);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(rp);  // children and their components go too
    // From here on the raw pointers go and kid must not be used. Only the refs can tell that their
    // objects are gone.
    EXPECT_EQ(r.get(), nullptr);
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST(Refs, ASlotReusedByAnotherObjectDoesNotRevive) {
    World world;
    GameObject* a = world.CreateGameObject("a");
    Ref<GameObject> r(a);
    world.DestroyImmediate(a);
    GameObject* b = world.CreateGameObject("b");  // likely takes a's slot
    // This must hold even if b now sits where a was, so a ref has to recognise the object itself
    // and not just its slot.
    EXPECT_FALSE(r);
    EXPECT_TRUE(Ref<GameObject>(b));
    // A ref to a derived type converts to a ref to its base and still leads to the same object.
    Ref<Object> base = Ref<GameObject>(b);
    EXPECT_EQ(base.get(), b);
}

TEST(Refs, DelayedDestroy) {
    World world;
    Ref<GameObject> r(world.CreateGameObject("fx"));
    world.Destroy(r, 0.5f);
    // Half a second is 30 steps of a sixtieth. After 29 steps about 0.483 seconds have passed and
    // the object must still exist; the next step removes it.
    for (int i = 0; i < 29; ++i) world.Tick(kStep);
    EXPECT_TRUE(r);
    world.Tick(kStep);
    EXPECT_FALSE(r);
}

TEST(Hierarchy, WorldPositionsParentingAndFind) {
    World world;
    GameObject* root = world.CreateGameObject("root");
    root->transform->localPosition = {10, 0, 0};
    root->transform->localScale = {2, 2, 1};
    GameObject* child = world.CreateGameObject("child", root->transform);
    child->transform->localPosition = {1, 1, 0};
    // The parent's scale applies before its position: 10 + 2 * 1 = 12 and 0 + 2 * 1 = 2.
    EXPECT_EQ(child->transform->position(), Vector3(12, 2, 0));
    child->transform->SetPosition({0, 0, 0});
    // The way back divides by the parent's scale: (0 - 10) / 2 = -5.
    EXPECT_EQ(child->transform->localPosition, Vector3(-5, 0, 0));

    GameObject* other = world.CreateGameObject("other");
    child->transform->SetParent(other->transform);  // keeps the world position
    EXPECT_EQ(child->transform->position(), Vector3(0, 0, 0));
    // The new parent is not scaled, so the child has to take over the factor of 2 itself to keep
    // its size in the world.
    EXPECT_EQ(child->transform->lossyScale(), Vector3(2, 2, 1));
    EXPECT_EQ(other->transform->Find("child"), child->transform);
    EXPECT_EQ(world.Find("other/child"), child);
    EXPECT_EQ(world.Find("root/child"), nullptr);

    GameObject* g = world.CreateGameObject("g", child->transform);
    other->SetActive(false);
    // The state follows the current chain of parents: g hangs below "other" through child and goes
    // inactive with it, then becomes active again under root without its own switch being touched.
    EXPECT_FALSE(g->activeInHierarchy());
    g->transform->SetParent(root->transform);
    EXPECT_TRUE(g->activeInHierarchy());
}

TEST(Hierarchy, DestroyImmediateInsideUpdateIsSafe) {
    World world;
    struct Killer : Component {
        GameObject* victim = nullptr;
        // The killer was created first, so it removes the victim while the frame's updates are
        // still under way and before the victim's turn. Clearing the pointer keeps the second
        // frame from destroying it again.
        void Update() override {
            if (victim) gameObject->world->DestroyImmediate(victim);
            victim = nullptr;
        }
    };
    std::vector<std::string> ev;
    auto* k = world.CreateGameObject("k")->AddComponent<Killer>();
    GameObject* v = world.CreateGameObject("v");
    AddProbe(v, &ev, "v");
    k->victim = v;
    world.Tick(kStep);
    world.Tick(kStep);
    // The second frame would reveal a leftover entry, either as another OnDestroy or as an Update
    // on an object that is gone.
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "v:OnDestroy"), 1);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "v:Update"), 0);
}
