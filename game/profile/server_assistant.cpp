#include "game/profile/server_assistant.h"

#include <algorithm>
#include <cstdint>

#include "engine/application.h"
#include "engine/date_time.h"
#include "engine/http_client.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "game/profile/achievement_events.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/social_state.h"

namespace Kestrel {
namespace {
using Engine::Json;

std::string Text(const Json& j) { return Engine::ToCompactJson(j); }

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

const UserProfile* Profile() {
    return ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr;
}

// The score map as the profile stores it under pf_score.
std::string ScoresText(const UserProfile& p) {
    Json j = Json::object();
    for (const auto& [level, score] : p.score) j[std::to_string(level)] = score;
    return Text(j);
}

void AddContact(Json& item, const UserProfile& p) {
    if (!p.email.empty()) item["Email"] = p.email;
    if (!p.name.empty()) item["Name"] = p.name;
}

// The two batch reads: table, the keys of its items and the attributes asked for.
constexpr const char* kGameInfoTable = "UserGameInfo";
constexpr const char* kGameInfoProjection = "FbId, CurrentLevel, Scores";
constexpr const char* kTournamentTable = "UserTournament";
constexpr const char* kTournamentProjection = "FbId, TopScore, Turn";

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
    settings.LoadFromContent();
}

void ServerAssistant::OnDestroy() {
    if (main == this) main = nullptr;
}

std::string ServerAssistant::GetIdentityId() const {
    if (identityIdProvider) return identityIdProvider();
    return KestrelPrefs::GetString(SocialState::IsLoggedIn() ? "prefsFBIdentity" : "prefsGuestIdentity");
}

std::string ServerAssistant::IdentityPoolId() const {
    if (!settings.identityPoolId.empty()) return settings.identityPoolId;
    return ProjectParameters::main ? ProjectParameters::main->cognitoIdentityPoolId : std::string();
}

Engine::Routine ServerAssistant::Nothing() { co_return; }

Engine::RoutineHandle ServerAssistant::Finished() { return StartCoroutine(Nothing()); }

// ---- transport -------------------------------------------------------------------------------

Engine::Routine ServerAssistant::LambdaInvoke(std::string funcName, std::string postData, InvokeCallback callback) {
    if (Engine::Application::internetReachability() == Engine::NetworkReachability::NotReachable) co_return;
    Engine::HttpRequest request;
    request.method = "POST";
    request.url = settings.FunctionUrl(funcName);
    request.body = std::move(postData);
    request.headers = {{"Content-Type", "application/json"}, {"x-api-key", settings.apiKey}};
    // The gateway ties what a signed-in player may read and write to this token.
    if (SocialState::IsLoggedIn()) {
        std::string token = SocialState::GetAccessToken();
        if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
    }
    request.timeoutSeconds = 10;
    request.caFile = settings.caFile;
    auto op = Engine::HttpClient::main().Send(std::move(request));
    Engine::WaitUntil finished = op->Wait();
    co_await finished;
    const Engine::HttpResponse& response = op->response;
    if (!callback) co_return;
    if (!response.ok())
        callback(response.error.empty() ? std::string("request failed") : response.error, std::nullopt);
    else
        callback(std::nullopt, response.body);
}

Engine::Routine ServerAssistant::FireAndForget(std::string body) {
    InvokeCallback none;
    co_await LambdaInvoke("dynamodb", std::move(body), none);
}

// ---- operations ------------------------------------------------------------------------------

Engine::RoutineHandle ServerAssistant::WaitGetVersion(InvokeCallback callback) {
    return StartCoroutine(LambdaInvoke("dynamodb", VersionBody(), std::move(callback)));
}

Engine::RoutineHandle ServerAssistant::WaitCognitoSync(std::string payload, InvokeCallback callback) {
    return StartCoroutine(LambdaInvoke("cognito", std::move(payload), std::move(callback)));
}

Engine::RoutineHandle ServerAssistant::InsertMessageBox(std::vector<MessageBox> msgs, InvokeCallback callback) {
    if (!SocialState::IsLoggedIn()) return Finished();
    return StartCoroutine(WriteMessages(std::move(msgs), std::move(callback), false));
}

Engine::RoutineHandle ServerAssistant::DeleteMessage(std::vector<MessageBox> msgs, InvokeCallback callback) {
    if (!SocialState::IsLoggedIn()) return Finished();
    return StartCoroutine(WriteMessages(std::move(msgs), std::move(callback), true));
}

Engine::Routine ServerAssistant::WriteMessages(std::vector<MessageBox> msgs, InvokeCallback callback, bool remove) {
    size_t limit = static_cast<size_t>(std::max(1, batchwriteitemLimit));
    std::vector<MessageBox> batch;
    InvokeCallback none;
    // Batches are taken from the end of the list backwards; each waits for the one before.
    for (size_t i = msgs.size(); i-- > 0;) {
        batch.push_back(msgs[i]);
        if (batch.size() == limit || i == 0) {
            std::string body = remove ? DeleteMessagesBody(batch) : InsertMessagesBody(batch);
            co_await LambdaInvoke("dynamodb", std::move(body), none);
            batch.clear();
        }
    }
    if (callback) callback(std::nullopt, std::nullopt);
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
    if (friends.empty()) return Finished();
    return StartCoroutine(
        BatchRead(kGameInfoTable, GameInfoKeys(friends, settings.gameTitle), kGameInfoProjection, std::move(callback)));
}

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
    if (pairs.empty()) return Finished();
    return StartCoroutine(
        BatchRead(kTournamentTable, TournamentKeyAttributes(pairs), kTournamentProjection, std::move(callback)));
}

