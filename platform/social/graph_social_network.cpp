/*
 * Talks to a graph-shaped HTTP service and keeps the player's sign-in between runs. A log-in
 * request waits as pending while the prompt asks the player; SubmitCredentials posts what was
 * typed, SignedIn turns the answer into a token, and Finish calls the requester back. A refused
 * password keeps the request pending and prompts again, so the requester hears only of success,
 * cancellation or replacement. The state sits behind a shared pointer of which requests hold only
 * a weak one, so late answers to a destroyed network are dropped. Init must run before a sign-in
 * saved in the file counts.
 */
#include "platform/social/graph_social_network.h"

#include <algorithm>

#include "engine/application.h"
#include "engine/http_client.h"
#include "engine/json_full.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/network_probe.h"
#include "engine/services/analytics_sink.h"
#include "platform/social/token_file.h"

namespace Kestrel::Platform {
namespace {
using Engine::Json;

// Empty items are dropped: "a,,b," gives a and b. After a trailing comma start equals the size,
// which substr still accepts; the search then finds no comma and the loop ends.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!item.empty()) out.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Undoes SplitCommas for items that are not empty and hold no comma themselves; "a,b" as one item
// would come back as two.
std::string JoinCommas(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ",") + i;
    return out;
}

// A member of another type counts as missing, so a numeric user_id reads as "" and SignedIn turns
// the answer down.
std::string TextMember(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The graph's answer to a refused token: the sign-in is over.
bool TokenRefused(const Engine::HttpResponse& r) {
    // Both the status and the integer code in the error object must match. A 401 with another
    // code, or with a body that is not JSON, leaves the player signed in.
    if (r.status != 400 && r.status != 401) return false;
    Json j;
    if (!Engine::ParseJson(r.body, j, nullptr, 4) || !j.is_object()) return false;
    auto e = j.find("error");
    if (e == j.end() || !e->is_object()) return false;
    auto code = e->find("code");
    return code != e->end() && code->is_number_integer() && code->get<int>() == 190;
}

constexpr const char* kUnreachable = "The sign-in service cannot be reached";
}  // namespace

namespace {
// Passwords and tokens travel only over https, or to a service on this machine: a plain http
// address elsewhere is refused (and every request then fails as with no service at all).
std::string SecureBaseUrl(std::string url) {
    if (url.starts_with("http://") && !Engine::IsLoopbackUrl(url)) {
        Engine::Log::Error("the social service " + Engine::Printable(url) +
                           " is refused: sign-ins go only over https, or to a service on this machine");
        return {};
    }
    return url;
}
}  // namespace

// Held by a shared_ptr from the start, which weak_from_this in Send relies on; a State made on the
// stack could not send.
struct GraphSocialNetwork::State : std::enable_shared_from_this<State> {
    GraphSocialOptions options;
    TokenFile file;
    bool initialized = false;
    std::optional<StoredSignIn> signIn;
    CredentialsPrompt prompt;
    struct Pending {
        std::vector<std::string> permissions;
        LoginCallback done;
    };
    std::optional<Pending> pending;
    // True from the post of the credentials until the sign-in fails or finishes, including the
    // profile read that follows a good answer. SubmitCredentials does nothing meanwhile.
    bool submitting = false;
    std::vector<std::string> dataProcessing;

    // The comma expression checks the base URL before the options are moved into place. file is
    // declared after options and so is built after it, which lets it read options.tokenFile;
    // swapping the two members would read an unbuilt string.
    explicit State(GraphSocialOptions o)
        : options((o.baseUrl = SecureBaseUrl(std::move(o.baseUrl)), std::move(o))),
          file(options.tokenFile.empty() ? Engine::Application::persistentDataPath() + "/social_signin.json" : options.tokenFile) {}

    // Compared with the clock on each call, so a sign-in can lapse between two calls with no
    // event. signIn itself stays set after that, which is why callers ask here and not whether
    // signIn has a value.
    bool LoggedIn() const { return signIn && signIn->token.expirationTime > Engine::DateTime::UtcNow(); }

    std::string Url(std::string path) const {
        std::string base = options.baseUrl;
        // Exactly one slash joins the two: base ".../social" and path "/me" give ".../social/me".
        // An empty base gets no slash, so a refused address leaves just "me", with no host to send
        // to.
        if (!base.empty() && base.back() != '/') base += '/';
        while (!path.empty() && path.front() == '/') path.erase(0, 1);
        return base + path;
    }

