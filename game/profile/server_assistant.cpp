/*
 * Talks to the game's backend: builds JSON bodies, posts them from coroutines and hands the
 * answers to callbacks. Reads and single writes go through LambdaInvoke, which reduces a response
 * to an error or a body. Message batches call Post directly, because their retry loop needs the
 * status code. Post is the one place that uses the HTTP client, and it sends nothing while the
 * gateway is unreachable, in which case read callbacks stay silent. Awake has to run first, since
 * URLs and bodies are made from the settings it loads.
 */
#include "game/profile/server_assistant.h"

#include <algorithm>
#include <random>
#include <set>
#include <cstdint>

#include "engine/application.h"
#include "engine/date_time.h"
#include "engine/http_client.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "game/profile/achievement_events.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/profile_text.h"
#include "game/profile/project_parameters.h"
#include "game/profile/social_state.h"

namespace Kestrel {
namespace {
using Engine::Json;

std::string Text(const Json& j) { return Engine::ToCompactJson(j); }

// The form of the bodies sent to the "dynamodb" function: {"operation": "read", "payload": {…}}.
// The payload is taken by value and moved in, so large batches are not copied again.
std::string Envelope(const char* operation, Json payload) {
    Json body = Json::object();
    body["operation"] = operation;
    body["payload"] = std::move(payload);
    return Text(body);
}

// A batch write of message requests ({"PutRequest": …} or {"DeleteRequest": …} entries).
std::string MessageBatchWrite(Json requestList) {
    Json requests = Json::object();
    requests["MessageBox"] = std::move(requestList);
    Json p = Json::object();
    p["RequestItems"] = std::move(requests);
    return Envelope("batchwriteitem", std::move(p));
}

std::string NowStamp() { return Engine::DateTime::UtcNow().ToIsoUtc(); }

// A borrowed pointer, null without an assistant or a loaded profile. Fetch it anew for each use
// and do not keep it across a wait.
const UserProfile* Profile() {
    return ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr;
}

// The score map as the profile stores it under pf_score.
std::string ScoresText(const UserProfile& p) {
    // JSON member names are text, so level 12 with score 300 becomes {"12":300}. The result is
    // itself a string, and the item carries it as one text attribute.
    Json j = Json::object();
    for (const auto& [level, score] : p.score) j[std::to_string(level)] = score;
    return Text(j);
}

// Unknown contact data is left out of the item, so no empty attribute is sent.
void AddContact(Json& item, const UserProfile& p) {
    if (!p.email.empty()) item["Email"] = p.email;
    if (!p.name.empty()) item["Name"] = p.name;
}

// The two batch reads: table, the keys of its items and the attributes asked for.
constexpr const char* kGameInfoTable = "UserGameInfo";
constexpr const char* kGameInfoProjection = "FbId, CurrentLevel, Scores";
constexpr const char* kTournamentTable = "UserTournament";
constexpr const char* kTournamentProjection = "FbId, TopScore, Turn";

// A game info item is found by player and game title together, so each id gives one key with both
// parts.
std::vector<ServerAssistant::KeyAttributes> GameInfoKeys(const std::vector<std::string>& ids,
                                                         const std::string& gameTitle) {
    std::vector<ServerAssistant::KeyAttributes> keys;
    for (const auto& id : ids) keys.push_back({{"FbId", id}, {"GameTitle", gameTitle}});
    return keys;
}

std::vector<ServerAssistant::KeyAttributes> TournamentKeyAttributes(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<ServerAssistant::KeyAttributes> keys;
    for (const auto& [id, turn] : pairs) keys.push_back({{"FbId", id}, {"Turn", turn}});
    return keys;
}
}  // namespace

void ServerAssistant::Awake() {
    main = this;
    // Must come before the call below, which asks the loaded settings where the backend is.
    settings.LoadFromContent();
    // A backend on this machine is reachable without any outside network.
    Engine::Application::SetLocalServicesOnly(settings.ServicesOnThisMachine());
}

void ServerAssistant::OnDestroy() {
    // An instance that has already been replaced must not clear its successor's pointer.
    if (main == this) main = nullptr;
}

// A provider, when set, decides alone. Otherwise the stored id is chosen by login state, as a
// guest and a signed-in player have separate entries. The result may be empty, which SyncErrorBody
// allows for.
std::string ServerAssistant::GetIdentityId() const {
    if (identityIdProvider) return identityIdProvider();
    return KestrelPrefs::GetString(SocialState::IsLoggedIn() ? "prefsFBIdentity" : "prefsGuestIdentity");
}

// The server settings take precedence over the project parameters. With neither at hand the result
// is empty.
std::string ServerAssistant::IdentityPoolId() const {
    if (!settings.identityPoolId.empty()) return settings.identityPoolId;
    return ProjectParameters::main ? ProjectParameters::main->cognitoIdentityPoolId : std::string();
}

Engine::Routine ServerAssistant::Nothing() { co_return; }

// Gives operations with nothing to do a handle like any other, so their callers need no special
// case. The operation's callback is not called on this path.
Engine::RoutineHandle ServerAssistant::Finished() { return StartCoroutine(Nothing()); }

// ---- transport -------------------------------------------------------------------------------

bool ServerAssistant::IsReachable() const {
    return !settings.GatewayBaseUrl().empty() &&
           Engine::Application::internetReachability() != Engine::NetworkReachability::NotReachable;
}

// Arguments are taken by value because the coroutine outlives the call that started it. onResponse
// runs once when the request has finished, whether it succeeded or failed, and not at all when
// nothing was sent.
Engine::Routine ServerAssistant::Post(std::string funcName, std::string postData, ResponseCallback onResponse) {
    // Without a backend (an embedded server that did not start) the game is offline, as it is
    // without a network.
    if (!IsReachable()) co_return;
    Engine::HttpRequest request;
    request.method = "POST";
    request.url = settings.FunctionUrl(funcName);
    request.body = std::move(postData);
    request.headers = {{"Content-Type", "application/json"}, {"x-api-key", settings.apiKey}};
    // The gateway ties what a signed-in player may read and write to this token.
    if (SocialState::IsLoggedIn()) {
        std::string token = SocialState::GetAccessToken();
        // Without a token the request still goes out, carrying the API key alone.
        if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
    }
    request.timeoutSeconds = 10;
    request.caFile = settings.caFile;
    auto op = Engine::HttpClient::main().Send(std::move(request));
    Engine::WaitUntil finished = op->Wait();
    co_await finished;
    // The response belongs to op, which lives in this coroutine's frame. A callback has to copy
    // whatever it wants to keep.
    if (onResponse) onResponse(op->response);
}

// Turns a response into the pair (error, data), of which exactly one is set. On an HTTP failure
// the body is dropped, so callers that need it must use Post.
Engine::Routine ServerAssistant::LambdaInvoke(std::string funcName, std::string postData, InvokeCallback callback) {
    ResponseCallback relay = [callback](const Engine::HttpResponse& response) {
        if (!callback) return;
        if (!response.ok())
            callback(response.error.empty() ? std::string("request failed") : response.error, std::nullopt);
        else
            callback(std::nullopt, response.body);
    };
    co_await Post(std::move(funcName), std::move(postData), relay);
}

// The callback is empty, so the relay in LambdaInvoke returns at once and a failed write goes
// unnoticed by the caller.
Engine::Routine ServerAssistant::FireAndForget(std::string body) {
    InvokeCallback none;
    co_await LambdaInvoke("dynamodb", std::move(body), none);
}

// ---- operations ------------------------------------------------------------------------------

Engine::RoutineHandle ServerAssistant::WaitGetVersion(InvokeCallback callback) {
    return StartCoroutine(LambdaInvoke("dynamodb", VersionBody(), std::move(callback)));
}

// The payload goes out as given, without the operation envelope, since it is meant for a different
// function. CognitoSyncPayload builds this form.
Engine::RoutineHandle ServerAssistant::WaitCognitoSync(std::string payload, InvokeCallback callback) {
    return StartCoroutine(LambdaInvoke("cognito", std::move(payload), std::move(callback)));
}

// Without a login the returned handle is already done and the callback stays silent. The same
// holds for DeleteMessage.
Engine::RoutineHandle ServerAssistant::InsertMessageBox(std::vector<MessageBox> msgs, InvokeCallback callback) {
    if (!SocialState::IsLoggedIn()) return Finished();
    return StartCoroutine(WriteMessages(std::move(msgs), std::move(callback), false));
}

Engine::RoutineHandle ServerAssistant::DeleteMessage(std::vector<MessageBox> msgs, InvokeCallback callback) {
    if (!SocialState::IsLoggedIn()) return Finished();
    return StartCoroutine(WriteMessages(std::move(msgs), std::move(callback), true));
}

namespace {
// What one answer to a message batch means for its messages.
enum class BatchOutcome {
    Done,       // stored (or deleted); the answer lists what is left, if anything
    Clash,      // another message holds a stamp of the batch: send again with later stamps
    Retry,      // no answer, or the gateway could not take it now: the same batch again
    Refused,    // the gateway will not take these messages
    NoNetwork,  // nothing sent
};

bool ErrorTypeIs(const std::string& body, std::string_view type) {
    Json j;
    if (!Engine::ParseJson(body, j, nullptr, 8) || !j.is_object()) return false;
    auto t = j.find("__type");
    if (t == j.end() || !t->is_string()) return false;
    const std::string& text = t->get_ref<const std::string&>();
    // Compares only the end of the text, because the service may put a namespace and '#' in front
    // of the type name.
    return text.size() >= type.size() && text.compare(text.size() - type.size(), type.size(), type) == 0;
}

// Which items of a refused batch clashed, from the answer's CancellationReasons (none when it
// does not say).
std::vector<bool> Clashed(const std::string& body) {
    Json j;
    std::vector<bool> out;
    if (!Engine::ParseJson(body, j, nullptr, 8) || !j.is_object()) return out;
    auto reasons = j.find("CancellationReasons");
    if (reasons == j.end() || !reasons->is_array()) return out;
    for (const auto& r : *reasons) {
        auto code = r.is_object() ? r.find("Code") : r.end();
        // One flag per reason, in the order of the batch. A reason that cannot be read counts as
        // false instead of being skipped, which keeps the positions aligned: [None,
        // ConditionalCheckFailed] gives {false, true}.
        out.push_back(code != r.end() && code->is_string() && *code == "ConditionalCheckFailed");
    }
    return out;
}

// The order of the tests matters: a network error is settled before the status is looked at, and a
// 400 is a clash only with the matching error type. Any other 400, like a 403, is a refusal,
// because the same request would fail again.
BatchOutcome Classify(const Engine::HttpResponse& r) {
    if (r.ok()) return BatchOutcome::Done;
    if (r.isNetworkError) return BatchOutcome::Retry;  // puts and deletes may be repeated safely
    if (r.status == 400 && ErrorTypeIs(r.body, "ConditionalCheckFailedException")) return BatchOutcome::Clash;
    if (r.status == 429 || r.status >= 500) return BatchOutcome::Retry;
    return BatchOutcome::Refused;
}

// The messages of `batch` that the answer lists as unprocessed, by their key.
std::vector<MessageBox> Unprocessed(const std::string& body, const std::vector<MessageBox>& batch, bool remove) {
    Json answer;
    // An answer that cannot be read, or that has no such list, counts as nothing left, and the
    // batch is then taken as done.
    if (!Engine::ParseJson(body, answer) || !answer.is_object()) return {};
    auto items = answer.find("UnprocessedItems");
    if (items == answer.end() || !items->is_object()) return {};
    auto list = items->find("MessageBox");
    if (list == items->end() || !list->is_array()) return {};
    std::vector<MessageBox> left;
    for (const auto& entry : *list) {
        if (!entry.is_object()) continue;
        const Json* key = nullptr;
        // A put carries its key inside the whole Item, a delete in a separate Key. Entries of the
        // kind that was not asked for are passed over.
        if (auto put = entry.find("PutRequest"); !remove && put != entry.end() && put->is_object()) {
            if (auto item = put->find("Item"); item != put->end()) key = &*item;
        } else if (auto del = entry.find("DeleteRequest"); remove && del != entry.end() && del->is_object()) {
            if (auto k = del->find("Key"); k != del->end()) key = &*k;
        }
        if (!key || !key->is_object()) continue;
        auto date = key->find("DateCreated");
        auto receiver = key->find("RecevierFbId");
        if (date == key->end() || !date->is_string()) continue;
        // For a delete the date alone identifies the message: MessagesBody names the player's own
        // inbox for all of them, so the receiver adds nothing. A put must match on both parts.
        for (const auto& m : batch)
            if (m.datecreated == date->get_ref<const std::string&>() &&
                (remove || (receiver != key->end() && receiver->is_string() &&
                            m.recevierFbId == receiver->get_ref<const std::string&>())))
                left.push_back(m);
    }
    return left;
}

// "yyyy-MM-ddTHH:mm:ss.fffZ" into its instant.
std::optional<Engine::DateTime> ParseStamp(const std::string& s) {
    Engine::DateTime t;
    // Callers treat an unreadable stamp differently: NextStamp passes the nullopt on, while
    // Restamp counts from the current time instead.
    if (!ProfileText::ParseIsoUtc(s, t)) return std::nullopt;
    return t;
}

using KeySet = std::set<std::pair<std::string, std::string>>;

// The first stamp at or after `stamp` that the receiver has no message of this list at.
std::string FreeStamp(const std::string& receiver, std::string stamp, KeySet& used) {
    // Moves on one millisecond at a time. If the receiver already has .100 and .101, a message
    // stamped .100 gets .102. Other receivers do not matter, since the key is the pair. The guard
    // bounds the search, and a stamp that cannot be parsed is kept as it is.
    for (int guard = 0; guard < 100000 && used.count({receiver, stamp}); ++guard) {
        auto next = ServerAssistant::NextStamp(stamp);
        if (!next) break;
        stamp = *next;
    }
    used.insert({receiver, stamp});
    return stamp;
}

// After a clash: stamps later than the clashing ones and than now, still distinct in the list.
// The clash says the stretch around the old stamps is taken (a busy inbox fills its milliseconds
// faster than the clock moves on), and senders that clashed with each other would clash again at
// the same place: so each moves on from its old stamps by a random stretch, twice as long after
// every further clash, four times.
// `clashed` marks the messages to move, the others having been written (all move when it does
// not fit the batch: then nothing was written).
void Restamp(std::vector<MessageBox>& batch, KeySet& used, int attempt, const std::vector<bool>& clashed) {
    // With flags {true, false, true} the first and third messages stay in the batch and the second
    // leaves it as already written.
    if (clashed.size() == batch.size()) {
        std::vector<MessageBox> left;
        for (size_t i = 0; i < batch.size(); ++i)
            if (clashed[i]) left.push_back(std::move(batch[i]));
        batch = std::move(left);
    }
    // Seeded once per thread. The random start is what lets two devices that clashed draw
    // different offsets.
    static thread_local std::mt19937 spread{std::random_device{}()};
    // 50 ms, 0.2 s, 0.8 s, 3.2 s, ... up to a minute: only an inbox flooded by many senders at
    // once sees the later ones.
    int64_t widthMs = std::min<int64_t>(int64_t{50} << (2 * std::clamp(attempt, 0, 10)), 60'000);
    for (auto& m : batch) {
        // The draw is from 0 to widthMs - 1, so the offset lies between 1 and widthMs and is never
        // zero. On the first clash the width is 50 and a stamp moves by 1 to 50 ms.
        int64_t offsetMs = 1 + std::uniform_int_distribution<int64_t>(0, widthMs - 1)(spread);
        Engine::DateTime base = Engine::DateTime::UtcNow();
        // Counts from the later of the two times. With an old stamp of .500, a clock at .300 and
        // an offset of 20, the new stamp is .520, so a device whose clock runs behind still moves
        // forward.
        if (auto old = ParseStamp(m.datecreated); old && *old > base) base = *old;
        std::string from = base.AddTicks(offsetMs * Engine::TimeSpan::TicksPerMillisecond).ToIsoUtc();
        // The set still holds the stamps given out earlier for this list, including those of other
        // batches, so a moved message cannot land on one of them.
        m.datecreated = FreeStamp(m.recevierFbId, from, used);
    }
}
}  // namespace

// One millisecond is the smallest step the stamp format can show. The carry is left to DateTime,
// so a stamp ending in 00.999Z is followed by 01.000Z.
std::optional<std::string> ServerAssistant::NextStamp(const std::string& stamp) {
    auto t = ParseStamp(stamp);
    if (!t) return std::nullopt;
    return t->AddTicks(Engine::TimeSpan::TicksPerMillisecond).ToIsoUtc();
}

void ServerAssistant::MakeKeysUnique(std::vector<MessageBox>& msgs) {
    KeySet used;
    for (auto& m : msgs) m.datecreated = FreeStamp(m.recevierFbId, m.datecreated, used);
}

// The same step WriteMessages takes after a clash, but it knows only the stamps of this batch. An
// answer without usable reasons moves every message.
void ServerAssistant::RestampAfterClash(std::vector<MessageBox>& batch, int attempt, const std::string& answer) {
    KeySet used;
    for (const auto& m : batch) used.insert({m.recevierFbId, m.datecreated});
    Restamp(batch, used, attempt, Clashed(answer));
}

// Sends the list in batches and works on each until it is empty, refused or out of attempts.
// Whatever remains in a batch is counted as lost, and the callback hears the total once at the
// end.
Engine::Routine ServerAssistant::WriteMessages(std::vector<MessageBox> msgs, InvokeCallback callback, bool remove) {
    // Values below 1 are raised to 1: a negative limit would turn into a huge size_t, and with
    // zero attempts nothing would ever be sent.
    size_t limit = static_cast<size_t>(std::max(1, batchwriteitemLimit));
    int attempts = std::max(1, messageBatchAttempts);
    // The gateway refuses a batch holding one key twice, and a message must not take the place of
    // another: every key of the list is distinct before anything goes out.
    KeySet used;
    // Deletes keep their stamps, because they have to name messages as they are stored.
    if (!remove)
        for (auto& m : msgs) m.datecreated = FreeStamp(m.recevierFbId, m.datecreated, used);
    size_t lost = 0;
    bool offline = false;
    std::vector<MessageBox> batch;
    // Batches are taken from the end of the list backwards; each waits for the one before.
    for (size_t i = msgs.size(); i-- > 0;) {
        batch.push_back(msgs[i]);
        // The first message of the list closes the last batch, full or not. Five messages with a
        // limit of 2 go out as {4, 3}, {2, 1} and {0}.
        if (batch.size() < limit && i > 0) continue;
        // The counter covers every reason for sending again, leftovers and clashes included, and
        // starts afresh for each batch.
        for (int attempt = 0; !batch.empty() && !offline; ++attempt) {
            // Tested before sending, so the messages that are still waiting remain in the batch
            // and are counted below.
            if (attempt == attempts) {
                Engine::Log::Warning("message batch: " + std::to_string(batch.size()) + " messages not written");
                break;
            }
            std::optional<Engine::HttpResponse> answer;
            // Capturing by reference works because Post is awaited right here and answer outlives
            // it. If Post sends nothing, answer stays empty, which is how a missing network is
            // recognised.
            ResponseCallback keep = [&answer](const Engine::HttpResponse& r) { answer = r; };
            // The body is built again for each attempt, as the batch may have shrunk or received
            // new stamps since the last one.
            co_await Post("dynamodb", MessagesBody(batch, remove), keep);
            BatchOutcome outcome = answer ? Classify(*answer) : BatchOutcome::NoNetwork;
            if (outcome == BatchOutcome::Done) {
                // Only what the answer lists as unprocessed stays for the next round. An empty
                // result ends the loop.
                batch = Unprocessed(answer->body, batch, remove);
            } else if (outcome == BatchOutcome::Clash && !remove) {
                // Sent again without a pause, since the new stamps and not the passing of time
                // resolve the clash.
                Restamp(batch, used, attempt, Clashed(answer->body));
            } else if (outcome == BatchOutcome::Retry || outcome == BatchOutcome::Clash) {
                // The pause grows with each attempt: 0.1 s, 0.2 s, 0.3 s and so on. A clash on a
                // delete also comes here, because its stamps may not be changed.
                Engine::WaitForSecondsRealtime pause(0.1f * static_cast<float>(attempt + 1));
                co_await pause;
            } else if (outcome == BatchOutcome::NoNetwork) {
                // Ends the sending for the whole list. Later batches are still collected, but only
                // to be counted as lost.
                offline = true;
            } else {
                // A refusal gives up this batch alone, and the next one is still tried. The answer
                // is cut to 200 characters to keep the log readable.
                Engine::Log::Warning("message batch refused: " + answer->body.substr(0, 200));
                break;
            }
        }
        lost += batch.size();
        batch.clear();
    }
    if (!callback) co_return;
    // Unlike the reads, this calls back when offline too, with the whole list reported as lost.
    // Success passes neither error nor data, and so does an empty list. A partial failure reads
    // like "3 of 10 messages were not stored".
    if (lost == 0)
        callback(std::nullopt, std::nullopt);
    else
        callback(std::to_string(lost) + " of " + std::to_string(msgs.size()) + " messages were not " +
                     (remove ? "deleted" : "stored"),
                 std::nullopt);
}

Engine::RoutineHandle ServerAssistant::ReadMessageBox(InvokeCallback callback) {
    if (!SocialState::IsLoggedIn()) return Finished();
    return StartCoroutine(LambdaInvoke("dynamodb", ReadMessageBoxBody(), std::move(callback)));
}

Engine::RoutineHandle ServerAssistant::ReadFriendGameInfo(InvokeCallback callback) {
    if (!SocialState::IsLoggedIn()) return Finished();
    std::vector<std::string> friends = gameFriendIds ? gameFriendIds() : std::vector<std::string>();
    // A total, not an increment: the counter becomes the number of friends who play.
    AchievementEvents::Register("facebook_gamefreinds", static_cast<int>(std::min<size_t>(friends.size(), INT32_MAX)), true);
    // Comes after the counter is set, so a player without friends has it set to 0 although nothing
    // is read.
    if (friends.empty()) return Finished();
    return StartCoroutine(
        BatchRead(kGameInfoTable, GameInfoKeys(friends, settings.gameTitle), kGameInfoProjection, std::move(callback)));
}

// Asks for the current turn and the one before it. Turn 5 gives each user the keys "5" and "4",
// turn 1 only "1", and turn 0 no key at all. Turns are text here, as they are in the stored items.
std::vector<std::pair<std::string, std::string>> ServerAssistant::TournamentKeys(const std::vector<std::string>& users,
                                                                                int currentTurn) {
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& id : users) {
        if (currentTurn > 0) keys.emplace_back(id, std::to_string(currentTurn));
        if (currentTurn >= 2) keys.emplace_back(id, std::to_string(currentTurn - 1));
    }
    return keys;
}

Engine::RoutineHandle ServerAssistant::ReadTournamentInfo(InvokeCallback callback) {
    if (!SocialState::IsLoggedIn()) return Finished();
    int configured = ProjectParameters::main ? ProjectParameters::main->tournament_turn : 0;
    const UserProfile* profile = Profile();
    int own = profile ? profile->tournament_turn : 0;
    if (own == 0 && configured == 0) return Finished();
    // The player first, then the friends; one id appearing twice would make the gateway refuse
    // the whole read as holding duplicate keys.
    std::vector<std::string> users{SocialState::GetFbId()};
    if (gameFriendIds)
        for (auto& id : gameFriendIds())
            if (std::find(users.begin(), users.end(), id) == users.end()) users.push_back(std::move(id));
    auto pairs = TournamentKeys(users, configured);
    // There are no keys when the configured turn is 0, and an empty read is not worth sending.
    if (pairs.empty()) return Finished();
    return StartCoroutine(
        BatchRead(kTournamentTable, TournamentKeyAttributes(pairs), kTournamentProjection, std::move(callback)));
}

// The caller gets either the first answer untouched or one merged from several rounds in the same
// shape, so it need not know how many requests were made. A failure in a later round is reported
// as an error and the items gathered so far are dropped.
Engine::Routine ServerAssistant::BatchRead(std::string table, std::vector<KeyAttributes> keys, std::string projection,
                                           InvokeCallback callback) {
    // One request with every key; the gateway leaves keys unprocessed only when an answer would
    // be too large, and those are asked again, the caller getting one answer.
    constexpr int kMaxRounds = 8;
    // Stays empty until a first answer leaves keys open, so it also tells the first round from the
    // later ones.
    std::optional<Json> merged;
    Json left = Json::object();  // keys still unanswered when the rounds run out
    std::string body = BatchGetBody(table, keys, projection);
    for (int round = 0; round < kMaxRounds; ++round) {
        bool answered = false;
        std::optional<std::string> error, data;
        // Writes into this round's locals, which is possible because the invocation is awaited
        // before they go out of scope.
        InvokeCallback collect = [&answered, &error, &data](const std::optional<std::string>& e,
                                                            const std::optional<std::string>& d) {
            answered = true;
            error = e;
            data = d;
        };
        // The body is moved away here. The end of the loop builds a new one before the next round.
        co_await LambdaInvoke("dynamodb", std::move(body), collect);
        if (!answered) co_return;  // no network: nobody is called back
        Json answer;
        bool readable = !error && data && Engine::ParseJson(*data, answer) && answer.is_object();
        // Errors and unreadable answers of the first round take this path too, and the caller
        // receives them as they came.
        if (!merged && (!readable || !answer.contains("UnprocessedKeys") || !answer["UnprocessedKeys"].is_object() ||
                        answer["UnprocessedKeys"].empty())) {
            // The usual case: the whole answer at once, handed over as it came.
            if (callback) callback(error, data);
            co_return;
        }
        // Only a later round can get here with an unreadable answer, as the first one has returned
        // above.
        if (!readable) {
            if (callback) callback(error ? error : std::optional<std::string>("unreadable answer"), std::nullopt);
            co_return;
        }
        if (!merged) {
            merged = Json::object();
            (*merged)["Responses"] = Json::object();
            (*merged)["Responses"][table] = Json::array();
        }
        auto responses = answer.find("Responses");
        if (responses != answer.end() && responses->is_object()) {
            auto list = responses->find(table);
            if (list != responses->end() && list->is_array())
                for (auto& item : *list) (*merged)["Responses"][table].push_back(std::move(item));
        }
        // A complete answer may lack this member. The lookup then finds nothing, left stays an
        // empty object and the loop ends.
        Json& unprocessed = answer["UnprocessedKeys"];
        auto again = unprocessed.find(table);
        left = Json::object();
        if (again == unprocessed.end() || !again->is_object() || !again->contains("Keys") ||
            !(*again)["Keys"].is_array() || (*again)["Keys"].empty())
            break;
        // Copied before the entry is moved into the next request. If that was the last round,
        // these are the keys reported as still unanswered.
        left[table] = *again;
        Json requests = Json::object();
        // The entry goes back whole, since the service returns unprocessed keys in the form of a
        // request.
        requests[table] = std::move(*again);
        Json p = Json::object();
        p["RequestItems"] = std::move(requests);
        body = Envelope("batchgetitem", std::move(p));
    }
    (*merged)["UnprocessedKeys"] = std::move(left);
    // Callers can tell a full answer from a cut-off one by UnprocessedKeys: it is empty unless
    // keys were left after the last round.
    if (callback) callback(std::nullopt, Text(*merged));
}

Engine::RoutineHandle ServerAssistant::UpdateTournamentInfo() {
    if (!SocialState::IsLoggedIn()) return Finished();
    // The body builder would fall back to a blank profile, and its zero values must not be sent as
    // the player's own. UpdateGameInfo checks for the same reason.
    if (!Profile()) {
        Engine::Log::Warning("UpdateTournamentInfo: no player profile");
        return Finished();
    }
    return StartCoroutine(FireAndForget(UpdateTournamentBody()));
}

Engine::RoutineHandle ServerAssistant::UpdateGameInfo() {
    if (!SocialState::IsLoggedIn()) return Finished();
    if (!Profile()) {
        Engine::Log::Warning("UpdateGameInfo: no player profile");
        return Finished();
    }
    // The body is built at the call, so it holds the profile as it is now, whatever changes while
    // the request is under way.
    return StartCoroutine(FireAndForget(UpdateGameInfoBody()));
}

// Needs no login, because a guest's failed sync is worth logging too. SyncErrorBody picks the id
// to file it under.
void ServerAssistant::SyncErrorLog(std::string Action, std::string error) {
    StartCoroutine(FireAndForget(SyncErrorBody(Action, error)));
}

void ServerAssistant::MessageBoxLog(std::string action, std::string msgType, std::string ids) {
    StartCoroutine(FireAndForget(MessageBoxLogBody(action, msgType, ids)));
}

// ---- bodies ----------------------------------------------------------------------------------

std::string ServerAssistant::CognitoSyncPayload(const std::string& identityId, const std::string& identityPoolId,
                                                const std::optional<std::string>& token, int64_t datasetSyncCount,
                                                const std::vector<std::pair<std::string, std::string>>& recordPatches) {
    Json j = Json::object();
    j["IdentityId"] = identityId;
    j["IdentityPoolId"] = identityPoolId;
    // Without a token the member is left out, not sent as null.
    if (token) j["Token"] = *token;
    Json patches = Json::object();
    // The patches become members of one object, so of two patches with the same key the later one
    // counts.
    for (const auto& [k, v] : recordPatches) patches[k] = v;
    Json dataset = Json::object();
    dataset["DatasetSyncCount"] = datasetSyncCount;
    dataset["Name"] = "UserInfo";
    dataset["RecordPatches"] = std::move(patches);
    j["Dataset"] = std::move(dataset);
    return Text(j);
}

std::string ServerAssistant::VersionBody() const {
    Json key = Json::object();
    key["Title"] = settings.gameTitle;
    key["Platform"] = settings.PlatformName();
    Json p = Json::object();
    p["TableName"] = "VersionData";
    p["Key"] = std::move(key);
    return Envelope("read", std::move(p));
}

// Serves both directions: a delete entry holds just the key, a put entry the whole item. The batch
// is not cut here, so keeping to the size limit is up to WriteMessages.
std::string ServerAssistant::MessagesBody(const std::vector<MessageBox>& batch, bool remove) const {
    std::string own = SocialState::GetFbId();
    Json list = Json::array();
    for (const auto& m : batch) {
        Json entry = Json::object();
        if (remove) {
            Json key = Json::object();
            key["RecevierFbId"] = own;
            key["DateCreated"] = m.datecreated;
            Json del = Json::object();
            del["Key"] = std::move(key);
            entry["DeleteRequest"] = std::move(del);
        } else {
            Json msg = Json::object();
            for (const auto& [k, v] : m.msg) msg[k] = v;
            Json item = Json::object();
            item["RecevierFbId"] = m.recevierFbId;
            item["DateCreated"] = m.datecreated;
            item["GameTitle"] = settings.gameTitle;
            // The message fields are packed into a text inside the JSON, so whoever reads the item
            // has to parse this attribute once more.
            item["Message"] = Text(msg);
            item["MessageType"] = Utils::EnumCommon::ToString(m.msgType);
            item["SenderFbId"] = m.senderFbId;
            Json put = Json::object();
            put["Item"] = std::move(item);
            entry["PutRequest"] = std::move(put);
        }
        list.push_back(std::move(entry));
    }
    return MessageBatchWrite(std::move(list));
}

std::string ServerAssistant::InsertMessagesBody(const std::vector<MessageBox>& batch) const {
    return MessagesBody(batch, false);
}

// Deletes always name the player's own inbox: messages are only ever deleted from there.
std::string ServerAssistant::DeleteMessagesBody(const std::vector<MessageBox>& batch) const {
    return MessagesBody(batch, true);
}

std::string ServerAssistant::ReadMessageBoxBody() const {
    Json values = Json::object();
    values[":fbid"] = SocialState::GetFbId();
    values[":title"] = settings.gameTitle;
    Json p = Json::object();
    p["TableName"] = "MessageBox";
    p["ExpressionAttributeValues"] = std::move(values);
    // Selects the inbox by its key. The title filter is applied to what that finds, so messages of
    // other games are read but not returned.
    p["KeyConditionExpression"] = "RecevierFbId = :fbid";
    p["FilterExpression"] = "GameTitle = :title";
    p["ProjectionExpression"] = "DateCreated, SenderFbId, MessageType, Message";
    // Newest first: the date is the sort part of the key, and stamps of this format sort as text
    // in the order of time.
    p["ScanIndexForward"] = false;
    return Envelope("query", std::move(p));
}

// Turns each list of name and value pairs into one key object. Repeated keys are not removed, so
// callers must pass distinct ones.
std::string ServerAssistant::BatchGetBody(const std::string& table, const std::vector<KeyAttributes>& keys,
                                          const std::string& projection) const {
    Json list = Json::array();
    for (const auto& key : keys) {
        Json k = Json::object();
        for (const auto& [name, value] : key) k[name] = value;
        list.push_back(std::move(k));
    }
    Json tableRequest = Json::object();
    tableRequest["Keys"] = std::move(list);
    tableRequest["ProjectionExpression"] = projection;
    Json requests = Json::object();
    requests[table] = std::move(tableRequest);
    Json p = Json::object();
    p["RequestItems"] = std::move(requests);
    return Envelope("batchgetitem", std::move(p));
}

// The same body ReadFriendGameInfo sends in its first round, available without starting a request.
// TournamentInfoBody does this for the tournament read.
std::string ServerAssistant::FriendGameInfoBody(const std::vector<std::string>& friendIds) const {
    return BatchGetBody(kGameInfoTable, GameInfoKeys(friendIds, settings.gameTitle), kGameInfoProjection);
}

std::string ServerAssistant::TournamentInfoBody(const std::vector<std::pair<std::string, std::string>>& pairs) const {
    return BatchGetBody(kTournamentTable, TournamentKeyAttributes(pairs), kTournamentProjection);
}

std::string ServerAssistant::UpdateTournamentBody() const {
    const UserProfile* p = Profile();
    // Declared outside the condition because p may point to it until the end of the function.
    UserProfile none;
    if (!p) p = &none;
    Json item = Json::object();
    item["FbId"] = SocialState::GetFbId();
    // Written as text so that it equals the turn in the keys TournamentKeys makes: turn 7 is
    // stored and looked up as "7".
    item["Turn"] = std::to_string(p->tournament_turn);
    item["GameTitle"] = settings.gameTitle;
    item["IdentityId"] = GetIdentityId();
    item["TopScore"] = std::to_string(p->GetScore(0));
    AddContact(item, *p);
    Json payload = Json::object();
    payload["TableName"] = kTournamentTable;
    payload["Item"] = std::move(item);
    return Envelope("create", std::move(payload));
}

std::string ServerAssistant::UpdateGameInfoBody() const {
    const UserProfile* p = Profile();
    UserProfile none;
    if (!p) p = &none;
    Json item = Json::object();
    item["FbId"] = SocialState::GetFbId();
    item["GameTitle"] = settings.gameTitle;
    item["IdentityId"] = GetIdentityId();
    item["CurrentLevel"] = std::to_string(p->current_level);
    // All levels travel in this one attribute, so each update sends the complete score map and not
    // just the changes.
    item["Scores"] = ScoresText(*p);
    AddContact(item, *p);
    Json payload = Json::object();
    payload["TableName"] = kGameInfoTable;
    payload["Item"] = std::move(item);
    return Envelope("create", std::move(payload));
}

std::string ServerAssistant::SyncErrorBody(const std::string& Action, const std::string& error) const {
    Json item = Json::object();
    // A first sync that failed leaves a new guest without an identity id; the log then goes under
    // the guest's social id, since a key may not be empty.
    std::string id = SocialState::IsLoggedIn() ? SocialState::GetFbId() : GetIdentityId();
    item["Id"] = id.empty() ? SocialState::GetFbId() : id;
    // The time at which the body is built, which is when the error is reported and not when the
    // request arrives.
    item["DateCreated"] = NowStamp();
    item["Action"] = Action;
    item["Error"] = error;
    item["Version"] = Engine::Application::version;
    item["Platform"] = settings.PlatformName();
    item["GameTitle"] = settings.gameTitle;
    Json payload = Json::object();
    payload["TableName"] = "SyncError";
    payload["Item"] = std::move(item);
    return Envelope("create", std::move(payload));
}

// The ids arrive as one ready-made text and are stored unchanged. Both the social id and the
// identity id are recorded, so an entry can be matched to either.
std::string ServerAssistant::MessageBoxLogBody(const std::string& action, const std::string& msgType,
                                               const std::string& ids) const {
    Json item = Json::object();
    item["FbId"] = SocialState::GetFbId();
    item["DateCreated"] = NowStamp();
    item["Action"] = action;
    item["MsgType"] = msgType;
    item["TargetIds"] = ids;
    item["Version"] = Engine::Application::version;
    item["Platform"] = settings.PlatformName();
    item["IdentityId"] = GetIdentityId();
    item["GameTitle"] = settings.gameTitle;
    Json payload = Json::object();
    payload["TableName"] = "MessageBoxLog";
    payload["Item"] = std::move(item);
    return Envelope("create", std::move(payload));
}

}  // namespace Kestrel
