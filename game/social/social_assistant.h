#pragma once
// Who the player's friends are and how far they got: the social user table `fbusers` (id, name,
// picture) and the game-progress table `gameusers` (current level and best scores), read by the
// map, the rankings and the friend pickers; the inbox of lives and presents; and the requests
// that send them. The player is always in both tables, as "Guest" when not signed in, and five
// companions keep the map and the rankings populated.
//
// Friends' progress and the inbox come from the game backend; who the friends are comes from the
// social network. A present or a life is granted only once the backend has confirmed its
// message deleted, so that one message can never be granted twice (a delete that failed leaves
// the message for later instead).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"
#include "game/profile/server_assistant.h"
#include "game/utils/ordered_table.h"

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
    using OnComplete = std::function<void(bool success)>;

    static inline SocialAssistant* main = nullptr;
    static constexpr const char* GuestString = "Guest";
    static inline const std::vector<std::string> fbPermission{"public_profile", "email", "user_friends"};
    static inline const std::vector<std::string> fbPublishPermission{"publish_actions"};
    // The companions, with ids "0" to "4" in this order.
    static constexpr const char* npcNames[5] = {"MERRY", "TORI", "TOTO", "JOHN", "JESSY"};
    static constexpr int kMaxReceivers = 50;

    // The social network's objects attached to life and present requests (config/social.json).
    std::string facebook_og_life;
    std::string facebook_og_present;
    // The companions' pictures (sprite names), in the companions' order.
    std::vector<std::string> npc_icon;

    OrderedTable<std::string, FBUserInfo> fbusers;
    OrderedTable<std::string, Users> gameusers;
    // The inbox, newest first, as the backend answered.
    std::vector<MessageBox> messages;

    int picture_width = 64;
    int picture_height = 64;
    int max_size_friends = 50;
    // A sign-in the player started is waiting for its answer.
    bool isFBLoginProcessing = false;

    void Awake() override;
    void OnDestroy() override;

    // Reads config/social.json: {"facebook_og_life": "...", "facebook_og_present": "...",
    // "npc_icon": ["...", x5]}. False, with the reason, leaving the settings as they were.
    bool LoadSettings(const std::string& text, std::string* error);

    // ---- sign-in ------------------------------------------------------------------------------
    // Brings the social network up (or, when it is up, tells it the game is active) and makes the
    // game's idea of the sign-in follow it. Without a network installed nobody ever signs in.
    static void InitFB();
    // While the network's own screens cover the game, the game stands still.
    static void OnHideGame(bool isGameShown);
    // The signed-in user's id, or "Guest".
    static std::string GetFbId();
    // The device was signed in before: the store key pf_facebookID holds an id other than "Guest".
    static bool FBLoginCheckLocal();
    // Stores GetFbId() under pf_facebookID.
    static void FBLoginComplete();
    // The sign-in the player asks for (from the title, the map or a page that needs it).
    Engine::Routine FBLogin();
    Engine::Routine FBLogout();
    // Asks for the publish permission, then shows the previous page again.
    Engine::Routine FBAllowPermission();

    // ---- the tables ---------------------------------------------------------------------------
    // Rebuilds both tables: the player, the friends who play, their progress, the inbox, then the
    // companions.
    Engine::Routine PreProcessUsers();
    Engine::Routine FBRequestMyData();
    Engine::Routine FBRequestFriendInfo(std::string param, FriendType friendtype);
    // (Re)creates the companions, with a score drawn for every level loaded.
    void RefreshNPCData();
    // Merges the friends' progress answer of the backend (tournament entries stay as they are).
    void CBRequestFriendsData(const std::optional<std::string>& error, const std::optional<std::string>& data);
    // Invites social friends who do not play yet.
    void FBInvite();
    // The "/me/friends?..." graph path the rebuild reads.
    std::string FriendsQuery() const;
    // Ids of the friends who play, in table order.
    std::vector<std::string> GameFriendIds() const;
    // A companion's picture, drawn at random (the picture of a person who has none).
    std::string RandomNpcIcon() const;

    // ---- messages -----------------------------------------------------------------------------
    Engine::RoutineHandle FBAskLives(std::vector<std::string> toList, OnComplete oncomplete);
    Engine::RoutineHandle FBSendLives(std::vector<std::string> toList, OnComplete oncomplete);
    // Sends the costume offered on the shop's costume button (CostumeButton::costumeInfo).
    Engine::RoutineHandle FBSendGift(std::vector<std::string> toList, OnComplete oncomplete);
    Engine::Routine FBRequest(FBMessageType msgType, std::vector<std::string> toList, std::string message,
                              std::string actionType, std::string objectId, OnComplete oncomplete);
    // One outgoing message, or none when a cooldown forbids it.
    std::optional<MessageBox> PackingSendMsg(FBMessageType msgType, const std::string& receiverId, const std::string& message);
    // After the messages were stored: the cooldowns until midnight, or the presents paid for.
    void CBInsertMessageBox(FBMessageType msgType, const std::vector<std::string>& resTo);
    Engine::RoutineHandle RefreshMessageBox();
    void CBRequestMessageBox(const std::optional<std::string>& error, const std::optional<std::string>& data);
    // The inbox messages a row of `msgType` (and, for presents, of `goodId`) handles.
    std::vector<MessageBox> MessagesOf(FBMessageType msgType, const std::string& goodId) const;

    // What the message rows' buttons do with their messages. Each one grants only what the
    // backend confirmed deleted.
    Engine::Routine AnswerAsks(std::vector<MessageBox> asks);
    Engine::Routine AcceptLives(std::vector<MessageBox> lives);
    Engine::Routine AcceptPresents(std::vector<MessageBox> presents);
    // The present flow of the friend picker: the player (when chosen) buys the costume first,
    // then the others get it as a present.
    Engine::Routine SendPresentTo(std::vector<std::string> selected, OnComplete oncomplete);

    // ---- rankings -----------------------------------------------------------------------------
    // Everyone with a score on `level`, best first; equal scores keep the table's order.
    std::vector<std::string> GetRankScoreList(int level) const;
    // 1-based place of `fbid` in that list, or 9999.
    int GetScoreRank(const std::string& fbid, int level) const;
    // Signed in, and a friend who plays has a score on `level`.
    bool IsBeatableScore(int level) const;
    // A friend who plays is at `level` now.
    bool IsBeatableLevel(int level) const;
    // The first friend who plays below the player on `level` (the one just overtaken), skipping
    // companions; "" when there is none or the player has no score there.
    std::string GetBeatScoreFriend(int level) const;
    // One of the friends who play standing at `level`, drawn uniformly; "" for none.
    std::string GetRankLevelList(int level) const;
    int GetTournamentScore(const std::string& id) const;
    // The current turn (entry 0) and the previous one (entry -1), best first, ties in table order.
    std::vector<std::string> GetTournamentRankList() const;
    int GetTournamentRank(const std::string& fbid) const;
    std::vector<std::string> GetTournamentRankListLast() const;
    int GetTournamentRankLast(const std::string& fbid) const;
    // A friend who plays took part in the previous turn.
    bool IsExistTournamentLastScores() const;
    // Clears both tournament entries of the player and of everyone but the companions, whose
    // entries stand for the companions' play of every turn.
    void InitTournamentScores();
    // Reads the turn's scores from the backend into the table; none when nothing was asked.
    Engine::RoutineHandle RefreshTournamentInfo();
    // Before the turn's end the configured turn's scores go to entry 0 and the turn before's to
    // entry -1; from the end on, the configured turn's go to entry -1 and the rest is ignored.
    void CBRequestTournamentData(const std::optional<std::string>& error, const std::optional<std::string>& data);
    // After a won level whose score beat the player's best (already stored): which friends were
    // overtaken, raising the beat pages' flags; returns the player's new rank on `level`.
    int BeatChecks(int level, int oldRank);

    // ---- the tournament -------------------------------------------------------------------------
    // The tournament entry: the sign-in request for a guest; otherwise the turn the player takes
    // part in follows the configured one, the scores are read, and the tournament page or its
    // result page opens (or nothing, when no turn runs).
    Engine::Routine OnStartTournament();

private:
    // Deletes `msgs` from the backend; `confirmed` runs, as soon as the answer is in, with those
    // it confirmed deleted (it never runs when nothing could be sent). None when nothing started.
    // Takes the messages this device granted before out of `msgs` and out of the inbox, and
    // deletes them from the backend without granting them again.
    Engine::RoutineHandle ForgetGranted(std::vector<MessageBox>& msgs);
    Engine::RoutineHandle DeleteConfirmed(std::vector<MessageBox> msgs, std::function<void(const std::vector<MessageBox>&)> confirmed);
    void RemoveFromInbox(const std::vector<MessageBox>& handled);
    void AddFriendEntry(const FBUserInfo& info);
};

}  // namespace Kestrel
