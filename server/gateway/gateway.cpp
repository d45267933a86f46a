/*
 * Turns one request into one reply by path, with rate limiting kept apart from routing. Handle
 * runs Admit and then Serve, while the HTTP server calls the two itself so that a 429 can go out
 * before the body is read. Serve picks the route and turns what the handlers throw into replies.
 * The two API routes pass through HandleApi, which checks the key, the body size and the bearer
 * token before it parses JSON and hands over to the document or identity handler.
 */
#include "server/gateway/gateway.h"

#include <cctype>

#include "engine/json_full.h"
#include "engine/log.h"
#include "server/common/crypto.h"
#include "server/common/request_json.h"
#include "server/gateway/health_check.h"
#include "server/store/store.h"

namespace Kestrel::Server {
namespace {

constexpr size_t kMaxBodyDepth = 40;

// Compares byte by byte, so "BEARER x" matches the prefix "Bearer ". The cast to unsigned char is
// needed because tolower is undefined for negative char values.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// API routes get the typed error shape, other routes a plain message. The exception's own text
// goes only to the log.
Reply Fault(bool typed, const char* type) {
    if (!typed) return MessageReply(500, "Internal server error");
    return ApiError(500, type, "Internal server error").ToReply();
}

}  // namespace

// Members are built in their declared order: config_ must precede everything that reads it, since
// the parameter has been moved from, and tokens_ must precede identities_, which takes a reference
// to it. With no burst set, the burst equals the rate: a limit of 5 and a burst of 0 give 5.
Gateway::Gateway(Store& store, GatewayConfig config, std::unique_ptr<TokenValidator> tokens)
    : store_(store),
      config_(std::move(config)),
      tokens_(std::make_unique<CachingTokenValidator>(std::move(tokens), config_.tokenCacheMs)),
      limiter_(config_.rateLimit, config_.rateBurst > 0 ? config_.rateBurst : config_.rateLimit),
      documents_(store, DocumentLimits{config_.maxBatchGetKeys, config_.checkFriendships}),
      identities_(store, *tokens_, config_.identityPoolId),
      episodes_(config_.contentDir),
      social_(store, config_.social) {}

namespace {
// The routes whose requests count against the rate limit (the health check does not).
bool RateLimited(const Request& request, bool devSocial) {
    // Must list the same paths as Serve. Methods left out here, such as GET on an API route, cost
    // no allowance.
    const std::string& path = request.path;
    if (path == "/prod/dynamodb/" || path == "/prod/dynamodb" || path == "/prod/cognito/" || path == "/prod/cognito")
        return request.method == "POST";
    if (path.rfind("/games/", 0) == 0) return request.method == "GET" || request.method == "HEAD";
    return devSocial && (path == "/social" || path.rfind("/social/", 0) == 0);
}
}  // namespace

Reply Gateway::Handle(const Request& request) {
    if (auto refusal = Admit(request)) return std::move(*refusal);
    return Serve(request);
}

std::optional<Reply> Gateway::Admit(const Request& request) {
    if (!limiter_.enabled() || !RateLimited(request, config_.devSocial)) return std::nullopt;
    if (limiter_.Admit(request.remoteAddr)) return std::nullopt;
    return MessageReply(429, "Too Many Requests");
}

bool Gateway::AdmitsConnection(const std::string& address) const { return limiter_.WouldAdmit(address); }

Reply Gateway::Serve(const Request& request) {
    const std::string& path = request.path;
    bool dynamo = path == "/prod/dynamodb/" || path == "/prod/dynamodb";
    bool cognito = path == "/prod/cognito/" || path == "/prod/cognito";
    try {
        if (dynamo || cognito) {
            if (request.method != "POST") return MessageReply(405, "Method Not Allowed");
            return HandleApi(request, cognito);
        }
        if (path == "/health") return HealthCheck::Answer(store_);
        if (path.rfind("/games/", 0) == 0) {
            if (request.method != "GET" && request.method != "HEAD") return MessageReply(405, "Method Not Allowed");
            // /games/<title>/episode/<file>
            std::string_view rest = std::string_view(path).substr(7);
            // For "/games/abc/episode/one.bin" rest is "abc/episode/one.bin": the slash at 3 gives
            // the title "abc", and dropping the 8 characters of "episode/" leaves "one.bin".
            size_t slash = rest.find('/');
            if (slash == std::string_view::npos) return MessageReply(404, "Not Found");
            std::string_view title = rest.substr(0, slash);
            rest.remove_prefix(slash + 1);
            if (rest.rfind("episode/", 0) != 0) return MessageReply(404, "Not Found");
            return episodes_.Serve(title, rest.substr(8));
        }
        if (config_.devSocial && (path == "/social" || path.rfind("/social/", 0) == 0)) {
            // Dropping 7 characters leaves "" for "/social" and "/x" for "/social/x".
            return social_.Handle(request, std::string_view(path).substr(7));
        }
        return MessageReply(404, "Not Found");
    } catch (const ApiError& e) {
        // An ApiError becomes its own reply and is not counted in faults_.
        return e.ToReply();
    } catch (const std::exception& e) {
        ++faults_;
        Engine::Log::Error(std::string("request failed: ") + e.what());
        return Fault(dynamo || cognito, cognito ? ErrorType::kInternalError : ErrorType::kInternal);
    } catch (...) {
        ++faults_;
        Engine::Log::Error("request failed: unknown fault");
        return Fault(dynamo || cognito, cognito ? ErrorType::kInternalError : ErrorType::kInternal);
    }
}

Reply Gateway::HandleApi(const Request& request, bool cognito) {
    std::string key = request.Header("x-api-key");
    // The empty check comes first, so an empty configured key admits nobody.
    if (key.empty() || !Crypto::ConstantTimeEquals(key, config_.apiKey)) return MessageReply(403, "Forbidden");
    if (request.body.size() > config_.maxBodyBytes) return MessageReply(413, "Request Too Long");

    Caller caller;
    std::string auth = request.Header("Authorization");
    // A request without this header goes on with no socialId set; one with a bad header is
    // refused.
    if (!auth.empty()) {
        if (!StartsWithNoCase(auth, "Bearer ")) return MessageReply(401, "Unauthorized");
        std::string token = auth.substr(7);
        while (!token.empty() && token.front() == ' ') token.erase(0, 1);
        // An empty token or one over 4096 bytes is refused without asking the validator.
        auto info = token.empty() || token.size() > 4096 ? std::nullopt : tokens_->Validate(token);
        if (!info) return MessageReply(401, "Unauthorized");
        caller.socialId = info->userId;
    }

    Engine::Json body;
    std::string error;
    if (request.body.empty()) throw Serialization("The request body is empty");
    if (!ReadJson(request.body, body, &error, kMaxBodyDepth)) {
        // Caps the parser's text at 200 bytes before it joins the error message.
        if (error.size() > 200) error.resize(200);
        throw Serialization("The request body is not valid JSON: " + error);
    }
    std::string answer = cognito ? identities_.Handle(body, caller) : documents_.Handle(body, caller);
    Reply r = JsonReply(200, std::move(answer));
    r.contentType = "application/json";
    return r;
}

}  // namespace Kestrel::Server
