// Lives and presents between friends: the requests that send them, the inbox, and what its rows
// do with what arrived.
#include <algorithm>
#include <set>

#include "engine/date_time.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/services/social_network.h"
#include "game/profile/achievement_events.h"
#include "game/profile/item_counter.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/social_state.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/user_profile.h"
#include "game/shell/localization_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/shop/costume_button.h"
#include "game/shop/store_assistant.h"
#include "game/social/social_assistant.h"
#include "game/utils/utils.h"

namespace Kestrel {
namespace {
using Engine::Json;

// Null until the profile assistant exists and holds a profile, so callers test the result. The
// pointer is borrowed from local_profile, which stays the owner.
UserProfile* Profile() {
    ProfileAssistant* profile = ProfileAssistant::main;
    return profile ? profile->local_profile.get() : nullptr;
}

void SaveProfile() {
    if (ProfileAssistant* profile = ProfileAssistant::main) profile->SaveUserInventory();
}

// The messages this device has granted, newest last. A delete the backend confirms says nothing
// of whether the message was still there, so an inbox read before the delete (a second read
// still on its way, a second run) could hand the same message over again; it is granted once.
constexpr std::string_view kGrantedMessages = "granted_messages";
// The store keeps the newest 500 keys. With 500 stored and 3 added, RememberGranted drops the 3
// oldest, and those messages would no longer be recognised as granted.
constexpr size_t kGrantedKept = 500;

// Type, sender and creation date together identify a message, the same three fields
// RemoveFromInbox compares. The keys live on in the store, so a change to this format would make
// every message granted earlier look new.
std::string GrantKey(const MessageBox& m) {
    return Utils::EnumCommon::ToString(m.msgType) + "|" + m.senderFbId + "|" + m.datecreated;
}

// Splits the stored text at line feeds and skips empty pieces. For "a\nb\n" the pieces are "a" and
// "b": the second search ends at 3, at becomes 4, which is the size, and the loop stops. A last
// key without a line feed is still read, because a failed find is clamped to the text's size.
std::vector<std::string> GrantedKeys() {
    std::vector<std::string> keys;
    const std::string text = KestrelPrefs::GetString(kGrantedMessages);
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (end > at) keys.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return keys;
}

// Takes the key list as an argument so that a caller checking a whole batch reads and splits the
// stored text once.
bool AlreadyGranted(const std::vector<std::string>& granted, const MessageBox& m) {
    return std::find(granted.begin(), granted.end(), GrantKey(m)) != granted.end();
}

// Kept in the same store as the profile, and so saved with what the messages granted.
void RememberGranted(const std::vector<MessageBox>& msgs) {
    // Reads the stored list afresh and appends to it, so keys from earlier grants survive. The new
    // keys go to the end, which is why trimming from the front removes the oldest.
    std::vector<std::string> keys = GrantedKeys();
    for (const auto& m : msgs) keys.push_back(GrantKey(m));
    if (keys.size() > kGrantedKept) keys.erase(keys.begin(), keys.end() - static_cast<std::ptrdiff_t>(kGrantedKept));
    std::string text;
    // Each key ends in a line feed, the separator GrantedKeys splits at.
    for (const auto& k : keys) (text += k) += '\n';
    KestrelPrefs::SetString(kGrantedMessages, text);
}

void ShowLoadingPanel(bool visible) {
    if (UIAssistant* ui = UIAssistant::main) ui->SetPanelVisible(Pages::LoadingSimple, visible);
}

// Puts ";" before an id once something has been written, so {"1", "2"} becomes "1;2" and an empty
// list becomes an empty string.
std::string Join(const std::vector<std::string>& ids) {
    std::string out;
    for (const auto& id : ids) out += (out.empty() ? "" : ";") + id;
    return out;
}

// Strips spaces and tabs at both ends. For a blank string the first erase removes everything; the
// second search then finds nothing, and npos + 1 wraps to 0, which erases from the start of an
// already empty string.
std::string Trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    return s;
}

// The receivers an app request's answer names under "to" (a list, or ids joined by ","), kept
// only where the player chose them: an answer cannot make the player send to anyone else.
bool ReadReceivers(const std::string& raw, const std::vector<std::string>& asked, std::vector<std::string>& out) {
    // False means the answer could not be read: not a JSON object, no "to", or a "to" of another
    // kind. True can still come with an empty out, when none of the named ids had been asked for;
    // the caller then has nothing to pack and reports failure.
    Json j;
    if (!Engine::ParseJson(raw, j, nullptr, 4) || !j.is_object()) return false;
    auto to = j.find("to");
    if (to == j.end()) return false;
    std::vector<std::string> named;
    if (to->is_array()) {
        for (const Json& e : *to)
            if (e.is_string()) named.push_back(e.get<std::string>());
    } else if (to->is_string()) {
        const std::string& text = to->get_ref<const std::string&>();
        // Cuts the text at commas and trims each piece. "12, 34," gives "12", "34" and an empty
        // last piece, which is skipped. The bound includes text.size() so that a trailing comma
        // leads to that empty piece and the loop leaves through the break.
        for (size_t start = 0; start <= text.size();) {
            size_t comma = text.find(',', start);
            std::string id = Trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (!id.empty()) named.push_back(id);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    } else {
        return false;
    }
    // Keeps the answer's order and drops repeats: with "1" and "2" asked, an answer of "2,3,2"
    // leaves just "2". FBRequest relies on the ids being distinct when it counts stored messages.
    for (const auto& id : named)
        if (std::find(asked.begin(), asked.end(), id) != asked.end() && std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    return true;
}

// One id per message, repeats included, so the list is as long as the messages. A caller that
// wants each person once has to filter it.
std::vector<std::string> Senders(const std::vector<MessageBox>& msgs) {
    std::vector<std::string> ids;
    for (const auto& m : msgs) ids.push_back(m.senderFbId);
    return ids;
}

// An empty string stands for a message that names no good; KnownGood rejects it.
std::string GoodOf(const MessageBox& m) {
    auto it = m.msg.find("goodId");
    return it == m.msg.end() ? std::string() : it->second;
}

// A present grants only what the shop sells: a message cannot add any other key to the profile.
bool KnownGood(const std::string& goodId) {
    // Without a store no good counts as known, so presents wait in the inbox. The prefix "m_"
    // selects the costume table and any other id the item table, the same split AcceptPresents
    // uses when it grants.
    const StoreAssistant* store = StoreAssistant::main;
    if (!store || goodId.empty()) return false;
    return goodId.rfind("m_", 0) == 0 ? store->GetCostume(goodId) != nullptr : store->GetItemByID(goodId) != nullptr;
}

// The configured limit, or 5 while the project parameters are not there.
int LivesLimit() { return ProjectParameters::main ? ProjectParameters::main->lifes_limit : 5; }
}  // namespace

// ---- sending --------------------------------------------------------------------------------------
Engine::RoutineHandle SocialAssistant::FBAskLives(std::vector<std::string> toList, OnComplete oncomplete) {
    // Asking and sending lives share the same social object; the message type, text and action
    // tell them apart.
    return StartCoroutine(FBRequest(FBMessageType::AL, std::move(toList), LocalizationAssistant::Text("facebook_msg_asklife"), "askfor",
                                    facebook_og_life, std::move(oncomplete)));
}

Engine::RoutineHandle SocialAssistant::FBSendLives(std::vector<std::string> toList, OnComplete oncomplete) {
    return StartCoroutine(FBRequest(FBMessageType::SL, std::move(toList), LocalizationAssistant::Text("facebook_msg_sendlife"), "send",
                                    facebook_og_life, std::move(oncomplete)));
}

Engine::RoutineHandle SocialAssistant::FBSendGift(std::vector<std::string> toList, OnComplete oncomplete) {
    // The costume is not passed along here. PackingSendMsg reads it from
    // CostumeButton::costumeInfo when the messages are built, and CBInsertMessageBox reads it
    // again for the price.
    return StartCoroutine(FBRequest(FBMessageType::SI, std::move(toList), LocalizationAssistant::Text("facebook_msg_sendgift"), "send",
                                    facebook_og_present, std::move(oncomplete)));
}

// Runs in stages: the social network's request dialog, one backend message for each receiver it
// confirmed, then the cooldowns or the payment for those stored. A stage that fails skips the
// later ones and falls through to the end, where oncomplete gets false. The parameters are taken
// by value because the routine goes on after its caller has returned.
Engine::Routine SocialAssistant::FBRequest(FBMessageType msgType, std::vector<std::string> toList, std::string message,
                                           std::string actionType, std::string objectId, OnComplete oncomplete) {
    ShowLoadingPanel(true);
    co_await Engine::WaitUntil(CPanel::Settled);
    // Receivers past the limit are cut from the end of the list: of 53 chosen, the last 3 are
    // dropped.
    if (toList.size() > static_cast<size_t>(kMaxReceivers)) toList.resize(kMaxReceivers);

    bool success = false;
    Engine::SocialNetwork* network = Engine::SocialNetwork::installed();
    if (network && !toList.empty()) {
        // The empty optional means that no answer has come yet, and the loop below looks once a
        // frame. The callback shares ownership, so it has somewhere valid to write even if this
        // routine no longer exists.
        auto answer = std::make_shared<std::optional<Engine::SocialAppRequestResult>>();
        Engine::SocialAppRequest request;
        request.message = message;
        request.actionType = actionType;
        request.objectId = objectId;
        request.to = toList;
        network->AppRequest(std::move(request), [answer](const Engine::SocialAppRequestResult& r) { *answer = r; });
        while (!*answer) co_await Engine::NextFrame{};

        std::vector<std::string> resTo;
        const Engine::SocialAppRequestResult& result = **answer;
        if (!result.cancelled && result.error.empty() && msgType != FBMessageType::NA &&
            ReadReceivers(result.rawResult, toList, resTo)) {
            // PackingSendMsg gives nothing for a receiver still on cooldown, so msgs can be
            // shorter than resTo, or empty, in which case the backend is not called.
            std::vector<MessageBox> msgs;
            for (const auto& receiver : resTo)
                if (std::optional<MessageBox> m = PackingSendMsg(msgType, receiver, message)) msgs.push_back(std::move(*m));
            ServerAssistant* server = ServerAssistant::main;
            if (!msgs.empty() && server) {
                // Two levels matter here: an empty optional means the backend's report never ran,
                // while an empty list inside it means that everything was stored.
                auto notStored = std::make_shared<std::optional<std::vector<MessageBox>>>();
                Engine::RoutineHandle store =
                    server->InsertMessageBox(msgs, {}, [notStored](const std::vector<MessageBox>& lost) { *notStored = lost; });
                server->MessageBoxLog("send", Utils::EnumCommon::ToString(msgType), Join(resTo));
                co_await store;
                // A receiver whose message never reached the backend gets nothing: no cooldown
                // starts for them and no present is paid for.
                std::set<std::string> failed;
                // Without a report no message is known to be stored, so all receivers count as
                // failed and nobody is charged or put on cooldown.
                if (*notStored)
                    for (const auto& m : **notStored) failed.insert(m.recevierFbId);
                else
                    for (const auto& m : msgs) failed.insert(m.recevierFbId);
                // Each receiver has at most one message, so failed receivers equal failed
                // messages: 5 messages with 2 failed leave 3 stored. The min keeps the unsigned
                // subtraction from wrapping below zero.
                const size_t stored = msgs.size() - std::min(msgs.size(), failed.size());
                if (stored > 0) {
                    std::vector<std::string> reached;
                    for (const auto& id : resTo)
                        if (!failed.count(id)) reached.push_back(id);
                    CBInsertMessageBox(msgType, reached);
                    success = true;
                    if (msgType == FBMessageType::SL) AchievementEvents::Register("facebook_sendlife", static_cast<int>(stored));
                } else {
                    Engine::Log::Warning("the messages were not stored; nothing was sent");
                }
            }
        }
    }
    // The sync is awaited before success is reported, so oncomplete runs after it has finished. An
    // empty handle means there is nothing to wait for.
    if (success)
        if (Engine::RoutineHandle saved = SyncAssistant::SyncNow(false)) co_await saved;
    // Called on success and failure alike, also when there is no network or the list was empty,
    // and while the loading panel is still up.
    if (oncomplete) oncomplete(success);
    ShowLoadingPanel(false);
}

std::optional<MessageBox> SocialAssistant::PackingSendMsg(FBMessageType msgType, const std::string& receiverId,
                                                          const std::string& /*message*/) {
    const UserProfile* profile = Profile();
    // The cooldown is kept per receiver and separately for asking and sending. Presents have none,
    // and without a profile nothing is held back.
    if (msgType == FBMessageType::AL && profile && !profile->CanAskLife(receiverId)) return std::nullopt;
    if (msgType == FBMessageType::SL && profile && !profile->CanSendLife(receiverId)) return std::nullopt;
    MessageBox m;
    if (msgType == FBMessageType::SI && !CostumeButton::costumeInfo.goodId.empty())
        m.msg["goodId"] = CostumeButton::costumeInfo.goodId;
    m.msgType = msgType;
    m.senderFbId = GetFbId();
    m.recevierFbId = receiverId;
    // The date is part of what later identifies the message, in the inbox, in the delete report
    // and in the granted keys.
    m.datecreated = Engine::DateTime::UtcNow().ToIsoUtc();
    return m;
}

void SocialAssistant::CBInsertMessageBox(FBMessageType msgType, const std::vector<std::string>& resTo) {
    UserProfile* profile = Profile();
    if (!profile) return;
    const int64_t midnight = Utils::Utils::GetMidnight().ToBinary();
    if (msgType == FBMessageType::AL) {
        for (const auto& id : resTo) profile->next_ask_time[id] = midnight;
        SaveProfile();
    } else if (msgType == FBMessageType::SL) {
        for (const auto& id : resTo) profile->next_send_time[id] = midnight;
        SaveProfile();
    } else if (msgType == FBMessageType::SI) {
        // The presents are paid for, without a rental for the player (the purchase saves).
        const CostumeProd& offer = CostumeButton::costumeInfo;
        // Widened to 64 bits before multiplying, so a large price times many receivers cannot
        // overflow. Only receivers whose message was stored are counted: an offer of 300 with 3
        // reached costs 900.
        const int64_t total = int64_t{offer.seedsCount} * static_cast<int64_t>(resTo.size());
        if (StoreAssistant* store = StoreAssistant::main; store && total <= INT32_MAX)
            store->PurchaseCustume(static_cast<int32_t>(total), offer.goodId, false, true);
    }
}

// Two payments happen on this path: the player's own costume is bought here, while the friends'
// presents are paid for in CBInsertMessageBox once their messages are stored.
Engine::Routine SocialAssistant::SendPresentTo(std::vector<std::string> selected, OnComplete oncomplete) {
    if (selected.empty()) co_return;
    const CostumeProd offer = CostumeButton::costumeInfo;
    StoreAssistant* store = StoreAssistant::main;
    // The whole selection is priced before anything is bought: at 200 each, the player and two
    // friends need 600. Otherwise the player's own purchase could go through and leave too little
    // for the presents.
    if (!store || !StoreAssistant::CanPurchase(int64_t{offer.seedsCount} * static_cast<int64_t>(selected.size()))) co_return;
    const std::string me = GetFbId();
    if (auto it = std::find(selected.begin(), selected.end(), me); it != selected.end()) {
        // The player is taken out of the list after buying, so that no present is addressed to
        // them and the friends' total does not include them.
        store->PurchaseCustume(offer.seedsCount, offer.goodId, true, true);
        selected.erase(it);
    }
    // The player was the only one chosen, so no request is needed and completion is reported from
    // here. Otherwise FBRequest calls oncomplete.
    if (selected.empty()) {
        if (Engine::RoutineHandle saved = SyncAssistant::SyncNow(true)) co_await saved;
        if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::Shop);
        if (oncomplete) oncomplete(true);
        co_return;
    }
    Engine::RoutineHandle gift = FBSendGift(std::move(selected), std::move(oncomplete));
    co_await gift;
}

// ---- the inbox ------------------------------------------------------------------------------------
Engine::RoutineHandle SocialAssistant::RefreshMessageBox() {
    ServerAssistant* server = ServerAssistant::main;
    if (!server) return {};
    // The answer may arrive after this component is gone; get() then yields null and the answer is
    // dropped.
    const Engine::Ref<SocialAssistant> self(this);
    return server->ReadMessageBox([self](const std::optional<std::string>& e, const std::optional<std::string>& d) {
        if (SocialAssistant* s = self.get()) s->CBRequestMessageBox(e, d);
    });
}

void SocialAssistant::CBRequestMessageBox(const std::optional<std::string>& error, const std::optional<std::string>& data) {
    // A failed read leaves the inbox as it was. Past this point the old list is replaced, so an
    // answer that arrives but has no usable "Items" list empties it.
    if ((error && !error->empty()) || !data || data->empty()) return;
    messages.clear();
    Json j;
    if (!Engine::ParseJson(*data, j, nullptr, 8) || !j.is_object()) {
        Engine::Log::Warning("the inbox answer is not a JSON object; the inbox is empty");
        return;
    }
    auto items = j.find("Items");
    if (items == j.end() || !items->is_array()) return;
    // A missing field or one that is not a string reads as empty text, so one odd entry does not
    // stop the rest from being read.
    auto text = [](const Json& item, const char* key) {
        auto it = item.find(key);
        return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    for (const Json& item : *items) {
        if (!item.is_object()) continue;
        MessageBox m;
        m.datecreated = text(item, "DateCreated");
        m.senderFbId = text(item, "SenderFbId");
        FBMessageType type = FBMessageType::NA;
        // A type this game does not know becomes NA: the message stays in the inbox, but a row
        // asking for lives, asks or presents does not pick it up.
        if (!Utils::EnumCommon::TryParse(text(item, "MessageType"), type)) type = FBMessageType::NA;
        m.msgType = type;
        // The body is itself JSON, held as text inside the entry. Its string values become the
        // message's key-value pairs, such as the "goodId" that PackingSendMsg wrote; other kinds
        // of value are skipped, and an unreadable body leaves the pairs empty.
        Json extra;
        if (const std::string body = text(item, "Message"); !body.empty() && Engine::ParseJson(body, extra, nullptr, 2) && extra.is_object())
            for (auto it = extra.begin(); it != extra.end(); ++it)
                if (it.value().is_string()) m.msg[it.key()] = it.value().get<std::string>();
        messages.push_back(std::move(m));
    }
}

// Returns copies, so a row's list stays valid while the inbox is cleared or trimmed. goodId
// matters for presents alone and is ignored for other types.
std::vector<MessageBox> SocialAssistant::MessagesOf(FBMessageType msgType, const std::string& goodId) const {
    std::vector<MessageBox> out;
    for (const auto& m : messages) {
        if (m.msgType != msgType) continue;
        if (msgType == FBMessageType::SI && GoodOf(m) != goodId) continue;
        out.push_back(m);
    }
    return out;
}

void SocialAssistant::RemoveFromInbox(const std::vector<MessageBox>& handled) {
    std::erase_if(messages, [&handled](const MessageBox& m) {
        return std::any_of(handled.begin(), handled.end(), [&m](const MessageBox& h) {
            return h.datecreated == m.datecreated && h.senderFbId == m.senderFbId && h.msgType == m.msgType;
        });
    });
}

// Not a coroutine itself: msgs has been cut down by the time this returns, and the handle covers
// only the backend delete. Of 3 messages with 1 granted before, msgs keeps 2 and 1 is deleted.
// Callers must check msgs again, as it may now be empty.
Engine::RoutineHandle SocialAssistant::ForgetGranted(std::vector<MessageBox>& msgs) {
    const std::vector<std::string> granted = GrantedKeys();
    std::vector<MessageBox> stale;
    std::erase_if(msgs, [&](const MessageBox& m) {
        if (!AlreadyGranted(granted, m)) return false;
        stale.push_back(m);
        return true;
    });
    if (stale.empty()) return {};
    Engine::Log::Info(std::to_string(stale.size()) + " message(s) granted before are only deleted");
    // Safe to drop before the delete is confirmed, because these are already paid. If the delete
    // fails, the next inbox read brings them back and their stored keys catch them again. It also
    // has to come before stale is moved away.
    RemoveFromInbox(stale);
    return DeleteConfirmed(std::move(stale), {});
}

Engine::RoutineHandle SocialAssistant::DeleteConfirmed(std::vector<MessageBox> msgs,
                                                     std::function<void(const std::vector<MessageBox>&)> confirmed) {
    ServerAssistant* server = ServerAssistant::main;
    if (msgs.empty() || !server) return {};
    // The backend reports what it failed to delete; this turns that into the list of what it did
    // delete. The lambda holds its own copy of msgs, since the original is moved into the call
    // below.
    auto report = [msgs, confirmed](const std::vector<MessageBox>& lost) {
        std::vector<MessageBox> deleted;
        for (const auto& m : msgs) {
            // Compared by date alone, so if two messages share a date and one fails, both are
            // treated as not deleted and neither is granted for now.
            const bool failed =
                std::any_of(lost.begin(), lost.end(), [&m](const MessageBox& f) { return f.datecreated == m.datecreated; });
            if (!failed) deleted.push_back(m);
        }
        // An empty function is allowed, for callers that only want the messages gone. When every
        // delete failed it is called with an empty list.
        if (confirmed) confirmed(deleted);
    };
    return server->DeleteMessage(std::move(msgs), {}, report);
}

// ---- what the rows do -----------------------------------------------------------------------------
Engine::Routine SocialAssistant::AnswerAsks(std::vector<MessageBox> asks) {
    if (asks.empty()) co_return;
    // A friend who asked several times is answered once: two asks from A and one from B give A and
    // B one life each.
    std::vector<std::string> askers;
    for (const auto& m : asks)
        if (std::find(askers.begin(), askers.end(), m.senderFbId) == askers.end()) askers.push_back(m.senderFbId);
    // Answering an ask is never held back by the day's send cooldown.
    if (UserProfile* profile = Profile()) {
        // Overwrites a cooldown set earlier today, so PackingSendMsg lets the answer through. Once
        // the life is stored, CBInsertMessageBox sets it to midnight again.
        const int64_t now = Engine::DateTime::Now().ToBinary();
        for (const auto& id : askers) profile->next_send_time[id] = now;
    }
    auto sent = std::make_shared<bool>(false);
    Engine::RoutineHandle send = FBSendLives(askers, [sent](bool ok) { *sent = ok; });
    co_await send;
    // If nothing was sent, the asks stay in the inbox and can be answered later.
    if (!*sent) co_return;
    std::erase_if(messages, [](const MessageBox& m) { return m.msgType == FBMessageType::AL; });
    Engine::RoutineHandle removal = DeleteConfirmed(std::move(asks), {});
    if (removal) co_await removal;
}

Engine::Routine SocialAssistant::AcceptLives(std::vector<MessageBox> lives) {
    UserProfile* profile = Profile();
    if (!profile || lives.empty()) co_return;
    if (Engine::RoutineHandle stale = ForgetGranted(lives)) co_await stale;
    if (lives.empty()) co_return;
    const int limit = LivesLimit();
    if (profile->Count("life") >= limit) {
        co_await Engine::WaitUntil(CPanel::Settled);
        if (UIAssistant* ui = UIAssistant::main) ui->StackPage(Pages::AlertFullLife, true);
        co_return;
    }
    // One life a message, until lives are full; the rest wait in the inbox.
    std::vector<MessageBox> taken;
    // Takes messages from the front of the list for the free places: with 3 lives, a limit of 5
    // and 4 messages, the first 2 are taken.
    for (int life = profile->Count("life"); life < limit && taken.size() < lives.size(); ++life) taken.push_back(lives[taken.size()]);

    // Granted and saved in the very callback that brings the backend's word that the messages are
    // deleted: a message is granted once or (should the game die right there) not at all, but
    // never twice.
    auto deleted = std::make_shared<std::vector<MessageBox>>();
    auto grant = [deleted](const std::vector<MessageBox>& confirmed) {
        *deleted = confirmed;
        // Looked up again instead of captured, because a cloud sync may have replaced the profile
        // since the routine started.
        UserProfile* p = Profile();
        if (!p || confirmed.empty()) return;
        // Every deleted message is paid, even when the life clock filled a life meanwhile: what a
        // friend sent is never lost.
        (*p)["life"] += static_cast<int>(confirmed.size());
        // Must come before the save, so that the added lives and the keys that stop a second grant
        // are written together.
        RememberGranted(confirmed);
        SaveProfile();
    };
    Engine::RoutineHandle removal = DeleteConfirmed(std::move(taken), grant);
    if (removal) co_await removal;
    // Still empty when there is no server or no delete was confirmed: nothing was granted, so
    // there is nothing to show, sync or log.
    if (deleted->empty()) co_return;
    ItemCounter::RefreshAll();
    if (Engine::RoutineHandle saved = SyncAssistant::SyncNow(false)) co_await saved;
    // Only the confirmed messages leave the inbox; those whose delete failed remain for another
    // try.
    RemoveFromInbox(*deleted);
    AchievementEvents::Register("facebook_recievelife", static_cast<int>(deleted->size()));
    if (ServerAssistant* server = ServerAssistant::main) server->MessageBoxLog("confirmed", "SL", Join(Senders(*deleted)));
}

Engine::Routine SocialAssistant::AcceptPresents(std::vector<MessageBox> presents) {
    std::vector<MessageBox> valid;
    for (const auto& m : presents) {
        // The check comes before any delete, since a deleted present that could not be granted
        // would be lost. A message with no good is passed over without a warning.
        if (KnownGood(GoodOf(m)))
            valid.push_back(m);
        else if (!GoodOf(m).empty())
            Engine::Log::Warning("a present of an unknown good (" + GoodOf(m).substr(0, 64) + ") is left in the inbox");
    }
    if (Engine::RoutineHandle stale = ForgetGranted(valid)) co_await stale;
    if (valid.empty()) co_return;
    // As with lives: granted in the callback that confirms the deletes.
    auto deleted = std::make_shared<std::vector<MessageBox>>();
    auto grant = [deleted](const std::vector<MessageBox>& confirmed) {
        *deleted = confirmed;
        UserProfile* profile = Profile();
        StoreAssistant* store = StoreAssistant::main;
        for (const auto& m : confirmed) {
            const std::string good = GoodOf(m);
            // A costume goes through the store at a price of 0, as the sender has paid. Any other
            // good raises its count in the profile by one, and "limitlife" also has its time
            // refilled.
            if (good.rfind("m_", 0) == 0) {
                if (store) store->PurchaseCustume(0, good, true, false);
            } else if (profile) {
                (*profile)[good] += 1;
                if (good == "limitlife") profile->RefillLimitlifeTime(1);
            }
        }
        if (confirmed.empty()) return;
        RememberGranted(confirmed);
        SaveProfile();
    };
    Engine::RoutineHandle removal = DeleteConfirmed(std::move(valid), grant);
    if (removal) co_await removal;
    if (deleted->empty()) co_return;
    ItemCounter::RefreshAll();
    if (UIAssistant* ui = UIAssistant::main) ui->SetPanelRefresh(Pages::LevelList);
    if (Engine::RoutineHandle saved = SyncAssistant::SyncNow(false)) co_await saved;
    const std::vector<std::string> senders = Senders(*deleted);
    if (ServerAssistant* server = ServerAssistant::main) server->MessageBoxLog("confirmed", "SI", Join(senders));
    if (Engine::SocialNetwork* network = Engine::SocialNetwork::installed()) {
        Engine::SocialAppRequest thanks;
        thanks.message = LocalizationAssistant::Text("facebook_msg_thanks");
        // The log above lists a sender once per present, but the thanks go to each person once,
        // however many presents they sent.
        for (const auto& id : senders)
            if (std::find(thanks.to.begin(), thanks.to.end(), id) == thanks.to.end()) thanks.to.push_back(id);
        network->AppRequest(std::move(thanks), {});
    }
    RemoveFromInbox(*deleted);
}

}  // namespace Kestrel
