#include "server/gateway/token_validator.h"

#include <httplib.h>

#include <stdexcept>

#include "engine/json_full.h"
#include "server/common/crypto.h"
#include "server/store/store.h"

namespace Kestrel::Server {
namespace {

class LocalValidator final : public TokenValidator {
public:
    explicit LocalValidator(Store& store) : store_(store) {}
    std::optional<TokenInfo> Validate(const std::string& token) override {
        auto rec = store_.FindToken(Crypto::Sha256Hex(token));
        if (!rec || rec->expiresMs <= NowMs()) return std::nullopt;
        return TokenInfo{rec->userId, rec->scopes, rec->expiresMs};
    }

private:
    Store& store_;
};

class RemoteValidator final : public TokenValidator {
public:
    RemoteValidator(std::string url, std::string appId, std::string appToken)
        : appId_(std::move(appId)), appToken_(std::move(appToken)) {
        // "http://host:port/prefix" into scheme+host and path prefix.
        size_t scheme = url.find("://");
        size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
        base_ = slash == std::string::npos ? url : url.substr(0, slash);
        prefix_ = slash == std::string::npos ? "" : url.substr(slash);
        while (!prefix_.empty() && prefix_.back() == '/') prefix_.pop_back();
    }

    std::optional<TokenInfo> Validate(const std::string& token) override {
        httplib::Client client(base_);
        client.set_connection_timeout(3);
        client.set_read_timeout(5);
        httplib::Params params{{"input_token", token}, {"access_token", appToken_}};
        auto res = client.Get(prefix_ + "/debug_token", params, httplib::Headers{});
        if (!res) throw std::runtime_error("token check unreachable: " + httplib::to_string(res.error()));
        if (res->status >= 500) throw std::runtime_error("token check failed: HTTP " + std::to_string(res->status));
        Engine::Json j;
        if (!Engine::ParseJson(res->body, j) || !j.is_object()) return std::nullopt;
        auto data = j.find("data");
        if (data == j.end() || !data->is_object()) return std::nullopt;
        auto get = [&](const char* k) -> const Engine::Json* {
            auto it = data->find(k);
            return it == data->end() ? nullptr : &*it;
        };
        const auto* valid = get("is_valid");
        const auto* user = get("user_id");
        if (!valid || !valid->is_boolean() || !valid->get<bool>() || !user || !user->is_string()) return std::nullopt;
        if (!appId_.empty()) {
            const auto* app = get("app_id");
            if (!app || !app->is_string() || app->get<std::string>() != appId_) return std::nullopt;
        }
        TokenInfo info;
        info.userId = user->get<std::string>();
        if (const auto* exp = get("expires_at"); exp && exp->is_number_integer()) {
            info.expiresMs = exp->get<int64_t>() * 1000;
            if (info.expiresMs != 0 && info.expiresMs <= NowMs()) return std::nullopt;
        }
        if (const auto* scopes = get("scopes"); scopes && scopes->is_array())
            for (const auto& s : *scopes)
                if (s.is_string()) info.scopes += (info.scopes.empty() ? "" : ",") + s.get<std::string>();
        return info;
    }

private:
    std::string base_, prefix_, appId_, appToken_;
};

class NoValidator final : public TokenValidator {
public:
    std::optional<TokenInfo> Validate(const std::string&) override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<TokenValidator> MakeLocalTokenValidator(Store& store) { return std::make_unique<LocalValidator>(store); }

std::unique_ptr<TokenValidator> MakeRemoteTokenValidator(std::string graphUrl, std::string appId,
                                                         std::string appToken) {
    return std::make_unique<RemoteValidator>(std::move(graphUrl), std::move(appId), std::move(appToken));
}

std::unique_ptr<TokenValidator> MakeNoTokenValidator() { return std::make_unique<NoValidator>(); }

CachingTokenValidator::CachingTokenValidator(std::unique_ptr<TokenValidator> inner, int64_t ttlMs, size_t capacity)
    : inner_(std::move(inner)), ttlMs_(ttlMs), capacity_(capacity) {}

std::optional<TokenInfo> CachingTokenValidator::Validate(const std::string& token) {
    std::string key = Crypto::Sha256Hex(token);
    int64_t now = NowMs();
    {
        std::lock_guard lock(mutex_);
        auto it = cache_.find(key);
        if (it != cache_.end()) {
            if (it->second.validUntilMs > now) return it->second.info;
            cache_.erase(it);
        }
    }
    // Only valid answers are cached: a token issued a moment after a failed check must work.
    auto info = inner_->Validate(token);
    if (!info) return std::nullopt;
    int64_t until = now + ttlMs_;
    if (info->expiresMs > 0) until = std::min(until, info->expiresMs);
    std::lock_guard lock(mutex_);
    if (cache_.size() >= capacity_) {
        for (auto it = cache_.begin(); it != cache_.end();)
            it = it->second.validUntilMs <= now ? cache_.erase(it) : std::next(it);
        if (cache_.size() >= capacity_) cache_.clear();
    }
    cache_[key] = {*info, until};
    return info;
}

void CachingTokenValidator::Clear() {
    std::lock_guard lock(mutex_);
    cache_.clear();
}

}  // namespace Kestrel::Server
