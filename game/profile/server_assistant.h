#pragma once
// The game's only client of its backend gateway. Builds the request bodies from the profile and
// the sign-in state, posts them (functions "dynamodb" and "cognito") and hands the raw answers to
// the callers' callbacks. Each operation is a routine of its own; nothing is queued. Message
// writes alone read their answers: what the gateway leaves unprocessed is sent again, and a
// message refused because another one holds its time stamp goes again with a later stamp, so a
// message reported sent is a message stored.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"
#include "game/utils/enum_common.h"
#include "game/profile/backend_settings.h"

namespace Kestrel {
namespace Engine {
struct HttpResponse;
}

enum class FBMessageType : int32_t { NA = 0, AL = 1, AU = 2, AI = 3, SL = 4, SU = 5, SI = 6, NT = 7 };

// One message between two players (a record of the MessageBox table).
struct MessageBox {
    std::string senderFbId = "None";
    std::string recevierFbId = "None";
    FBMessageType msgType = FBMessageType::NA;
    std::map<std::string, std::string> msg;  // "goodId" for presents
    std::string datecreated;                 // UTC "yyyy-MM-ddTHH:mm:ss.fffZ"; with the receiver, the key
};

class ServerAssistant : public Engine::Component {
public:
    static inline ServerAssistant* main = nullptr;

    // `error` is none on success; `data` is the answer body, none when the transfer failed.
    using InvokeCallback =
        std::function<void(const std::optional<std::string>& error, const std::optional<std::string>& data)>;

    int batchwriteitemLimit = 25;
    // Requests one message batch may take before its messages count as not stored (a retry after
    // a lost answer, a later stamp after a clash, the rest of a partly processed batch).
    int messageBatchAttempts = 10;

    BackendSettings settings;

    // The cloud identity id stored on the device. The default reads "prefsFBIdentity" while a
    // social user is signed in, else "prefsGuestIdentity"; the sync subsystem may install its own.
    std::function<std::string()> identityIdProvider;
    // Ids of the friends who play (the social user table's game friends); none when unset.
    std::function<std::vector<std::string>()> gameFriendIds;

    void Awake() override;
    void OnDestroy() override;

    Engine::RoutineHandle WaitGetVersion(InvokeCallback callback);
    // Posts `payload` (the JSON text of CognitoSyncPayload) unchanged to the identity function.
    Engine::RoutineHandle WaitCognitoSync(std::string payload, InvokeCallback callback);
    // Both call back once after the last batch: (none, none) when every message was written,
    // else an error saying how many were not.
    Engine::RoutineHandle InsertMessageBox(std::vector<MessageBox> msgs, InvokeCallback callback);
    Engine::RoutineHandle DeleteMessage(std::vector<MessageBox> msgs, InvokeCallback callback);
    Engine::RoutineHandle ReadMessageBox(InvokeCallback callback);
    Engine::RoutineHandle ReadFriendGameInfo(InvokeCallback callback);
    Engine::RoutineHandle ReadTournamentInfo(InvokeCallback callback);
    Engine::RoutineHandle UpdateTournamentInfo();
    Engine::RoutineHandle UpdateGameInfo();
    void SyncErrorLog(std::string Action, std::string error);
    void MessageBoxLog(std::string action, std::string msgType, std::string ids);

    // A gateway is configured (or the embedded one answers) and the network is up: requests go out.
    bool IsReachable() const;
    // One POST to "<gateway>/<funcName>/"; calls back once, unless there is no network at all.
    Engine::Routine LambdaInvoke(std::string funcName, std::string postData, InvokeCallback callback);

    // Messages of one list given distinct keys: a message whose receiver and stamp another one of
    // the list holds already gets the next free millisecond.
    static void MakeKeysUnique(std::vector<MessageBox>& msgs);
    // After the gateway refused messages of `batch` because others hold their stamps (the
    // `attempt`th such refusal; `answer` is the refusal): the batch keeps only the refused ones
    // (the answer names them; the rest were written) with new stamps, later than before and than
    // now by a random stretch that grows with the attempts, so that senders who clashed do not
    // clash again.
    static void RestampAfterClash(std::vector<MessageBox>& batch, int attempt, const std::string& answer);
    // The stamp one millisecond after `stamp` (a text of the message stamp pattern), or none.
    static std::optional<std::string> NextStamp(const std::string& stamp);

    std::string GetIdentityId() const;
    // The identity pool a sync names: the deployment's setting, else the build's project setting.
    std::string IdentityPoolId() const;

    // The body of a sync request.
    static std::string CognitoSyncPayload(const std::string& identityId, const std::string& identityPoolId,
                                          const std::optional<std::string>& token, int64_t datasetSyncCount,
                                          const std::vector<std::pair<std::string, std::string>>& recordPatches);

    // Request bodies (compact JSON, members in protocol order).
    std::string VersionBody() const;
    std::string InsertMessagesBody(const std::vector<MessageBox>& batch) const;
    std::string DeleteMessagesBody(const std::vector<MessageBox>& batch) const;
    std::string ReadMessageBoxBody() const;
    std::string FriendGameInfoBody(const std::vector<std::string>& friendIds) const;
    std::string TournamentInfoBody(const std::vector<std::pair<std::string, std::string>>& keys) const;
    std::string UpdateTournamentBody() const;
    std::string UpdateGameInfoBody() const;
    std::string SyncErrorBody(const std::string& Action, const std::string& error) const;
    std::string MessageBoxLogBody(const std::string& action, const std::string& msgType, const std::string& ids) const;
    // FbId/Turn keys of the tournament read for the players and the configured turn.
    static std::vector<std::pair<std::string, std::string>> TournamentKeys(const std::vector<std::string>& users,
                                                                           int currentTurn);

    // Attribute name and text of each key attribute, in order.
    using KeyAttributes = std::vector<std::pair<std::string, std::string>>;
    std::string BatchGetBody(const std::string& table, const std::vector<KeyAttributes>& keys,
                             const std::string& projection) const;

private:
    using ResponseCallback = std::function<void(const Engine::HttpResponse&)>;
    // The POST behind LambdaInvoke, handing over the whole answer (error answers' bodies too).
    Engine::Routine Post(std::string funcName, std::string postData, ResponseCallback onResponse);
    Engine::Routine WriteMessages(std::vector<MessageBox> msgs, InvokeCallback callback, bool remove);
    std::string MessagesBody(const std::vector<MessageBox>& batch, bool remove) const;
    Engine::Routine BatchRead(std::string table, std::vector<KeyAttributes> keys, std::string projection,
                              InvokeCallback callback);
    Engine::Routine FireAndForget(std::string body);
    static Engine::Routine Nothing();
    Engine::RoutineHandle Finished();
};

}  // namespace Kestrel

template <>
struct Kestrel::Utils::EnumTraits<Kestrel::FBMessageType> {
    static constexpr std::pair<std::string_view, Kestrel::FBMessageType> members[] = {
        {"NA", Kestrel::FBMessageType::NA}, {"AL", Kestrel::FBMessageType::AL}, {"AU", Kestrel::FBMessageType::AU},
        {"AI", Kestrel::FBMessageType::AI}, {"SL", Kestrel::FBMessageType::SL}, {"SU", Kestrel::FBMessageType::SU},
        {"SI", Kestrel::FBMessageType::SI}, {"NT", Kestrel::FBMessageType::NT},
    };
};