    // One request; the answer reaches `done` unless this network is gone by then.
    void Send(const std::string& method, const std::string& path, std::string form, const std::string& token,
              std::function<void(State&, const Engine::HttpResponse&)> done) {
        Engine::HttpRequest request;
        request.method = method;
        request.url = Url(path);
        request.body = std::move(form);
        if (!request.body.empty()) request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
        request.timeoutSeconds = options.timeoutSeconds;
        request.caFile = options.caFile;
        request.maxResponseBytes = 1u << 20;
        // A shared pointer captured here would keep State alive until the answer came, and
        // callbacks would run for a network that is already destroyed.
        std::weak_ptr<State> self = weak_from_this();
        Engine::HttpClient::main().Send(std::move(request), [self, done](const Engine::HttpResponse& r) {
            if (auto s = self.lock(); s && done) done(*s, r);
        });
    }

    std::string Token() const { return LoggedIn() ? signIn->token.tokenString : std::string(); }

    void Finish(const Engine::SocialLoginResult& result) {
        // The request is taken out before its callback runs, so the callback may start another
        // sign-in without having it wiped afterwards. The reset is needed because a moved-from
        // optional still has a value.
        std::optional<Pending> p = std::move(pending);
        pending.reset();
        submitting = false;
        if (p && p->done) p->done(result);
    }

