#pragma once
// Checks the social network's access tokens: which player a bearer token stands for.
//
// The development stand-in answers from the store, every time, so that a revoked token stops
// working at once (in every process that shares the store). A deployment against the real
// network asks its token-check endpoint; those answers are cached (by the token's hash, for the
// --token-cache-seconds setting) so a busy player does not cost a check per request, and a token
// revoked there stays usable here for at most that time.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace Kestrel::Server {

class Store;

struct TokenInfo {
    std::string userId;
    std::string scopes;
    int64_t expiresMs = 0;
};

class TokenValidator {
public:
    virtual ~TokenValidator() = default;
    // None when the token is unknown, expired or for another application. Throws StoreError (or
    // std::runtime_error for an unreachable token check) on a fault of the service itself.
    virtual std::optional<TokenInfo> Validate(const std::string& token) = 0;
    // Whether an answer may be reused for a while (false when asking costs no more than a lookup).
    virtual bool cacheable() const { return true; }
};

// Tokens issued by the development social stand-in of this server (same store).
std::unique_ptr<TokenValidator> MakeLocalTokenValidator(Store& store);
// The social network's debug_token endpoint at `graphUrl`; `appToken` is "<app id>|<secret>".
// Tokens issued to another application than `appId` are refused.
std::unique_ptr<TokenValidator> MakeRemoteTokenValidator(std::string graphUrl, std::string appId,
                                                         std::string appToken);
// Refuses every token (no social network configured).
std::unique_ptr<TokenValidator> MakeNoTokenValidator();

class CachingTokenValidator final : public TokenValidator {
public:
    CachingTokenValidator(std::unique_ptr<TokenValidator> inner, int64_t ttlMs = 60'000, size_t capacity = 100'000);
    // `ttlMs` 0 asks the inner check every time.
    std::optional<TokenInfo> Validate(const std::string& token) override;
    void Clear();

private:
    struct Entry {
        TokenInfo info;
        int64_t validUntilMs;
    };
    std::unique_ptr<TokenValidator> inner_;
    int64_t ttlMs_;
    size_t capacity_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> cache_;
};

}  // namespace Kestrel::Server
