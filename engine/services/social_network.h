#pragma once
// The social network as the game sees it: initialise and activate, sign in with read or publish
// permissions, sign out, the current access token, graph reads, app requests to friends and
// application events. Answers arrive on the main thread, possibly before the call returns.
//
// Signing in may need the player (an account name and a password): the network then asks
// through the credentials prompt the game installs, and the game answers with SubmitCredentials
// or CancelCredentials. Without a prompt such a sign-in fails at once.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/date_time.h"

namespace Kestrel::Engine {

struct SocialAccessToken {
    std::string userId;
    std::string tokenString;
    DateTime expirationTime;  // UTC
    std::vector<std::string> permissions;
    bool HasPermission(const std::string& permission) const;
};

struct SocialLoginResult {
    bool cancelled = false;
    std::string error;  // "" when the sign-in succeeded or was cancelled
    bool ok() const { return !cancelled && error.empty(); }
};

struct SocialGraphResult {
    std::string error;      // "" on success
    std::string rawResult;  // the answer's JSON text
};

struct SocialAppRequest {
    std::string message;
    std::string title;
    std::string actionType;  // "send", "askfor" or "" for a plain request
    std::string objectId;
    std::vector<std::string> to;       // receivers; empty: the player chooses (filters apply)
    std::vector<std::string> filters;  // "app_users", "app_non_users"
    std::string data;
};

struct SocialAppRequestResult {
    bool cancelled = false;
    std::string error;      // "" on success
    std::string rawResult;  // JSON text: "request" and the receivers under "to"
};

// What the player typed on the sign-in page.
struct SocialCredentials {
    std::string account;
    std::string password;
    bool createAccount = false;
    std::string displayName;  // for a new account; the account name when empty
};

class SocialNetwork {
public:
    using InitCallback = std::function<void()>;
    using HideCallback = std::function<void(bool isGameShown)>;
    using LoginCallback = std::function<void(const SocialLoginResult&)>;
    using GraphCallback = std::function<void(const SocialGraphResult&)>;
    using AppRequestCallback = std::function<void(const SocialAppRequestResult&)>;
    // Asked when a sign-in needs the player; `problem` says why the last answer failed ("" the
    // first time).
    using CredentialsPrompt = std::function<void(const std::string& problem)>;

    virtual ~SocialNetwork() = default;

    // `onHide` hears when the network's own screens cover the game (false) and leave it (true).
    virtual void Init(InitCallback onInit, HideCallback onHide) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;

    virtual bool IsLoggedIn() const = 0;
    virtual std::optional<SocialAccessToken> CurrentAccessToken() const = 0;
    // The signed-in player's name and e-mail as the sign-in told them ("" when unknown).
    virtual std::string UserName() const = 0;
    virtual std::string Email() const = 0;

    virtual void LogInWithReadPermissions(std::vector<std::string> permissions, LoginCallback done) = 0;
    virtual void LogInWithPublishPermissions(std::vector<std::string> permissions, LoginCallback done) = 0;
    virtual void LogOut() = 0;

    virtual void SetCredentialsPrompt(CredentialsPrompt prompt) = 0;
    virtual void SubmitCredentials(SocialCredentials credentials) = 0;
    virtual void CancelCredentials() = 0;
    // A sign-in is waiting for the player's credentials.
    virtual bool AwaitingCredentials() const = 0;

    // A GET of a graph path ("me?fields=name", "/me/friends?limit=50").
    virtual void API(std::string query, GraphCallback done) = 0;
    virtual void AppRequest(SocialAppRequest request, AppRequestCallback done) = 0;
    virtual void LogAppEvent(std::string name, std::map<std::string, std::string> parameters) = 0;
    // How the network may use what the game tells it ("LDU": limited data use).
    virtual void SetDataProcessingOptions(std::vector<std::string> options) = 0;

    // Makes `idOrName` (a player's id, else a player's name) a friend of the signed-in player.
    // The answer's rawResult holds the friend's "id" and "name".
    virtual void AddFriend(std::string idOrName, GraphCallback done) = 0;

    // The installed network, or none (headless runs and most tests have none).
    static SocialNetwork* installed();
    static void Install(SocialNetwork* network);  // not owned; nullptr uninstalls
};

}  // namespace Kestrel::Engine
