/*
 * Serves a Graph-style social API over HTTP: a password sign-in or a new account yields an access
 * token, and its holder can read a profile, page through friends and exchange app requests. Handle
 * splits the path, picks the handler by path and method, and turns a thrown GraphError into the
 * JSON error reply, so handlers refuse by throwing. Handlers acting for a signed-in user begin
 * with Authenticate, whose Session holds the user and the token record; Login, CreateAccount,
 * Picture and DebugToken work without it. Lasting data goes through store_, while the two
 * throttles are touched by Login alone.
 */
#include "server/devsocial/dev_social.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <set>

#include "engine/json_full.h"
#include "server/common/crypto.h"
#include "server/content/episode_files.h"
#include "server/devsocial/picture.h"

namespace Kestrel::Server {
namespace {
using Engine::Json;

// Checked after duplicates are dropped; the error text in SendAppRequest repeats the number and
// has to change with it.
constexpr size_t kMaxRecipients = 50;
constexpr size_t kDefaultFriendsPage = 25;
constexpr size_t kMaxFriendsPage = 100;

// Thrown by the handlers and caught in Handle. `status` is the HTTP status, `code` the number
// inside the JSON body; a retryAfterSeconds of 0 leaves out the Retry-After header.
struct GraphError {
    int status;
    int code;
    std::string message;
    int64_t retryAfterSeconds = 0;
};

// The error type follows from the code alone: 190 (bad token or password) and 4 (throttled) give
// OAuthException, other codes GraphMethodException.
Reply GraphReply(const GraphError& e) {
    Json err = Json::object();
    err["message"] = e.message;
    err["type"] = e.code == 190 || e.code == 4 ? "OAuthException" : "GraphMethodException";
    err["code"] = e.code;
    err["fbtrace_id"] = Crypto::RandomToken(9);
    Json body = Json::object();
    body["error"] = std::move(err);
    Reply r = JsonReply(e.status, Engine::ToCompactJson(body));
    if (e.retryAfterSeconds > 0) r.headers.emplace_back("Retry-After", std::to_string(e.retryAfterSeconds));
    return r;
}

Reply Ok(const Json& j) { return JsonReply(200, Engine::ToCompactJson(j)); }

// Cuts at commas, trims spaces and tabs around each item and drops empty items: " a, ,b," gives
// "a" and "b". Duplicates stay, so callers that mind them remove them.
std::vector<std::string> SplitList(std::string_view s) {
    std::vector<std::string> out;
    size_t start = 0;
    // `<=` admits start == size after a trailing comma; substr at the very end is legal and gives
    // an empty item, which is dropped.
    while (start <= s.size()) {
        size_t c = s.find(',', start);
        std::string item(s.substr(start, c == std::string_view::npos ? std::string_view::npos : c - start));
        item.erase(0, item.find_first_not_of(" \t"));
        // On an item that is already empty the search gives npos, and npos + 1 wraps to 0, so the
        // erase is harmless.
        item.erase(item.find_last_not_of(" \t") + 1);
        if (!item.empty()) out.push_back(item);
        if (c == std::string_view::npos) break;
        start = c + 1;
    }
    return out;
}

// Compares whole list items instead of searching the text, so a scope that merely begins with the
// wanted name does not count.
bool HasScope(const std::string& scopes, std::string_view scope) {
    for (const auto& s : SplitList(scopes))
        if (s == scope) return true;
    return false;
}

// "id,name,picture.width(64).height(64)": the requested fields, with picture's size.
struct Fields {
    std::set<std::string> names;
    int pictureWidth = 50, pictureHeight = 50;
};

// Reads the number in ".name(number" within one field. In "picture.width(64)" the match is at 7,
// and adding the 5 letters of the name plus 2 for '.' and '(' gives 14, where "64" starts. At most
// four digits are read, so the int cannot overflow; 0 becomes 1, 9999 becomes 512, and no digit at
// all gives the fallback.
int SizeModifier(std::string_view field, std::string_view name, int fallback) {
    size_t p = field.find("." + std::string(name) + "(");
    if (p == std::string_view::npos) return fallback;
    p += name.size() + 2;
    int v = 0;
    size_t digits = 0;
    while (p < field.size() && std::isdigit(static_cast<unsigned char>(field[p])) && digits < 4) {
        v = v * 10 + (field[p++] - '0');
        ++digits;
    }
    return digits ? std::clamp(v, 1, 512) : fallback;
}

// Splits at commas outside brackets, so "id,friends{name,id}" names just "id" and "friends".
// Missing or empty text yields the defaults; names that no handler knows are kept and simply never
// looked up.
Fields ParseFields(const std::string* text, std::initializer_list<const char*> defaults) {
    Fields f;
    if (!text || text->empty()) {
        for (auto d : defaults) f.names.insert(d);
        return f;
    }
    std::string cur;
    int depth = 0;
    auto flush = [&] {
        if (cur.empty()) return;
        // The name ends at the first modifier or bracket; without one, find_first_of gives npos
        // and the whole text is the name.
        std::string base = cur.substr(0, cur.find_first_of(".{("));
        f.names.insert(base);
        if (base == "picture") {
            f.pictureWidth = SizeModifier(cur, "width", f.pictureWidth);
            f.pictureHeight = SizeModifier(cur, "height", f.pictureHeight);
        }
        cur.clear();
    };
    for (char c : *text) {
        if (c == '(' || c == '{') ++depth;
        // A stray closing bracket must not push the depth below 0, or later commas would no longer
        // split.
        if (c == ')' || c == '}') depth = std::max(0, depth - 1);
        if (c == ',' && depth == 0) {
            flush();
            continue;
        }
        if (c != ' ') cur += c;
    }
    // The last field has no comma after it, so it is flushed here.
    flush();
    return f;
}

// Keeps letters, digits and "-_.~" and writes each other byte as %XX: a space (0x20) becomes %20.
// The loop variable is unsigned because a negative char would break both isalnum and the index
// into the hex digits.
std::string UrlEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// UTC with whole seconds; the milliseconds are cut off, so 1500 gives 1970-01-01T00:00:01+0000.
// gmtime_r fills the local tm, where gmtime would use a buffer shared between threads.
std::string IsoTime(int64_t ms) {
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S+0000", &tm);
    return buf;
}

// Tighter than PlainSegment, which allows 128 characters. The 64 leave room for the prefix
// SendAppRequest puts before a recipient's id. As commas and slashes are excluded, an id also fits
// in a comma list and in one path segment.
bool PlainId(std::string_view id) { return !id.empty() && id.size() <= 64 && PlainSegment(id); }

// Text that may be stored: valid UTF-8 without NUL characters (PostgreSQL refuses anything else).
bool StorableText(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A
        // continuation byte in lead position, such as 0x80, matches no case and yields 0, which is
        // refused below.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || c == 0 || i + len > s.size()) return false;
        // Each following byte must have the form 10xxxxxx, so its top two bits equal 2. The length
        // test above keeps these reads inside the text.
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        if (len == 2 && c < 0xC2) return false;  // overlong
        if (len == 3) {
            unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
            if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return false;  // overlong, surrogates
        }
        if (len == 4) {
            unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
            // F0 followed by less than 90 is an overlong form; anything beyond F4 8F lies above
            // U+10FFFF, the last code point.
            if ((c == 0xF0 && c1 < 0x90) || c > 0xF4 || (c == 0xF4 && c1 >= 0x90)) return false;
        }
        i += len;
    }
    return true;
}

// Turns each character of a random token into a digit by its code modulo 10 ('A' is 65 and gives
// '5') and keeps at most 16. A leading 0 becomes 1, so the id keeps its length if a client reads
// it as a number.
std::string NumericId() {
    std::string raw = Crypto::RandomToken(12);
    std::string out;
    for (unsigned char c : raw) out += static_cast<char>('0' + c % 10);
    if (out[0] == '0') out[0] = '1';
    return out.substr(0, 16);
}

// Query and form parameters, plus the members of a JSON body.
std::vector<std::pair<std::string, std::string>> AllParams(const Request& r) {
    // The request's own parameters come first and Param returns the first match, so they win over
    // a JSON member of the same name.
    auto params = r.params;
    if (!r.body.empty() && r.body.front() == '{') {
        Json j;
        // A body that does not parse, nests too deeply or is no object adds nothing and raises no
        // error; the handler then reports whichever parameter it misses. Null members count as
        // absent. Numbers, booleans, arrays and objects are passed on as compact JSON text, which
        // is how a "to" array reaches SendAppRequest as a string starting with '['.
        if (Engine::ParseJson(r.body, j, nullptr, 8) && j.is_object())
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (it.value().is_string())
                    params.emplace_back(it.key(), it.value().get<std::string>());
                else if (!it.value().is_null())
                    params.emplace_back(it.key(), Engine::ToCompactJson(it.value()));
            }
    }
    return params;
}

