// The loader: it waits for the social layer, restores a returning player's sign-in, and then
// loads the game.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/game_object.h"
#include "engine/key_value_store.h"
#include "engine/world.h"
#include "game/flow/game_loader.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/profile_keys.h"
#include "game/profile/social_state.h"

using namespace Kestrel;

namespace {

// The flags are set by the test, and LogIn only counts and keeps the callback, so the test decides
// when and how a sign-in ends.
struct ScriptedSocial : ISocialState {
    bool initialized = true;
    bool signedIn = false;
    int logins = 0;
    std::function<void(bool)> pending;  // a sign-in waiting for its answer
    bool IsInitialized() const override { return initialized; }
    bool IsLoggedIn() const override { return signedIn; }
    std::string FbId() const override { return signedIn ? "1001" : ""; }
    std::string AccessToken() const override { return signedIn ? "token" : ""; }
    std::string UserName() const override { return ""; }
    std::string Email() const override { return ""; }
    void LogIn(std::function<void(bool)> done) override {
        ++logins;
        pending = std::move(done);
    }
};

struct Loader {
    Engine::World world;
    ScriptedSocial social;
    bool loaded = false;
    GameLoader* loader = nullptr;
    explicit Loader(const char* storedId) {
        // A new store without a path replaces the main one before anything is written, so no id
        // from an earlier test is seen.
        Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
        if (storedId) KestrelPrefs::SetString(ProfileKeys::keyFacebookID, storedId);
        // The double has to be in place before the loader component exists.
        SocialState::Install(&social);
        loader = world.CreateGameObject("GameLoader")->AddComponent<GameLoader>();
        // Loading is reduced to setting a flag, so no real scene is needed.
        loader->loadScene = [this] { loaded = true; };
    }
    // The social double is a member; it is uninstalled here because this body runs before the
    // members are destroyed.
    ~Loader() { SocialState::Uninstall(&social); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(1.f / 60.f);
    }
};

TEST(GameLoaderTest, AFirstLaunchLoadsOnceTheSocialLayerIsReady) {
    // No stored id and the stored word Guest both count as no earlier sign-in.
    for (const char* stored : {static_cast<const char*>(nullptr), "Guest"}) {
        SCOPED_TRACE(stored ? stored : "nothing stored");
        Loader l(stored);
        l.social.initialized = false;
        l.Frames(5);
        EXPECT_FALSE(l.loaded) << "waits for the social layer";
        l.social.initialized = true;
        l.Frames(2);
        EXPECT_TRUE(l.loaded);
        EXPECT_EQ(l.social.logins, 0) << "no previous sign-in to restore";
    }
}

TEST(GameLoaderTest, AReturningPlayerIsSignedInAgainBeforeTheGameLoads) {
    Loader l("1001");
    l.Frames(3);
    // This stops the test if no sign-in was asked for, since calling the empty callback below
    // would throw.
    ASSERT_EQ(l.social.logins, 1);
    EXPECT_FALSE(l.loaded) << "the game waits for the sign-in";
    // The state changes before the answer is given, so that the id and token are already there
    // when the callback runs.
    l.social.signedIn = true;
    l.social.pending(true);
    l.Frames(2);
    EXPECT_TRUE(l.loaded);
    EXPECT_EQ(KestrelPrefs::GetString(ProfileKeys::keyFacebookID), "1001");
}

TEST(GameLoaderTest, AFailedSignInStillLoadsTheGameAsAGuest) {
    Loader l("1001");
    l.Frames(3);
    ASSERT_EQ(l.social.logins, 1);
    l.social.pending(false);
    l.Frames(2);
    EXPECT_TRUE(l.loaded);
    // The failed sign-in replaces the stored id, so the next launch follows the path of a guest
    // and asks for nothing.
    EXPECT_EQ(KestrelPrefs::GetString(ProfileKeys::keyFacebookID), "Guest");
}

TEST(GameLoaderTest, APlayerStillSignedInIsNotAskedAgain) {
    Loader l("1001");
    l.social.signedIn = true;
    l.Frames(3);
    EXPECT_EQ(l.social.logins, 0);
    EXPECT_TRUE(l.loaded);
}

}  // namespace