    // A token answer of the sign-in or of a new account: keep it, learn the name, finish.
    void SignedIn(const Engine::HttpResponse& r) {
        Json j;
        // Without both a token and a user id there is no sign-in. Clearing submitting while the
        // request stays pending lets the player try again.
        if (!Engine::ParseJson(r.body, j, nullptr, 4) || !j.is_object() || TextMember(j, "access_token").empty() ||
            TextMember(j, "user_id").empty()) {
            submitting = false;
            if (prompt) prompt("The sign-in service answered something unexpected");
            return;
        }
        StoredSignIn s;
        s.token.tokenString = TextMember(j, "access_token");
        s.token.userId = TextMember(j, "user_id");
        // The lifetime is 60 days (5,184,000 seconds) when the answer names none. A given one is
        // held between 0 and 3650 days: -5 becomes 0, and a huge number becomes 315,360,000
        // seconds, which keeps the date arithmetic in range.
        int64_t seconds = 60LL * 24 * 3600;
        if (auto e = j.find("expires_in"); e != j.end() && e->is_number_integer()) seconds = std::max<int64_t>(0, e->get<int64_t>());
        s.token.expirationTime = Engine::DateTime::UtcNow().AddSeconds(static_cast<double>(std::min<int64_t>(seconds, 3650LL * 86400)));
        s.token.permissions = SplitCommas(TextMember(j, "granted_scopes"));
        signIn = s;
        // The token answer carries no name or email that is used, so they are read here. If this
        // read fails the sign-in still succeeds, with both left empty.
        Send("GET", "me?fields=id,name,email", "", s.token.tokenString, [](State& st, const Engine::HttpResponse& me) {
            Json who;
            if (me.ok() && Engine::ParseJson(me.body, who, nullptr, 4) && who.is_object() && st.signIn) {
                st.signIn->name = TextMember(who, "name");
                st.signIn->email = TextMember(who, "email");
            }
            // LogOut may have cleared the sign-in during the read; saving only what is still there
            // keeps the removed file from coming back.
            if (st.signIn) st.file.Save(*st.signIn);
            st.Finish({});
        });
    }
};

GraphSocialNetwork::GraphSocialNetwork(GraphSocialOptions options) : state_(std::make_shared<State>(std::move(options))) {}

GraphSocialNetwork::~GraphSocialNetwork() {
    // Leaves the installed network alone if another one has taken this one's place since.
    if (SocialNetwork::installed() == this) SocialNetwork::Install(nullptr);
}

// Passes the same check as the constructor, so a refused address replaces the old one with "".
// Requests already sent keep the URL they were built with.
void GraphSocialNetwork::SetBaseUrl(std::string baseUrl) { state_->options.baseUrl = SecureBaseUrl(std::move(baseUrl)); }
const std::string& GraphSocialNetwork::baseUrl() const { return state_->options.baseUrl; }
const std::string& GraphSocialNetwork::tokenFilePath() const { return state_->file.path(); }

// The sign-in is a page of the game itself: no screen of this network ever covers the game, so
// there is nothing to tell the hide callback.
void GraphSocialNetwork::Init(InitCallback onInit, HideCallback) {
    State& s = *state_;
    // The file is read on the first call only; a repeated Init just calls back and does not
    // overwrite a newer sign-in.
    if (!s.initialized) {
        s.signIn = s.file.Load();
        // An expired sign-in is worth nothing: the next sign-in asks again.
        if (s.signIn && !s.LoggedIn()) s.signIn.reset();
        s.initialized = true;
    }
    if (onInit) onInit();
}

bool GraphSocialNetwork::IsInitialized() const { return state_->initialized; }
void GraphSocialNetwork::ActivateApp() {}
bool GraphSocialNetwork::IsLoggedIn() const { return state_->LoggedIn(); }

std::optional<Engine::SocialAccessToken> GraphSocialNetwork::CurrentAccessToken() const {
    if (!state_->LoggedIn()) return std::nullopt;
    return state_->signIn->token;
}

std::string GraphSocialNetwork::UserName() const { return state_->LoggedIn() ? state_->signIn->name : std::string(); }
std::string GraphSocialNetwork::Email() const { return state_->LoggedIn() ? state_->signIn->email : std::string(); }

void GraphSocialNetwork::LogInWithReadPermissions(std::vector<std::string> permissions, LoginCallback done) {
    State& s = *state_;
    // An empty permission list passes this test, so a signed-in player is not asked again. An
    // expired sign-in fails it and goes on to the prompt.
    if (s.LoggedIn() && std::all_of(permissions.begin(), permissions.end(),
                                    [&s](const std::string& p) { return s.signIn->token.HasPermission(p); })) {
        if (done) done({});
        return;
    }
    if (!s.prompt) {
        if (done) done({false, "signing in needs the player's account"});
        return;
    }
    // A second sign-in replaces one still waiting for the player.
    if (s.pending) s.Finish({true, ""});
    // The new token replaces the old one, so permissions held before are asked for again: holding
    // email and asking for user_friends requests "user_friends,email". Otherwise the player would
    // lose email.
    std::vector<std::string> asked = permissions;
    if (s.signIn)
        for (const auto& p : s.signIn->token.permissions)
            if (std::find(asked.begin(), asked.end(), p) == asked.end()) asked.push_back(p);
    // Stored before the prompt runs, because a prompt that submits at once would find nothing
    // pending and be ignored.
    s.pending = State::Pending{std::move(asked), std::move(done)};
    s.prompt("");
}

void GraphSocialNetwork::LogInWithPublishPermissions(std::vector<std::string> permissions, LoginCallback done) {
    LogInWithReadPermissions(std::move(permissions), std::move(done));
}

void GraphSocialNetwork::LogOut() {
    State& s = *state_;
    // The token is read straight from signIn, as Token() is empty once the sign-in has expired.
    // Send copies it into the header, so signIn can be cleared right after.
    if (s.signIn) {
        // The service forgets the token too, so a copy of the file is worth nothing.
        s.Send("DELETE", "me/permissions", "", s.signIn->token.tokenString, {});
        s.signIn.reset();
    }
    s.file.Remove();
}

void GraphSocialNetwork::SetCredentialsPrompt(CredentialsPrompt prompt) { state_->prompt = std::move(prompt); }

void GraphSocialNetwork::SubmitCredentials(Engine::SocialCredentials c) {
    State& s = *state_;
    if (!s.pending || s.submitting) return;
    if (c.account.empty() || c.password.empty()) {
        if (s.prompt) s.prompt("Enter your account name and password");
        return;
    }
    s.submitting = true;
    std::string form = "username=" + FormEncode(c.account) + "&password=" + FormEncode(c.password) +
                       "&scope=" + FormEncode(JoinCommas(s.pending->permissions));
    // The name field goes only with a new account and falls back to the account name when the
    // player gave no display name.
    if (c.createAccount) form += "&name=" + FormEncode(c.displayName.empty() ? c.account : c.displayName);
    s.Send("POST", c.createAccount ? "accounts" : "oauth/access_token", std::move(form), "",
           [](State& st, const Engine::HttpResponse& r) {
               if (!st.pending) return;  // cancelled meanwhile
               if (r.ok()) {
                   st.SignedIn(r);
                   return;
               }
               // The request stays pending, so the player can correct the entry and submit again;
               // its callback is not called for a failed attempt.
               st.submitting = false;
               const std::string why = r.isNetworkError ? std::string(kUnreachable) : GraphErrorMessage(r.body, "The sign-in failed");
               if (st.prompt) st.prompt(why);
           });
}

void GraphSocialNetwork::CancelCredentials() {
    if (state_->pending) state_->Finish({true, ""});
}

bool GraphSocialNetwork::AwaitingCredentials() const { return state_->pending.has_value(); }

void GraphSocialNetwork::API(std::string query, GraphCallback done) {
    State& s = *state_;
    if (!s.LoggedIn()) {
        if (done) done({"not signed in", ""});
        return;
    }
    s.Send("GET", query, "", s.Token(), [done](State& st, const Engine::HttpResponse& r) {
        // Tested before the missing-callback return below, so a refused token ends the sign-in
        // even when the caller wants no answer.
        if (TokenRefused(r)) {
            // Revoked or expired on the service: this sign-in is over here too.
            st.signIn.reset();
            st.file.Remove();
        }
        if (!done) return;
        if (r.ok())
            done({"", r.body});
        else
            done({r.isNetworkError ? r.error : GraphErrorMessage(r.body, "graph request failed"), ""});
    });
}

void GraphSocialNetwork::AppRequest(Engine::SocialAppRequest request, AppRequestCallback done) {
    State& s = *state_;
    if (!s.LoggedIn()) {
        if (done) done({false, "not signed in", ""});
        return;
    }
    // The message is sent even when empty, the other fields only when they hold something. Lists
    // are joined first and encoded after: ids 1 and 2 travel as "1%2C2".
    std::string form = "message=" + FormEncode(request.message);
    if (!request.title.empty()) form += "&title=" + FormEncode(request.title);
    if (!request.actionType.empty()) form += "&action_type=" + FormEncode(request.actionType);
    if (!request.objectId.empty()) form += "&object_id=" + FormEncode(request.objectId);
    if (!request.data.empty()) form += "&data=" + FormEncode(request.data);
    if (!request.to.empty()) form += "&to=" + FormEncode(JoinCommas(request.to));
    if (!request.filters.empty()) form += "&filters=" + FormEncode(JoinCommas(request.filters));
    s.Send("POST", "me/apprequests", std::move(form), s.Token(), [done](State&, const Engine::HttpResponse& r) {
        if (!done) return;
        if (r.ok())
            done({false, "", r.body});
        else
            done({false, r.isNetworkError ? r.error : GraphErrorMessage(r.body, "app request failed"), ""});
    });
}

void GraphSocialNetwork::LogAppEvent(std::string name, std::map<std::string, std::string> parameters) {
    // The stand-in service keeps no application events; they join the game's own event log.
    Engine::AnalyticsEvent e;
    e.name = "social_" + name;
    e.time = Engine::DateTime::UtcNow();
    for (auto& [k, v] : parameters) e.params.emplace_back(k, v);
    // Each event says how it may be used.
    std::string use;
    // Options "a" and "b" become the single value "a,b"; with none set, the event gets no such
    // parameter.
    for (const std::string& o : state_->dataProcessing) use += (use.empty() ? "" : ",") + o;
    if (!use.empty()) e.params.emplace_back("data_processing_options", use);
    Engine::AnalyticsSink::main().Log(e);
}

void GraphSocialNetwork::SetDataProcessingOptions(std::vector<std::string> options) { state_->dataProcessing = std::move(options); }

void GraphSocialNetwork::AddFriend(std::string idOrName, GraphCallback done) {
    State& s = *state_;
    if (!s.LoggedIn()) {
        if (done) done({"not signed in", ""});
        return;
    }
    s.Send("POST", "me/friends", "friend=" + FormEncode(idOrName), s.Token(), [done](State&, const Engine::HttpResponse& r) {
        if (!done) return;
        if (r.ok())
            done({"", r.body});
        else
            done({r.isNetworkError ? std::string(kUnreachable) : GraphErrorMessage(r.body, "the friend was not added"), ""});
    });
}

std::string GraphSocialNetwork::FormEncode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: bytes above 127 would be negative in a signed char and index
    // outside the hex table. A space becomes %20, not a plus sign, and the two UTF-8 bytes C3 A9
    // become %C3%A9.
    for (unsigned char c : value) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
            c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string GraphSocialNetwork::GraphErrorMessage(const std::string& body, const std::string& fallback) {
    Json j;
    // A proxy's HTML page, a body without an error object and an empty message each give the
    // fallback, so the caller has some text to show.
    if (!Engine::ParseJson(body, j, nullptr, 4) || !j.is_object()) return fallback;
    auto e = j.find("error");
    if (e == j.end() || !e->is_object()) return fallback;
    std::string message = TextMember(*e, "message");
    if (message.empty()) return fallback;
    // Shown to the player: one short line.
    if (message.size() > 160) message = message.substr(0, 160);
    return message;
}

}  // namespace Kestrel::Platform