// The pointer refers into `params`, so the vector must outlive it and must not grow meanwhile.
// Null means absent; a parameter that is present but empty gives a pointer to an empty string.
const std::string* Param(const std::vector<std::pair<std::string, std::string>>& params, std::string_view name) {
    for (const auto& [k, v] : params)
        if (k == name) return &v;
    return nullptr;
}

}  // namespace

DevSocial::DevSocial(Store& store, DevSocialConfig config)
    : store_(store),
      config_(std::move(config)),
      accounts_(LoginThrottle::Policy{5, 1000, 15 * 60'000, 15 * 60'000}),
      addresses_(LoginThrottle::Policy{20, 1000, 15 * 60'000, 15 * 60'000}) {}

// Creates the user or overwrites the one with the same id. Name, email and picture are replaced
// even by empty values, but an empty password keeps the stored hash and the creation time
// survives. A bad id throws std::invalid_argument, which Handle does not catch, unlike a
// GraphError.
void DevSocial::CreateUser(Store& store, const std::string& id, const std::string& name, const std::string& email,
                           const std::string& pictureUrl, const std::string& password) {
    if (!PlainId(id)) throw std::invalid_argument("a user id is 1 to 64 letters, digits, '_', '-' or '.'");
    SocialUser u;
    u.id = id;
    u.name = name;
    u.email = email;
    u.pictureUrl = pictureUrl;
    if (!password.empty()) u.passwordHash = Crypto::HashPassword(password);
    auto existing = store.GetSocialUser(id);
    if (existing && password.empty()) u.passwordHash = existing->passwordHash;
    u.createdMs = existing ? existing->createdMs : NowMs();
    store.PutSocialUser(u);
}

