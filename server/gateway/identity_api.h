#pragma once
// The gateway's `cognito` function: resolves the caller's cloud identity (creating it, or tying it
// to the social account whose token comes along) and synchronises one data set of it.
#include <string>

#include "engine/json.h"
#include "server/gateway/document_api.h"

namespace Kestrel::Server {

class Store;
class TokenValidator;

class IdentityApi {
public:
    // `poolId` empty accepts any well-formed identity pool id.
    IdentityApi(Store& store, TokenValidator& tokens, std::string poolId)
        : store_(store), tokens_(tokens), poolId_(std::move(poolId)) {}
    std::string Handle(const Engine::Json& body, const Caller& caller);

private:
    std::string ResolveIdentity(const std::string& requested, const std::string& pool, const std::string& socialId);

    Store& store_;
    TokenValidator& tokens_;
    std::string poolId_;
};

inline constexpr size_t kMaxDatasetRecords = 1024;
inline constexpr size_t kMaxDatasetBytes = 1024 * 1024;
inline constexpr size_t kMaxRecordKeyBytes = 1024;

// "region:uuid" with a plain region name and a lower-case UUID.
bool WellFormedIdentityId(const std::string& id);
bool WellFormedPoolId(const std::string& id);

}  // namespace Kestrel::Server
