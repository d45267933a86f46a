#pragma once
// A social network kept in memory, for tests that run without a server: accounts with friends,
// the graph reads the game makes (/me and /me/friends) answered from them, app requests and
// events recorded, and failures scripted. Answers come at once, inside the call.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/services/social_network.h"

namespace Kestrel::Platform {

class ScriptedSocialNetwork final : public Engine::SocialNetwork {
public:
    struct Account {
        std::string id;
        std::string name;
        std::string email;
        std::string password;
        std::string pictureUrl;  // "" shows the network's silhouette
        std::vector<std::string> friends;
    };
    struct SentRequest {
        Engine::SocialAppRequest request;
        std::string from;
    };
    enum class NextLogin { AskPlayer, Cancel, Fail };

    ScriptedSocialNetwork();
    ~ScriptedSocialNetwork() override;

    // ---- the script -------------------------------------------------------------------------
    Account& AddAccount(std::string id, std::string name, std::string password = "pw");
    void MakeFriends(const std::string& a, const std::string& b);
    // Signs `id` in at once, as a sign-in kept from an earlier run does.
    void SignInAs(const std::string& id, std::vector<std::string> permissions = {"public_profile", "email", "user_friends"});
    Account* FindAccount(const std::string& id);

    NextLogin nextLogin = NextLogin::AskPlayer;
    bool initializesAtOnce = true;          // Init calls back inside the call
    std::set<std::string> failingPaths;     // graph reads whose path starts with one of these fail
    bool cancelAppRequests = false;
    bool failAppRequests = false;
    bool answerToAsText = false;            // "to" of an app request's answer as "a,b" instead of a list
    std::string pictureBase = "http://pictures.test/";

    // ---- what happened ----------------------------------------------------------------------
    std::vector<std::string> graphReads;
    std::vector<SentRequest> appRequests;
    std::vector<std::string> events;
    std::vector<std::string> dataProcessing;
    std::vector<bool> hideCalls;  // what the hide callback was told
    int prompts = 0;
    std::string lastProblem;

    // Finishes a pending Init (when initializesAtOnce is false).
    void CompleteInit();
    // Tells the game that the network's own screen covers it (false) or left it (true).
    void CoverGame(bool isGameShown);

    // ---- SocialNetwork ----------------------------------------------------------------------
    void Init(InitCallback onInit, HideCallback onHide) override;
    bool IsInitialized() const override { return initialized_; }
    void ActivateApp() override { ++activations; }
    bool IsLoggedIn() const override { return current_.has_value(); }
    std::optional<Engine::SocialAccessToken> CurrentAccessToken() const override { return current_; }
    std::string UserName() const override;
    std::string Email() const override;
    void LogInWithReadPermissions(std::vector<std::string> permissions, LoginCallback done) override;
    void LogInWithPublishPermissions(std::vector<std::string> permissions, LoginCallback done) override;
    void LogOut() override { current_.reset(); }
    void SetCredentialsPrompt(CredentialsPrompt prompt) override { prompt_ = std::move(prompt); }
    void SubmitCredentials(Engine::SocialCredentials credentials) override;
    void CancelCredentials() override;
    bool AwaitingCredentials() const override { return pending_.has_value(); }
    void API(std::string query, GraphCallback done) override;
    void AppRequest(Engine::SocialAppRequest request, AppRequestCallback done) override;
    void LogAppEvent(std::string name, std::map<std::string, std::string> parameters) override;
    void SetDataProcessingOptions(std::vector<std::string> options) override { dataProcessing = std::move(options); }
    void AddFriend(std::string idOrName, GraphCallback done) override;

    int activations = 0;

private:
    struct Pending {
        std::vector<std::string> permissions;
        LoginCallback done;
    };
    std::string PictureOf(const Account& a) const;
    std::map<std::string, Account> accounts_;
    std::optional<Engine::SocialAccessToken> current_;
    std::optional<Pending> pending_;
    CredentialsPrompt prompt_;
    InitCallback onInit_;
    HideCallback onHide_;
    bool initialized_ = false;
};

}  // namespace Kestrel::Platform