// The store receives the SHA-256 of the token, not the token itself, so the return value is the
// one chance to hand it out. Lookups must hash the full text, "DEV" included. The lifetime is in
// seconds and the stored times in milliseconds: 3600 adds 3,600,000.
std::string DevSocial::IssueToken(Store& store, const std::string& userId, int64_t ttlSeconds,
                                  const std::string& scopes) {
    std::string token = "DEV" + Crypto::RandomToken(32);
    int64_t now = NowMs();
    store.PutToken({Crypto::Sha256Hex(token), userId, scopes, now + ttlSeconds * 1000, now});
    return token;
}

// Finds the caller's token and loads its record and user, or throws. The access_token parameter
// wins over the Authorization header, whose scheme must match exactly, including case and the
// single space. A scheme with nothing after it counts as no token.
DevSocial::Session DevSocial::Authenticate(const Request& request) {
    std::string token;
    if (const std::string* p = request.Param("access_token")) token = *p;
    std::string auth = request.Header("Authorization");
    for (std::string_view scheme : {"Bearer ", "OAuth "})
        if (token.empty() && auth.size() > scheme.size() && auth.compare(0, scheme.size(), scheme) == 0)
            token = auth.substr(scheme.size());
    if (token.empty()) throw GraphError{400, 2500, "An active access token must be used to query information about the current user."};
    auto rec = store_.FindToken(Crypto::Sha256Hex(token));
    // A token is already expired in the millisecond it names. Unknown, expired and ownerless
    // tokens get the same answer, so a client cannot tell them apart.
    if (!rec || rec->expiresMs <= NowMs()) throw GraphError{400, 190, "Invalid OAuth access token."};
    auto user = store_.GetSocialUser(rec->userId);
    if (!user) throw GraphError{400, 190, "Invalid OAuth access token."};
    return {std::move(*user), std::move(*rec)};
}

