/*
 * Checks access tokens and reports whose they are. Three sources stand behind one interface: a
 * lookup in the store, an HTTP query to a `debug_token` endpoint, and one that refuses every
 * token. CachingTokenValidator wraps a source and remembers its good answers for a limited time.
 * An empty result means the token was refused, while the remote source throws when the service
 * fails to answer, so a caller can tell an outage from a bad token.
 */
#include "server/gateway/token_validator.h"

#include <curl/curl.h>

#include <memory>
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
        // The store is asked by the token's SHA-256, not by the token itself.
        auto rec = store_.FindToken(Crypto::Sha256Hex(token));
        // An expiry of 0 counts as past here, whereas the remote check takes 0 as no expiry.
        if (!rec || rec->expiresMs <= NowMs()) return std::nullopt;
        return TokenInfo{rec->userId, rec->scopes, rec->expiresMs};
    }
    // Makes the caching wrapper pass each check through, so the store's current record decides.
    bool cacheable() const override { return false; }

private:
    Store& store_;
};

// libcurl may deliver one answer in several pieces, hence the appending. Returning less than was
// offered makes it abort the transfer, which Validate turns into an exception.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    auto* body = static_cast<std::string*>(out);
    size_t n = size * count;
    // A token check answers a few hundred bytes; anything far larger is not one.
    if (body->size() + n > 64 * 1024) return 0;
    body->append(data, n);
    return n;
}

// Unescaped, an '&' in a token would begin another query parameter. The buffer belongs to libcurl
// and goes back through curl_free, which accepts null.
std::string Escape(CURL* curl, const std::string& s) {
    char* e = curl_easy_escape(curl, s.c_str(), static_cast<int>(s.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

class RemoteValidator final : public TokenValidator {
public:
    // Trailing slashes are dropped because Validate adds its own before "debug_token".
    RemoteValidator(std::string url, std::string appId, std::string appToken)
        : url_(std::move(url)), appId_(std::move(appId)), appToken_(std::move(appToken)) {
        while (!url_.empty() && url_.back() == '/') url_.pop_back();
        curl_global_init(CURL_GLOBAL_DEFAULT);
    }

    std::optional<TokenInfo> Validate(const std::string& token) override {
        // A handle per call keeps threads from sharing one, and the unique_ptr frees it on every
        // return and throw below.
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
        if (!curl) throw std::runtime_error("token check: cannot start a transfer");
        std::string url = url_ + "/debug_token?input_token=" + Escape(curl.get(), token) +
                          "&access_token=" + Escape(curl.get(), appToken_);
        std::string body;
        CURL* c = curl.get();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        // Keeps libcurl from using signals for its timeouts, which does not work reliably with
        // several threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
        // Covers the whole transfer, connecting included.
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 5000L);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
        CURLcode rc = curl_easy_perform(c);
        if (rc != CURLE_OK) throw std::runtime_error(std::string("token check unreachable: ") + curl_easy_strerror(rc));
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        // A server error says nothing about the token, so it is not reported as a refusal. Other
        // statuses are judged by the body.
        if (status >= 500) throw std::runtime_error("token check failed: HTTP " + std::to_string(status));
        Engine::Json j;
        if (!Engine::ParseJson(body, j, nullptr, 8) || !j.is_object()) return std::nullopt;
        auto data = j.find("data");
        if (data == j.end() || !data->is_object()) return std::nullopt;
        auto get = [&](const char* k) -> const Engine::Json* {
            auto it = data->find(k);
            return it == data->end() ? nullptr : &*it;
        };
        const auto* valid = get("is_valid");
        const auto* user = get("user_id");
        // Types are tested before values are read, so an answer of the wrong shape ends as a
        // refusal.
        if (!valid || !valid->is_boolean() || !valid->get<bool>() || !user || !user->is_string()) return std::nullopt;
        // A valid token of another app is refused too, unless no app id is configured.
        if (!appId_.empty()) {
            const auto* app = get("app_id");
            if (!app || !app->is_string() || app->get<std::string>() != appId_) return std::nullopt;
        }
        TokenInfo info;
        info.userId = user->get<std::string>();
        // Seconds become milliseconds: 1700000000 is stored as 1700000000000. A value of 0 skips
        // the expiry test.
        if (const auto* exp = get("expires_at"); exp && exp->is_number_integer()) {
            info.expiresMs = exp->get<int64_t>() * 1000;
            if (info.expiresMs != 0 && info.expiresMs <= NowMs()) return std::nullopt;
        }
        // Joined with commas, skipping what is not a string: ["a", 3, "b"] gives "a,b".
        if (const auto* scopes = get("scopes"); scopes && scopes->is_array())
            for (const auto& s : *scopes)
                if (s.is_string()) info.scopes += (info.scopes.empty() ? "" : ",") + s.get<std::string>();
        return info;
    }

private:
    std::string url_, appId_, appToken_;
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
    // A ttl of 0 or less turns caching off.
    if (ttlMs_ <= 0 || !inner_->cacheable()) return inner_->Validate(token);
    std::string key = Crypto::Sha256Hex(token);
    int64_t now = NowMs();
    {
        // The lock is not held during the inner check, which may wait on the network. Two threads
        // may thus check the same new token at once; the later answer overwrites the earlier.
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
    // An entry must not outlive its token: with a ttl of 60000 and a token ending in 10000 ms, it
    // lasts 10000 ms.
    if (info->expiresMs > 0) until = std::min(until, info->expiresMs);
    std::lock_guard lock(mutex_);
    // Expired entries go first; if none had expired, the cache is emptied, which costs only
    // repeated checks.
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
