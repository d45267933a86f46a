/*
 * Shows one kind of inbox message in a row and carries out the row's action. Refresh copies the
 * matching messages from the social controller into the row and paints the parts from that copy. A
 * click runs through ButtonAction into the OnButton coroutine, which awaits RowAction and then
 * calls Refresh again. RowAction sends the copied list, so Refresh has to run before a click has
 * something to act on. Build wires the parts and the click listener, and OnDestroy takes that
 * listener off again.
 */
#include "game/social/message_box_child.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/shell/localization_assistant.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/social/friend_rows.h"
#include "game/social/social_assistant.h"

namespace Kestrel {

// The button is a separate object that may go before the row does, hence the lookup through its
// reference. clickToken_ is the one Build got from AddListener.
void MessageBoxChild::OnDestroy() {
    if (Engine::Button* b = button.get()) b->onClick.RemoveListener(clickToken_);
}

void MessageBoxChild::Refresh() {
    const SocialAssistant* social = SocialAssistant::main;
    // Without a controller the list becomes empty and the row hides below. Past that return social
    // is therefore not null, which the sender lookup relies on.
    messages = social ? social->MessagesOf(msgType, goodId) : std::vector<MessageBox>{};
    if (messages.empty()) {
        gameObject->SetActive(false);
        return;
    }
    gameObject->SetActive(true);
    // With three messages and five icons, slots 0 to 2 show senders and slots 3 and 4 are hidden.
    // With more messages than icons, the surplus shows in the count alone.
    for (size_t i = 0; i < Icons.size(); ++i) {
        Engine::Image* icon = Icons[i].get();
        if (!icon) continue;
        icon->gameObject->SetActive(i < messages.size());
        if (i >= messages.size()) continue;
        // A sender missing from the table still gets a record holding the id, so ShowPicture has
        // something to work from.
        FBUserInfo sender;
        sender.id = messages[i].senderFbId;
        if (const FBUserInfo* known = social->fbusers.Find(sender.id)) sender = *known;
        FriendRows::ShowPicture(icon, sender);
    }
    if (Engine::Text* count = txtNewCount.get()) {
        count->text = std::to_string(messages.size());
        // The count's parent is switched together with its text, unless that parent is the row
        // itself, in which case just the text is switched.
        Engine::Transform* holder = count->transform->parent();
        (holder && holder != transform ? holder->gameObject : count->gameObject)->SetActive(!messages.empty());
    }
    if (Engine::Transform* items = Items.get()) {
        items->gameObject->SetActive(msgType == FBMessageType::SI);
        for (int i = 0; i < items->childCount(); ++i) {
            Engine::GameObject* item = items->GetChild(i)->gameObject;
            item->SetActive(item->name == goodId);
        }
    }
    if (Engine::Text* text = txtMsg.get()) {
        const bool shown = msgType == FBMessageType::AL || msgType == FBMessageType::SL || msgType == FBMessageType::SI;
        text->gameObject->SetActive(shown);
        if (shown)
            text->text = LocalizationAssistant::Text(msgType == FBMessageType::AL   ? "message_need_lives"
                                                     : msgType == FBMessageType::SL ? "message_received_lives"
                                                                                    : "message_received_present");
    }
    if (Engine::Text* caption = bntText.get()) caption->text = LocalizationAssistant::Text(msgType == FBMessageType::AL ? "send" : "accept");
}

void MessageBoxChild::ButtonAction() {
    // busy_ drops clicks while an earlier action is still running, so the same messages are not
    // sent twice.
    if (busy_ || !CPanel::Settled()) return;
    StartCoroutine(OnButton());
}

Engine::Routine MessageBoxChild::RowAction() {
    SocialAssistant* social = SocialAssistant::main;
    if (!social) co_return;
    // Run by the social controller, which outlives the row: what the backend confirmed is granted
    // even if the page goes meanwhile.
    Engine::RoutineHandle action;
    if (msgType == FBMessageType::AL)
        action = social->StartCoroutine(social->AnswerAsks(messages));
    else if (msgType == FBMessageType::SL)
        action = social->StartCoroutine(social->AcceptLives(messages));
    else if (msgType == FBMessageType::SI)
        action = social->StartCoroutine(social->AcceptPresents(messages));
    if (action) co_await action;
}

Engine::Routine MessageBoxChild::OnButton() {
    // busy_ stays up until Refresh has replaced the list, so the next click acts on what is left.
    // Nothing is awaited after Refresh, which may deactivate this row.
    busy_ = true;
    UIAssistant* ui = UIAssistant::main;
    if (ui) ui->SetPanelVisible(Pages::LoadingSimple, true);
    co_await RowAction();
    Refresh();
    // The panel controller is read again because it may have changed or gone during the wait.
    if ((ui = UIAssistant::main)) ui->SetPanelVisible(Pages::LoadingSimple, false);
    busy_ = false;
}

bool MessageBoxChild::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    std::string type = "AL", good;
    std::vector<std::string> icons;
    Engine::Text *count = nullptr, *text = nullptr, *caption = nullptr;
    Engine::GameObject *buttonObject = nullptr, *items = nullptr;
    if (!p.Text("msgType", type) || !p.Text("goodId", good) || !p.Texts("icons", icons) || !p.ChildComponent("count", count) ||
        !p.ChildComponent("text", text) || !p.ChildComponent("buttonText", caption) || !p.Child("button", buttonObject) ||
        !p.Child("items", items))
        return false;
    FBMessageType msgType = FBMessageType::NA;
    // A name can parse and still be no kind this row handles, such as NA, so the three kinds are
    // checked by value.
    if (!Utils::EnumCommon::TryParse(type, msgType) ||
        (msgType != FBMessageType::AL && msgType != FBMessageType::SL && msgType != FBMessageType::SI))
        return p.Fail("\"msgType\" must be AL, SL or SI");
    if (msgType == FBMessageType::SI && good.empty()) return p.Fail("a presents row needs its \"goodId\"");
    if (!buttonObject) return p.Fail("needs a \"button\"");
    auto* row = element.AddComponent<MessageBoxChild>();
    row->msgType = msgType;
    row->goodId = good;
    for (const std::string& path : icons) {
        Engine::Transform* t = element.transform->Find(path);
        Engine::Image* image = t ? t->gameObject->GetComponent<Engine::Image>() : nullptr;
        if (!image) return p.Fail("\"icons\" names \"" + path + "\", which is no picture");
        row->Icons.emplace_back(image);
    }
    row->txtNewCount = count;
    row->txtMsg = text;
    row->bntText = caption;
    if (items) row->Items = items->transform;
    Engine::Button* b = buttonObject->GetComponent<Engine::Button>();
    if (!b) b = buttonObject->AddComponent<Engine::Button>();
    b->targetGraphic = buttonObject->GetComponent<Engine::Graphic>();
    row->button = b;
    // The listener holds a reference and not the raw pointer, so a click that comes after the row
    // is gone does nothing.
    const Engine::Ref<MessageBoxChild> self(row);
    row->clickToken_ = b->onClick.AddListener([self] {
        if (MessageBoxChild* r = self.get()) r->ButtonAction();
    });
    return true;
}

}  // namespace Kestrel
