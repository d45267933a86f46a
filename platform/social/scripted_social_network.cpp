/*
 * Plays a social network from accounts in memory, answering inside each call so that tests need no
 * waiting. Tests add accounts and set the script fields, then the game signs in through the prompt
 * and SubmitCredentials, or a test does so directly with SignInAs. The one current token decides
 * what the graph reads, app requests and friend calls answer. Reads and app requests are recorded
 * before any check, so refused ones show up in the lists too.
 */
#include "platform/social/scripted_social_network.h"

#include <algorithm>

#include "engine/json_full.h"

namespace Kestrel::Platform {
namespace {
using Engine::Json;

// The number after "limit=" in a graph path, or `fallback`.
size_t LimitOf(const std::string& query, size_t fallback) {
    // "me/friends?limit=2" finds the key at 11 and reads digits from 17, giving 2. Both "limit=0"
    // and "limit=x" end with 0 and so give the fallback.
    size_t at = query.find("limit=");
    if (at == std::string::npos) return fallback;
    size_t n = 0;
    for (size_t i = at + 6; i < query.size() && query[i] >= '0' && query[i] <= '9'; ++i) n = n * 10 + size_t(query[i] - '0');
    return n ? n : fallback;
}

// Makes paths comparable: "/me/friends?limit=5" becomes "me/friends".
std::string Path(std::string query) {
    while (!query.empty() && query.front() == '/') query.erase(0, 1);
    return query.substr(0, query.find('?'));
}
}  // namespace

ScriptedSocialNetwork::ScriptedSocialNetwork() = default;

ScriptedSocialNetwork::~ScriptedSocialNetwork() {
    if (SocialNetwork::installed() == this) SocialNetwork::Install(nullptr);
}

ScriptedSocialNetwork::Account& ScriptedSocialNetwork::AddAccount(std::string id, std::string name, std::string password) {
    // Adding an id again changes its name and password but keeps its friends, email and picture.
    // The returned reference stays valid as more accounts are added, since map entries do not
    // move.
    Account& a = accounts_[id];
    a.id = id;
    a.name = std::move(name);
    a.password = std::move(password);
    return a;
}

void ScriptedSocialNetwork::MakeFriends(const std::string& a, const std::string& b) {
    Account* x = FindAccount(a);
    Account* y = FindAccount(b);
    if (!x || !y) return;
    // Each side is checked on its own, so repeating the call adds no duplicates.
    if (std::find(x->friends.begin(), x->friends.end(), b) == x->friends.end()) x->friends.push_back(b);
    if (std::find(y->friends.begin(), y->friends.end(), a) == y->friends.end()) y->friends.push_back(a);
}

// The id is not checked: with an unknown one the player counts as signed in, but UserName is ""
// and graph reads answer "unknown user".
void ScriptedSocialNetwork::SignInAs(const std::string& id, std::vector<std::string> permissions) {
    Engine::SocialAccessToken t;
    t.userId = id;
    t.tokenString = "token-" + id;
    t.expirationTime = Engine::DateTime::UtcNow().AddDays(30);
    t.permissions = std::move(permissions);
    current_ = t;
}

ScriptedSocialNetwork::Account* ScriptedSocialNetwork::FindAccount(const std::string& id) {
    auto it = accounts_.find(id);
    return it == accounts_.end() ? nullptr : &it->second;
}

std::string ScriptedSocialNetwork::PictureOf(const Account& a) const {
    return a.pictureUrl.empty() ? pictureBase + "silhouette/" + a.id + ".png" : a.pictureUrl;
}

void ScriptedSocialNetwork::Init(InitCallback onInit, HideCallback onHide) {
    onHide_ = std::move(onHide);
    onInit_ = std::move(onInit);
    // When this is false the callback waits, and IsInitialized stays false, until the test calls
    // CompleteInit.
    if (initializesAtOnce) CompleteInit();
}

void ScriptedSocialNetwork::CompleteInit() {
    initialized_ = true;
    if (InitCallback done = std::move(onInit_)) done();
}

void ScriptedSocialNetwork::CoverGame(bool isGameShown) {
    hideCalls.push_back(isGameShown);
    if (onHide_) onHide_(isGameShown);
}

std::string ScriptedSocialNetwork::UserName() const {
    if (!current_) return "";
    auto it = accounts_.find(current_->userId);
    return it == accounts_.end() ? "" : it->second.name;
}

std::string ScriptedSocialNetwork::Email() const {
    if (!current_) return "";
    auto it = accounts_.find(current_->userId);
    return it == accounts_.end() ? "" : it->second.email;
}

void ScriptedSocialNetwork::LogInWithReadPermissions(std::vector<std::string> permissions, LoginCallback done) {
    if (current_ && std::all_of(permissions.begin(), permissions.end(),
                                [this](const std::string& p) { return current_->HasPermission(p); })) {
        if (done) done({});
        return;
    }
    // Looked at only after the granted-permissions test, so a scripted Cancel or Fail does not
    // touch a log-in that needs nothing new. It stays in force until the test changes it.
    if (nextLogin == NextLogin::Cancel) {
        if (done) done({true, ""});
        return;
    }
    if (nextLogin == NextLogin::Fail || !prompt_) {
        if (done) done({false, "sign-in failed"});
        return;
    }
    // Must be set before the prompt runs, since a test's prompt may call SubmitCredentials
    // straight away.
    pending_ = Pending{std::move(permissions), std::move(done)};
    ++prompts;
    prompt_("");
}

void ScriptedSocialNetwork::LogInWithPublishPermissions(std::vector<std::string> permissions, LoginCallback done) {
    // Publishing adds to what was granted already.
    if (current_) {
        for (auto& p : permissions)
            if (!current_->HasPermission(p)) current_->permissions.push_back(p);
        if (done) done({});
        return;
    }
    LogInWithReadPermissions(std::move(permissions), std::move(done));
}

void ScriptedSocialNetwork::SubmitCredentials(Engine::SocialCredentials c) {
    if (!pending_) return;
    Account* a = FindAccount(c.account);
    if (c.createAccount) {
        // An empty account name or password gets the same answer as a taken name. The request
        // stays pending, so another submit can follow.
        if (a || c.account.empty() || c.password.empty()) {
            lastProblem = "That account name is taken";
            ++prompts;
            if (prompt_) prompt_(lastProblem);
            return;
        }
        a = &AddAccount(c.account, c.displayName.empty() ? c.account : c.displayName, c.password);
    }
    // A newly made account passes this test with the password it was just given and goes on to the
    // sign-in.
    if (!a || a->password != c.password) {
        lastProblem = "Invalid username or password";
        ++prompts;
        if (prompt_) prompt_(lastProblem);
        return;
    }
    // The request is cleared and the token set before the callback runs, so the callback sees a
    // signed-in player and may start a new log-in.
    Pending p = std::move(*pending_);
    pending_.reset();
    SignInAs(a->id, p.permissions);
    if (p.done) p.done({});
}

void ScriptedSocialNetwork::CancelCredentials() {
    if (!pending_) return;
    Pending p = std::move(*pending_);
    pending_.reset();
    if (p.done) p.done({true, ""});
}

void ScriptedSocialNetwork::API(std::string query, GraphCallback done) {
    graphReads.push_back(query);
    if (!done) return;
    if (!current_) return done({"not signed in", ""});
    // Matching is by prefix with slashes and queries stripped: a failing "/me" also fails
    // "me/friends?limit=5", while "me/friends" leaves "me" working.
    for (const auto& failing : failingPaths)
        if (Path(query).rfind(Path(failing), 0) == 0) return done({"scripted failure", ""});
    const Account* me = FindAccount(current_->userId);
    if (!me) return done({"unknown user", ""});
    auto person = [this](const Account& a) {
        Json p = Json::object();
        p["id"] = a.id;
        p["name"] = a.name;
        p["picture"] = {{"data", {{"is_silhouette", a.pictureUrl.empty()}, {"url", PictureOf(a)}}}};
        return p;
    };
    const std::string path = Path(query);
    if (path == "me") {
        Json j = person(*me);
        // The email appears only when the account has one and the token grants it, so a test can
        // cover a player who withheld it.
        if (!me->email.empty() && current_->HasPermission("email")) j["email"] = me->email;
        return done({"", Engine::ToCompactJson(j)});
    }
    if (path == "me/friends") {
        if (!current_->HasPermission("user_friends")) return done({"Requires user_friends permission", ""});
        Json data = Json::array();
        const size_t limit = LimitOf(query, 25);
        for (const auto& id : me->friends) {
            // Counts the people listed, not the ids looked at: a friend id without an account is
            // skipped and uses up none of the limit.
            if (data.size() >= limit) break;
            if (const Account* f = FindAccount(id)) data.push_back(person(*f));
        }
        Json j = Json::object();
        j["data"] = std::move(data);
        j["paging"] = Json::object();
        return done({"", Engine::ToCompactJson(j)});
    }
    done({"Unsupported get request.", ""});
}

void ScriptedSocialNetwork::AppRequest(Engine::SocialAppRequest request, AppRequestCallback done) {
    // Recorded first, and the size then numbers the answer: the first request is "req1", and after
    // one cancelled request the next is "req2". The sender is "" when nobody is signed in.
    appRequests.push_back({request, current_ ? current_->userId : ""});
    if (!done) return;
    if (cancelAppRequests) return done({true, "", ""});
    if (failAppRequests || !current_) return done({false, "app request failed", ""});
    Json j = Json::object();
    j["request"] = "req" + std::to_string(appRequests.size());
    if (answerToAsText) {
        std::string to;
        for (const auto& id : request.to) to += (to.empty() ? "" : ",") + id;
        j["to"] = to;
    } else {
        j["to"] = request.to;
    }
    done({false, "", Engine::ToCompactJson(j)});
}

void ScriptedSocialNetwork::LogAppEvent(std::string name, std::map<std::string, std::string>) { events.push_back(name); }

void ScriptedSocialNetwork::AddFriend(std::string idOrName, GraphCallback done) {
    if (!current_) {
        if (done) done({"not signed in", ""});
        return;
    }
    Account* other = FindAccount(idOrName);
    // Names are tried only when no id matches. If several accounts share the name, the last in id
    // order is taken.
    if (!other)
        for (auto& [id, a] : accounts_)
            if (a.name == idOrName) other = &a;
    if (!other || other->id == current_->userId) {
        if (done) done({"No player has that id or name", ""});
        return;
    }
    // There is no request to accept: both accounts list each other at once.
    MakeFriends(current_->userId, other->id);
    if (done) done({"", Engine::ToCompactJson(Json{{"id", other->id}, {"name", other->name}, {"success", true}})});
}

}  // namespace Kestrel::Platform
