#pragma once
// Who the player's friends are and how far they got: the social user table `fbusers` (id, name,
// picture) and the game-progress table `gameusers` (current level and best scores), read by the
// map, the rankings and the friend pickers. The player is always in both, as "Guest" when not
// signed in.
#include <cstdint>
#include <map>
#include <string>

#include "engine/component.h"
#include "engine/routine.h"

namespace Kestrel {

enum class FriendType : int32_t { NPC = 0, GAMEFRIEND = 1, ME = 2 };

struct FBUserInfo {
    std::string id;
    std::string name;
    std::string img_url;
    bool is_silhouette = false;
    FriendType friendtype = FriendType::GAMEFRIEND;
};

struct Users {
    FBUserInfo fbUser;
    // False for a backend entry that has no social entry.
    bool hasFbUser = true;
    // The person's current level. For the player it is the profile's own, read live.
    int32_t CurrentLevel = 0;

    // Best score per level; 0 and -1: this and the previous tournament turn. The player's are the
    // profile's own score map, reached through the live profile (a cloud sync replaces it).
    std::map<int, int>& Scores();
    const std::map<int, int>& Scores() const;
    int32_t Level() const;
    bool IsMe() const { return fbUser.friendtype == FriendType::ME; }

private:
    std::map<int, int> scores_{{0, 0}, {-1, 0}};
};

class SocialAssistant : public Engine::Component {
public:
    static inline SocialAssistant* main = nullptr;
    static constexpr const char* GuestString = "Guest";

    std::map<std::string, FBUserInfo> fbusers;
    std::map<std::string, Users> gameusers;

    // The signed-in user's id, or "Guest".
    static std::string GetFbId();
    // The device was signed in before: the store key pf_facebookID holds an id other than "Guest".
    static bool FBLoginCheckLocal();
    // Stores GetFbId() under pf_facebookID.
    static void FBLoginComplete();

    // Rebuilds both tables: the player's own entry first.
    Engine::Routine PreProcessUsers();
    // The player's own entry in both tables.
    Engine::Routine FBRequestMyData();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Kestrel
