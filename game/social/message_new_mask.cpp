/*
 * Switches a mark on or off to match the social controller's inbox. Applies makes the decision,
 * and Show carries it out and notes the time. OnEnable calls Show at once, and Update calls it
 * again when half a second has passed since that time.
 */
#include "game/social/message_new_mask.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/time.h"
#include "game/shell/behaviour_params.h"
#include "game/social/social_assistant.h"

namespace Kestrel {

bool MessageNewMask::Applies() const {
    const SocialAssistant* social = SocialAssistant::main;
    if (!social) return false;
    const auto& inbox = social->messages;
    if (msgType == FBMessageType::NA) return !inbox.empty();
    // Presents are matched by the "goodId" entry in the message and not by its type; a message
    // without that entry does not match.
    if (msgType == FBMessageType::SI)
        return std::any_of(inbox.begin(), inbox.end(), [this](const MessageBox& m) {
            auto it = m.msg.find("goodId");
            return it != m.msg.end() && it->second == goodId;
        });
    return std::any_of(inbox.begin(), inbox.end(), [this](const MessageBox& m) { return m.msgType == msgType; });
}

void MessageNewMask::Show() {
    if (Engine::GameObject* m = mark.get()) {
        const bool on = Applies();
        if (m->activeSelf() != on) m->SetActive(on);
    }
    // The time is noted even when the mark is gone, so the half-second spacing holds in that case
    // too.
    lastCheck_ = Engine::Time::unscaledTime;
}

void MessageNewMask::OnEnable() { Show(); }

void MessageNewMask::Update() {
    // The inbox changes when it is read and as rows handle messages: a look twice a second keeps up.
    if (Engine::Time::unscaledTime - lastCheck_ >= 0.5f) Show();
}

bool MessageNewMask::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    std::string type = "NA", good;
    Engine::GameObject* mark = nullptr;
    if (!p.Text("msgType", type) || !p.Text("goodId", good) || !p.Child("mark", mark)) return false;
    FBMessageType msgType = FBMessageType::NA;
    // Unlike the inbox row, the badge takes whatever type name parses, NA included, since Applies
    // has a meaning for it.
    if (!Utils::EnumCommon::TryParse(type, msgType)) return p.Fail("\"msgType\" names no message type");
    if (!mark) return p.Fail("needs the \"mark\" it shows");
    auto* badge = element.AddComponent<MessageNewMask>();
    badge->msgType = msgType;
    badge->goodId = good;
    badge->mark = mark;
    return true;
}

}  // namespace Kestrel