// Routes the request. GraphError is the one exception turned into a reply here; others pass to the
// caller.
Reply DevSocial::Handle(const Request& request, std::string_view path) {
    try {
        // Graph paths may carry a version: /v17.0/me.
        if (path.size() > 2 && path[0] == '/' && path[1] == 'v' && std::isdigit(static_cast<unsigned char>(path[2]))) {
            // "/v17.0/me" becomes "/me", and a bare "/v17.0" becomes "/", which has no parts and
            // ends as unsupported. The digit test above keeps a path such as "/visitor" whole.
            size_t next = path.find('/', 1);
            path = next == std::string_view::npos ? std::string_view("/") : path.substr(next);
        }
        std::vector<std::string_view> parts;
        for (size_t start = 1; start <= path.size();) {
            size_t slash = path.find('/', start);
            std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
            // Empty parts are skipped, so "/me/" and "//me" both route as "/me". The parts are
            // views into `path`; handlers that need one get a std::string copy.
            if (!part.empty()) parts.push_back(part);
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        const std::string& m = request.method;
        auto is = [&](std::initializer_list<std::string_view> want) {
            return parts.size() == want.size() && std::equal(parts.begin(), parts.end(), want.begin());
        };
        if (is({"oauth", "access_token"}) && m == "POST") return Login(request);
        if (is({"debug_token"}) && m == "GET") return DebugToken(request);
        if (is({"me"}) && m == "GET") return Me(request);
        if (is({"me", "permissions"}) && m == "GET") return Permissions(request);
        if (is({"me", "permissions"}) && m == "DELETE") return Revoke(request);
        if (is({"me", "friends"}) && m == "GET") return Friends(request);
        if (is({"me", "friends"}) && m == "POST") return AddFriend(request);
        if (is({"accounts"}) && m == "POST") return CreateAccount(request);
        if (is({"me", "apprequests"}) && m == "POST") return SendAppRequest(request);
        if (is({"me", "apprequests"}) && m == "GET") return ListAppRequests(request);
        // These two patterns accept any first part as an id, so they stand after the fixed routes.
        // A new fixed route of the same shape and method has to go above them.
        if (parts.size() == 2 && parts[1] == "picture" && m == "GET") return Picture(request, std::string(parts[0]));
        if (parts.size() == 1 && m == "DELETE") return DeleteAppRequest(request, std::string(parts[0]));
        // The method is echoed only when it is one of the three known ones, so arbitrary client
        // text stays out of the message.
        throw GraphError{400, 100, "Unsupported " + (m == "GET" || m == "POST" || m == "DELETE" ? m : std::string("")) +
                                       " request."};
    } catch (const GraphError& e) {
        return GraphReply(e);
    }
}

// Exchanges a user name and password for a token. The order matters: first the throttles, then the
// password check, then the result is recorded in the throttles.
Reply DevSocial::Login(const Request& request) {
    auto params = AllParams(request);
    const std::string* user = Param(params, "username");
    const std::string* password = Param(params, "password");
    if (!user || !password) throw GraphError{400, 100, "username and password are required"};
    // Throttled attempts are refused before the password is even looked at, so guessing costs
    // the guesser time and the server nothing.
    std::string accountKey = user->substr(0, 64), addressKey = request.remoteAddr;
    // Either throttle can hold the attempt back, and the longer wait counts. The account key is
    // cut to 64 characters, the longest possible id, so an oversized name does not make an
    // oversized key.
    int64_t waitMs = std::max(accounts_.WaitMs(accountKey), addresses_.WaitMs(addressKey));
    if (waitMs > 0) {
        // Rounded up, so a client that waits as told does not return too early: 1 ms gives 1 s and
        // 1001 ms gives 2 s.
        int64_t seconds = (waitMs + 999) / 1000;
        throw GraphError{429, 4, "Too many failed sign-in attempts; try again in " + std::to_string(seconds) + " s",
                         seconds};
    }
    // A name that cannot be an id skips the store and goes on as an unknown account.
    auto account = PlainId(*user) ? store_.GetSocialUser(*user) : std::nullopt;
    // An account without a password hash, as CreateUser makes when given no password, cannot sign
    // in here.
    bool ok = account && !account->passwordHash.empty() && Crypto::VerifyPassword(*password, account->passwordHash);
    // Unknown accounts cost the same time as a wrong password.
    if (!account) Crypto::HashPassword(*password);
    if (!ok) {
        // Unknown names are counted too, and the message below is the same for an unknown name and
        // a wrong password, so neither shows which accounts exist.
        accounts_.Failed(accountKey);
        addresses_.Failed(addressKey);
        throw GraphError{400, 190, "Invalid username or password"};
    }
    // Success is reported for the account alone; the address keeps its count, so signing in to
    // one's own account does not wipe out failures against others.
    accounts_.Succeeded(accountKey);
    return TokenAnswer(account->id, Param(params, "scope"));
}

// Grants public_profile plus those requested scopes that kAllScopes lists, each once; unknown
// scopes are dropped without an error. The answer's granted_scopes is exactly the text stored with
// the token, so a client can see what it was refused.
Reply DevSocial::TokenAnswer(const std::string& userId, const std::string* scopeParam) {
    std::vector<std::string> granted{"public_profile"};
    if (scopeParam)
        for (const auto& s : SplitList(*scopeParam))
            if (HasScope(kAllScopes, s) && std::find(granted.begin(), granted.end(), s) == granted.end())
                granted.push_back(s);
    std::string scopes;
    for (const auto& s : granted) scopes += (scopes.empty() ? "" : ",") + s;
    std::string token = IssueToken(store_, userId, config_.tokenTtlSeconds, scopes);
    Json j = Json::object();
    j["access_token"] = token;
    j["token_type"] = "bearer";
    j["expires_in"] = config_.tokenTtlSeconds;
    j["user_id"] = userId;
    j["granted_scopes"] = scopes;
    return Ok(j);
}

// Registers a player and signs them in at once, with the same answer as Login. The cheap checks
// come before HashPassword, so a malformed request does not pay for a hash. Without a name, the
// user name serves as the display name.
Reply DevSocial::CreateAccount(const Request& request) {
    auto params = AllParams(request);
    const std::string* user = Param(params, "username");
    const std::string* password = Param(params, "password");
    if (!user || !password || password->empty()) throw GraphError{400, 100, "username and password are required"};
    if (!PlainId(*user)) throw GraphError{400, 100, "An account name is 1 to 64 letters, digits, '_', '-' or '.'"};
    if (password->size() > 1024) throw GraphError{400, 100, "Invalid password"};
    std::string name = *user;
    if (const std::string* n = Param(params, "name"); n && !n->empty()) {
        if (n->size() > 64 || !StorableText(*n)) throw GraphError{400, 100, "A name is at most 64 characters of text"};
        name = *n;
    }
    SocialUser account;
    account.id = *user;
    account.name = name;
    account.passwordHash = Crypto::HashPassword(*password);
    account.createdMs = NowMs();
    // Taken names are refused in one step with the insert, so two players can never end up
    // sharing (or overwriting) an account.
    if (!store_.CreateSocialUser(account)) throw GraphError{400, 100, "That account name is taken"};
    return TokenAnswer(account.id, Param(params, "scope"));
}

// Befriends a player given by id or by display name. The id is tried first, so a player whose name
// equals someone else's id can be reached only by their own id.
Reply DevSocial::AddFriend(const Request& request) {
    Session s = Authenticate(request);
    auto params = AllParams(request);
    const std::string* wanted = Param(params, "friend");
    if (!wanted || wanted->empty() || wanted->size() > 64 || !StorableText(*wanted))
        throw GraphError{400, 100, "Name a player by id or by name"};
    std::optional<SocialUser> other;
    if (PlainId(*wanted)) other = store_.GetSocialUser(*wanted);
    if (!other) {
        // Two results are enough to tell a unique name from an ambiguous one, however many players
        // share it.
        auto named = store_.FindSocialUsersByName(*wanted, 2);
        if (named.size() > 1) throw GraphError{400, 100, "Several players have that name; use the player's id"};
        if (!named.empty()) other = std::move(named.front());
    }
    if (!other) throw GraphError{404, 803, "No player has that id or name"};
    if (other->id == s.user.id) throw GraphError{400, 100, "That is you"};
    store_.SetFriendship(s.user.id, other->id, true);
    Json j = Json::object();
    j["success"] = true;
    j["id"] = other->id;
    j["name"] = other->name;
    return Ok(j);
}

namespace {
// Describes a user's picture. A stored URL is passed on unchanged, and w and h are then merely
// reported. Otherwise the link leads to Picture with the size in its query: id "ann" at 64 by 64
// gives /social/ann/picture?width=64&height=64 after publicUrl.
Json PictureObject(const SocialUser& u, const std::string& publicUrl, int w, int h) {
    Json data = Json::object();
    data["height"] = h;
    data["is_silhouette"] = u.pictureUrl.empty();
    data["url"] = u.pictureUrl.empty() ? publicUrl + "/social/" + UrlEncode(u.id) + "/picture?width=" +
                                             std::to_string(w) + "&height=" + std::to_string(h)
                                       : u.pictureUrl;
    data["width"] = w;
    Json p = Json::object();
    p["data"] = std::move(data);
    return p;
}
}  // namespace

// The id is returned whatever fields are asked for. The email needs three things: the field
// requested, the email scope on the token and an address on record; if one is lacking, it is left
// out without an error.
Reply DevSocial::Me(const Request& request) {
    Session s = Authenticate(request);
    Fields f = ParseFields(request.Param("fields"), {"id", "name"});
    Json j = Json::object();
    j["id"] = s.user.id;
    if (f.names.count("name")) j["name"] = s.user.name;
    if (f.names.count("email") && HasScope(s.token.scopes, "email") && !s.user.email.empty()) j["email"] = s.user.email;
    if (f.names.count("picture")) j["picture"] = PictureObject(s.user, config_.publicUrl, f.pictureWidth, f.pictureHeight);
    return Ok(j);
}

// Lists the scopes stored with the presented token, so two tokens of one user can give different
// answers.
Reply DevSocial::Permissions(const Request& request) {
    Session s = Authenticate(request);
    Json data = Json::array();
    for (const auto& p : SplitList(s.token.scopes)) {
        Json e = Json::object();
        e["permission"] = p;
        e["status"] = "granted";
        data.push_back(std::move(e));
    }
    Json j = Json::object();
    j["data"] = std::move(data);
    return Ok(j);
}

// Deletes the record of the token used for this call, by its stored hash; the user's other tokens
// are not addressed.
Reply DevSocial::Revoke(const Request& request) {
    Session s = Authenticate(request);
    store_.DeleteToken(s.token.tokenHash);
    return Ok(Json{{"success", true}});
}

// Returns one page of friends and a cursor for the next. Pages are keyed by the last id shown
// instead of by a row count, so friends added or removed between calls do not shift the page
// boundaries.
Reply DevSocial::Friends(const Request& request) {
    Session s = Authenticate(request);
    if (!HasScope(s.token.scopes, "user_friends"))
        throw GraphError{400, 200, "Requires user_friends permission"};
    Fields f = ParseFields(request.Param("fields"), {"id", "name"});
    size_t limit = kDefaultFriendsPage;
    if (const std::string* l = request.Param("limit")) {
        size_t v = 0, digits = 0;
        for (char c : *l) {
            // Capping the text at six digits keeps v below 1,000,000, so it cannot overflow. The
            // clamp below turns 0 or an empty value into 1 and 500 into 100.
            if (!std::isdigit(static_cast<unsigned char>(c)) || ++digits > 6) throw GraphError{400, 100, "Invalid limit"};
            v = v * 10 + static_cast<size_t>(c - '0');
        }
        limit = std::clamp<size_t>(v, 1, kMaxFriendsPage);
    }
    std::string after;
    // A cursor is a friend's id in base64url, as written below. Since clients can send anything,
    // the decoded text must again be a plain id before it reaches the store; an empty `after`
    // starts at the first page.
    if (const std::string* a = request.Param("after"); a && !a->empty())
        if (!Crypto::Base64UrlDecode(*a, after) || !PlainId(after)) throw GraphError{400, 100, "Invalid cursor"};
    // Asks for one friend more than the page holds: with limit 25, a 26th row proves that another
    // page exists. It is then cut off, and the cursor names the 25th.
    auto friends = store_.ListFriends(s.user.id, after, limit + 1);
    bool more = friends.size() > limit;
    if (more) friends.resize(limit);
    Json data = Json::array();
    for (const auto& u : friends) {
        Json e = Json::object();
        e["id"] = u.id;
        if (f.names.count("name")) e["name"] = u.name;
        if (f.names.count("picture")) e["picture"] = PictureObject(u, config_.publicUrl, f.pictureWidth, f.pictureHeight);
        data.push_back(std::move(e));
    }
    Json paging = Json::object();
    // An empty page has no first or last id, so `paging` stays an empty object.
    if (!friends.empty()) {
        Json cursors = Json::object();
        cursors["before"] = Crypto::Base64UrlEncode(friends.front().id);
        cursors["after"] = Crypto::Base64UrlEncode(friends.back().id);
        paging["cursors"] = std::move(cursors);
        if (more) {
            std::string next = config_.publicUrl + "/social/me/friends?limit=" + std::to_string(limit) +
                               "&after=" + Crypto::Base64UrlEncode(friends.back().id);
            // The limit and the fields travel with the link so that the next page has the same
            // shape. The access token is not put into it; the client must supply it again.
            if (const std::string* fields = request.Param("fields")) next += "&fields=" + UrlEncode(*fields);
            paging["next"] = next;
        }
    }
    Json summary = Json::object();
    // Counts the whole friend list, not the page.
    summary["total_count"] = store_.CountFriends(s.user.id);
    Json j = Json::object();
    j["data"] = std::move(data);
    j["paging"] = std::move(paging);
    j["summary"] = std::move(summary);
    return Ok(j);
}

// Stores one app request per recipient under a common id. The recipients and texts are all checked
// before the first insert, so a refusal leaves nothing stored for anyone.
Reply DevSocial::SendAppRequest(const Request& request) {
    Session s = Authenticate(request);
    auto params = AllParams(request);
    std::vector<std::string> to;
    if (const std::string* t = Param(params, "to")) {
        Json arr;
        // `to` may be a JSON array or a comma list. Array members that are not strings are
        // skipped. Text that starts with '[' but does not parse is split at commas instead, and
        // its first item, still holding the '[', then fails PlainId.
        if (!t->empty() && t->front() == '[' && Engine::ParseJson(*t, arr, nullptr, 2) && arr.is_array()) {
            for (const auto& e : arr)
                if (e.is_string()) to.push_back(e.get<std::string>());
        } else {
            to = SplitList(*t);
        }
    }
    // Duplicates go before the limit is checked, so naming one friend sixty times counts as one
    // recipient. They would also give two rows the same id. The order of first mention is kept.
    std::vector<std::string> unique;
    for (const auto& id : to)
        if (std::find(unique.begin(), unique.end(), id) == unique.end()) unique.push_back(id);
    if (unique.size() > kMaxRecipients) throw GraphError{400, 100, "At most 50 recipients per request"};
    for (const auto& id : unique)
        if (!PlainId(id) || !store_.AreFriends(s.user.id, id))
            throw GraphError{400, 100, "Recipients must be friends of the sender: " + id.substr(0, 64)};
    // Returns an optional text parameter, empty when absent. Text beyond 2048 bytes, or text the
    // database would refuse, is rejected here rather than failing in the middle of the inserts.
    auto text = [&](const char* k) {
        const std::string* v = Param(params, k);
        if (v && (v->size() > 2048 || !StorableText(*v))) throw GraphError{400, 100, std::string("Invalid ") + k};
        return v ? *v : std::string();
    };
    std::string message = text("message"), actionType = text("action_type"), objectId = text("object_id"),
                data = text("data");
    std::string id = NumericId();
    int64_t now = NowMs();
    Json toList = Json::array();
    for (const auto& r : unique) {
        // The row id is the common id, '_' and the recipient, such as 1234567890123456_ann.
        // DeleteAppRequest needs this full form, while `request` in the answer carries just the
        // part before the '_'.
        store_.InsertAppRequest({id + "_" + r, s.user.id, r, message, actionType, objectId, data, now});
        toList.push_back(r);
    }
    Json j = Json::object();
    j["request"] = id;
    j["to"] = std::move(toList);
    return Ok(j);
}

// Lists at most 100 requests addressed to the signed-in user; there is no cursor for more. Empty
// optional texts are left out, whereas `message` is present even when empty.
Reply DevSocial::ListAppRequests(const Request& request) {
    Session s = Authenticate(request);
    Json data = Json::array();
    for (const auto& r : store_.ListAppRequests(s.user.id, 100)) {
        Json e = Json::object();
        e["id"] = r.id;
        e["application"] = Json{{"id", config_.appId}};
        // The sender is looked up afresh for each request, so the current name appears; a sender
        // who no longer exists gets an empty name.
        auto from = store_.GetSocialUser(r.fromId);
        e["from"] = Json{{"id", r.fromId}, {"name", from ? from->name : std::string()}};
        e["to"] = Json{{"id", s.user.id}, {"name", s.user.name}};
        e["message"] = r.message;
        if (!r.actionType.empty()) e["action_type"] = r.actionType;
        if (!r.objectId.empty()) e["object"] = Json{{"id", r.objectId}};
        if (!r.data.empty()) e["data"] = r.data;
        e["created_time"] = IsoTime(r.createdMs);
        data.push_back(std::move(e));
    }
    Json j = Json::object();
    j["data"] = std::move(data);
    return Ok(j);
}

// Removes a request by its full row id. The signed-in user's id goes to the store along with it,
// and a malformed id and one the store does not delete get the same message. An id from
// SendAppRequest has at most 16 + 1 + 64 = 81 characters, which PlainSegment accepts.
Reply DevSocial::DeleteAppRequest(const Request& request, const std::string& id) {
    Session s = Authenticate(request);
    if (id.size() > 160 || !PlainSegment(id)) throw GraphError{400, 100, "Unknown request"};
    if (!store_.DeleteAppRequest(id, s.user.id)) throw GraphError{400, 100, "Unknown request"};
    return Ok(Json{{"success", true}});
}

// Needs no token, so the links made by PictureObject work in a plain image element. The image is
// drawn from the user's id and the size, which lets clients cache it for a day.
Reply DevSocial::Picture(const Request& request, const std::string& userId) {
    if (!PlainId(userId)) throw GraphError{400, 100, "Unknown user"};
    auto user = store_.GetSocialUser(userId);
    if (!user) throw GraphError{400, 100, "Unknown user"};
    auto size = [&](const char* k) {
        const std::string* v = request.Param(k);
        int n = 0;
        // Up to four characters, all digits, are accepted, so stoi can neither throw nor overflow.
        // "9999" is cut to 512, while "0", "12a" and a missing value give 50.
        if (v && !v->empty() && v->size() <= 4 && std::all_of(v->begin(), v->end(), [](char c) { return c >= '0' && c <= '9'; })) n = std::stoi(*v);
        return n > 0 ? std::min(n, 512) : 50;
    };
    Reply r;
    r.contentType = "image/png";
    r.body = DefaultPicturePng(user->id, size("width"), size("height"));
    r.headers.emplace_back("Cache-Control", "public, max-age=86400");
    return r;
}

// Reports on input_token for a caller who presents either the app's own credential,
// "appId|appSecret", or that same token. Holding another valid token is not enough.
Reply DevSocial::DebugToken(const Request& request) {
    const std::string* input = request.Param("input_token");
    const std::string* access = request.Param("access_token");
    if (!input || !access) throw GraphError{400, 100, "input_token and access_token are required"};
    // Without a configured secret the app credential is switched off; otherwise the app id and a
    // bar alone would pass.
    bool appToken = !config_.appSecret.empty() &&
                    Crypto::ConstantTimeEquals(*access, config_.appId + "|" + config_.appSecret);
    if (!appToken && !Crypto::ConstantTimeEquals(*access, *input)) throw GraphError{400, 190, "Invalid OAuth access token."};
    Json data = Json::object();
    auto rec = store_.FindToken(Crypto::Sha256Hex(*input));
    // Same expiry rule as in Authenticate, but a bad token is a normal result here: the reply is a
    // 200 with is_valid false, not an error reply.
    if (!rec || rec->expiresMs <= NowMs()) {
        data["error"] = Json{{"code", 190}, {"message", "The access token is invalid or has expired."}};
        data["is_valid"] = false;
        data["scopes"] = Json::array();
    } else {
        data["app_id"] = config_.appId;
        data["type"] = "USER";
        data["application"] = "Plum Tide (development)";
        // Stored times are in milliseconds and the answer gives whole seconds, so 1,999 becomes 1.
        data["expires_at"] = rec->expiresMs / 1000;
        data["is_valid"] = true;
        data["issued_at"] = rec->createdMs / 1000;
        Json scopes = Json::array();
        for (const auto& sc : SplitList(rec->scopes)) scopes.push_back(sc);
        data["scopes"] = std::move(scopes);
        data["user_id"] = rec->userId;
    }
    Json j = Json::object();
    j["data"] = std::move(data);
    return Ok(j);
}

}  // namespace Kestrel::Server