Engine::Routine ServerAssistant::BatchRead(std::string table, std::vector<KeyAttributes> keys, std::string projection,
                                           InvokeCallback callback) {
    size_t limit = static_cast<size_t>(std::max(1, batchgetitemLimit));
    if (keys.size() <= limit) {
        co_await LambdaInvoke("dynamodb", BatchGetBody(table, keys, projection), callback);
        co_return;
    }
    // More keys than one read may carry: ask in parts and hand the caller one answer.
    Json items = Json::array();
    for (size_t start = 0; start < keys.size(); start += limit) {
        std::vector<KeyAttributes> part(keys.begin() + static_cast<long>(start),
                                        keys.begin() + static_cast<long>(std::min(start + limit, keys.size())));
        bool answered = false;
        std::optional<std::string> error, data;
        InvokeCallback collect = [&answered, &error, &data](const std::optional<std::string>& e,
                                                            const std::optional<std::string>& d) {
            answered = true;
            error = e;
            data = d;
        };
        co_await LambdaInvoke("dynamodb", BatchGetBody(table, part, projection), collect);
        if (!answered) co_return;  // no network: like a single read, nobody is called back
        Json answer;
        if (!error && (!data || !Engine::ParseJson(*data, answer) || !answer.is_object())) error = "unreadable answer";
        if (error) {
            if (callback) callback(error, std::nullopt);
            co_return;
        }
        auto responses = answer.find("Responses");
        if (responses != answer.end() && responses->is_object()) {
            auto list = responses->find(table);
            if (list != responses->end() && list->is_array())
                for (auto& item : *list) items.push_back(std::move(item));
        }
    }
    Json merged = Json::object();
    merged["Responses"] = Json::object();
    merged["Responses"][table] = std::move(items);
    merged["UnprocessedKeys"] = Json::object();
    if (callback) callback(std::nullopt, Text(merged));
}

Engine::RoutineHandle ServerAssistant::UpdateTournamentInfo() {
    if (!SocialState::IsLoggedIn()) return Finished();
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
    return StartCoroutine(FireAndForget(UpdateGameInfoBody()));
}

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
    if (token) j["Token"] = *token;
    Json patches = Json::object();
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

std::string ServerAssistant::InsertMessagesBody(const std::vector<MessageBox>& batch) const {
    Json list = Json::array();
    for (const auto& m : batch) {
        Json msg = Json::object();
        for (const auto& [k, v] : m.msg) msg[k] = v;
        Json item = Json::object();
        item["RecevierFbId"] = m.recevierFbId;
        item["DateCreated"] = m.datecreated;
        item["GameTitle"] = settings.gameTitle;
        item["Message"] = Text(msg);
        item["MessageType"] = Utils::EnumCommon::ToString(m.msgType);
        item["SenderFbId"] = m.senderFbId;
        Json put = Json::object();
        put["Item"] = std::move(item);
        Json entry = Json::object();
        entry["PutRequest"] = std::move(put);
        list.push_back(std::move(entry));
    }
    return MessageBatchWrite(std::move(list));
}

std::string ServerAssistant::DeleteMessagesBody(const std::vector<MessageBox>& batch) const {
    std::string own = SocialState::GetFbId();
    Json list = Json::array();
    for (const auto& m : batch) {
        Json key = Json::object();
        key["RecevierFbId"] = own;
        key["DateCreated"] = m.datecreated;
        Json del = Json::object();
        del["Key"] = std::move(key);
        Json entry = Json::object();
        entry["DeleteRequest"] = std::move(del);
        list.push_back(std::move(entry));
    }
    return MessageBatchWrite(std::move(list));
}

std::string ServerAssistant::ReadMessageBoxBody() const {
    Json values = Json::object();
    values[":fbid"] = SocialState::GetFbId();
    values[":title"] = settings.gameTitle;
    Json p = Json::object();
    p["TableName"] = "MessageBox";
    p["ExpressionAttributeValues"] = std::move(values);
    p["KeyConditionExpression"] = "RecevierFbId = :fbid";
    p["FilterExpression"] = "GameTitle = :title";
    p["ProjectionExpression"] = "DateCreated, SenderFbId, MessageType, Message";
    p["ScanIndexForward"] = false;
    return Envelope("query", std::move(p));
}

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

std::string ServerAssistant::FriendGameInfoBody(const std::vector<std::string>& friendIds) const {
    return BatchGetBody(kGameInfoTable, GameInfoKeys(friendIds, settings.gameTitle), kGameInfoProjection);
}

std::string ServerAssistant::TournamentInfoBody(const std::vector<std::pair<std::string, std::string>>& pairs) const {
    return BatchGetBody(kTournamentTable, TournamentKeyAttributes(pairs), kTournamentProjection);
}

std::string ServerAssistant::UpdateTournamentBody() const {
    const UserProfile* p = Profile();
    UserProfile none;
    if (!p) p = &none;
    Json item = Json::object();
    item["FbId"] = SocialState::GetFbId();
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
