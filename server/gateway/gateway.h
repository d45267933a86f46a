#pragma once
// The whole request handling of plumtide-server, as one function from a request to an answer:
// routing, the API key, bearer tokens, rate limits and body caps, and the handlers behind them.
// It never throws; a client's mistake gets its error shape, a fault of the server a 500.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "server/content/episode_files.h"
#include "server/devsocial/dev_social.h"
#include "server/gateway/api_error.h"
#include "server/gateway/document_api.h"
#include "server/gateway/identity_api.h"
#include "server/gateway/rate_limiter.h"
#include "server/gateway/request.h"
#include "server/gateway/token_validator.h"

namespace Kestrel::Server {

class Store;

struct GatewayConfig {
    std::string apiKey;          // required: the game's x-api-key
    std::string identityPoolId;  // "" accepts any well-formed pool id
    size_t maxBodyBytes = 1u << 20;
    std::string contentDir;      // episode files; "" serves none
    bool devSocial = false;      // serve the social stand-in under /social/
    DevSocialConfig social;
    double rateLimit = 0;        // requests per second per client address; 0 = unlimited
    double rateBurst = 0;
    // How long a token check of an outside social network is trusted (a revoked token keeps
    // working this long). Checks against this server's own social stand-in are never cached.
    int64_t tokenCacheMs = 60'000;
    // Keys one batch read may carry: as many as the largest friend list needs.
    size_t maxBatchGetKeys = 1000;
    // The social stand-in of this store is the social network, so it knows who is friends with
    // whom: lives and presents go to friends only.
    bool checkFriendships = false;
};

class Gateway {
public:
    // `tokens` checks bearer tokens (wrapped in a cache here).
    Gateway(Store& store, GatewayConfig config, std::unique_ptr<TokenValidator> tokens);
    // Admit, then Serve.
    Reply Handle(const Request& request);
    // The rate limit of the request's route, decided from its line and headers alone: the 429
    // answer when the caller is over it, none when the request may go on.
    std::optional<Reply> Admit(const Request& request);
    // Whether a new connection from `address` may be taken (it is not over its rate right now);
    // takes nothing from the allowance.
    bool AdmitsConnection(const std::string& address) const;
    // Everything but the rate limit.
    Reply Serve(const Request& request);

    // Before serving starts.
    void SetPublicUrl(std::string url) { social_.SetPublicUrl(std::move(url)); }

    Store& store() { return store_; }
    CachingTokenValidator& tokens() { return *tokens_; }
    uint64_t faults() const { return faults_.load(); }

private:
    Reply HandleApi(const Request& request, bool cognito);

    Store& store_;
    GatewayConfig config_;
    std::unique_ptr<CachingTokenValidator> tokens_;
    RateLimiter limiter_;
    DocumentApi documents_;
    IdentityApi identities_;
    EpisodeFiles episodes_;
    DevSocial social_;
    std::atomic<uint64_t> faults_{0};
};

}  // namespace Kestrel::Server
