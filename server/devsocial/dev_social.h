#pragma once
// A stand-in for the social network, for development and tests: accounts and friendships kept in
// the backend's store, access tokens with an expiry, and the graph shapes the game reads
// (/me, /me/friends with data and paging, app requests, pictures, debug_token), account creation and
// friends added by id or name. Served under
// /social/ (an optional /vNN.N/ version segment is ignored).
#include <cstdint>
#include <string>
#include <string_view>

#include "server/devsocial/login_throttle.h"
#include "server/gateway/api_error.h"
#include "server/gateway/request.h"
#include "server/store/store.h"

namespace Kestrel::Server {

struct DevSocialConfig {
    std::string appId = "plumtide-dev";
    std::string appSecret;       // with it, debug_token accepts "<app id>|<secret>" as its access token
    std::string publicUrl;       // base of the picture links, e.g. "http://127.0.0.1:8080"
    int64_t tokenTtlSeconds = 60LL * 24 * 3600;
};

class DevSocial {
public:
    DevSocial(Store& store, DevSocialConfig config);
    // `path` is the part after "/social".
    Reply Handle(const Request& request, std::string_view path);
    // Set before serving starts (the port may be known only after binding).
    void SetPublicUrl(std::string url) { config_.publicUrl = std::move(url); }
    // Password sign-ins are slowed per account and per client address after a few failures.
    LoginThrottle& accountThrottle() { return accounts_; }
    LoginThrottle& addressThrottle() { return addresses_; }

    static constexpr const char* kAllScopes = "public_profile,email,user_friends,publish_actions";

    // Account administration (admin command, seed files, tests).
    static void CreateUser(Store& store, const std::string& id, const std::string& name, const std::string& email,
                           const std::string& pictureUrl, const std::string& password);
    // A new access token for the user; only its hash is stored, the text is returned once.
    static std::string IssueToken(Store& store, const std::string& userId, int64_t ttlSeconds,
                                  const std::string& scopes = kAllScopes);

private:
    struct Session {
        SocialUser user;
        TokenRecord token;
    };
    Session Authenticate(const Request& request);
    Reply Login(const Request& request);
    // A new account with a password, signed in at once.
    Reply CreateAccount(const Request& request);
    // The answer of a sign-in: a new token for the user with the scopes asked for.
    Reply TokenAnswer(const std::string& userId, const std::string* scopeParam);
    Reply Me(const Request& request);
    Reply Permissions(const Request& request);
    Reply Revoke(const Request& request);
    Reply Friends(const Request& request);
    // Makes a player (by id, else by an unambiguous name) the caller's friend.
    Reply AddFriend(const Request& request);
    Reply SendAppRequest(const Request& request);
    Reply ListAppRequests(const Request& request);
    Reply DeleteAppRequest(const Request& request, const std::string& id);
    Reply Picture(const Request& request, const std::string& userId);
    Reply DebugToken(const Request& request);

    Store& store_;
    DevSocialConfig config_;
    LoginThrottle accounts_;
    LoginThrottle addresses_;  // more lenient: many players may share one address
};

}  // namespace Kestrel::Server
