/*
 * Runs the inbox page around one coroutine. Enabling the page restarts Loading, which hides the
 * rows, waits for the panels to settle, awaits the inbox read and then has the rows refresh
 * themselves. Until that is done loaded_ keeps LateUpdate idle; afterwards LateUpdate lays the
 * list out again when the number of visible rows changes. The rows are looked up from the list's
 * children at each use, so no row pointer is kept across a wait.
 */
#include "game/social/message_box_tab.h"

#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/c_panel.h"
#include "game/social/friend_rows.h"
#include "game/social/message_box_child.h"
#include "game/social/social_assistant.h"

namespace Kestrel {

std::vector<MessageBoxChild*> MessageBoxTab::Rows() const {
    std::vector<MessageBoxChild*> out;
    if (const Engine::RectTransform* list = rows.get())
        for (Engine::Transform* child : list->children())
            if (MessageBoxChild* row = child->gameObject->GetComponent<MessageBoxChild>()) out.push_back(row);
    return out;
}

void MessageBoxTab::ShowRows(bool shown) {
    for (MessageBoxChild* row : Rows()) row->gameObject->SetActive(shown);
}

void MessageBoxTab::OnEnable() {
    loaded_ = false;
    // No count equals -1, so the first check after loading lays the list out, even with zero rows
    // visible.
    shownRows_ = -1;
    // A Loading left from an earlier showing must not run beside the new one.
    StopAllCoroutines();
    StartCoroutine(Loading());
}

void MessageBoxTab::OnDisable() { ShowRows(false); }

Engine::Routine MessageBoxTab::Loading() {
    if (Engine::GameObject* icon = loadingIcon.get()) icon->SetActive(true);
    ShowRows(false);
    if (Engine::GameObject* text = txtNoMessage.get()) text->SetActive(false);
    co_await Engine::WaitUntil(CPanel::Settled);
    if (SocialAssistant* social = SocialAssistant::main)
        if (Engine::RoutineHandle read = social->RefreshMessageBox()) co_await read;
    if (Engine::GameObject* icon = loadingIcon.get()) icon->SetActive(false);
    for (MessageBoxChild* row : Rows()) row->Refresh();
    const SocialAssistant* social = SocialAssistant::main;
    if (Engine::GameObject* text = txtNoMessage.get()) text->SetActive(!social || social->messages.empty());
    loaded_ = true;
    // Called directly so the rows are placed in the same step that shows them. loaded_ has to be
    // set first, or the call returns at once.
    LateUpdate();
}

void MessageBoxTab::LateUpdate() {
    if (!loaded_) return;
    // Rows come and go as their messages are handled: the list closes up behind them.
    int shown = 0;
    // When a row runs out of messages, three visible rows become two, which differs from
    // shownRows_ and triggers a layout.
    for (MessageBoxChild* row : Rows()) shown += row->gameObject->activeSelf() ? 1 : 0;
    if (shown == shownRows_) return;
    shownRows_ = shown;
    FriendRows::Layout(rows.get(), spacing);
}

bool MessageBoxTab::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::GameObject *list = nullptr, *loading = nullptr, *empty = nullptr;
    float spacing = 8;
    if (!p.Child("rows", list) || !p.Child("loading", loading) || !p.Child("empty", empty) || !p.Number("spacing", spacing))
        return false;
    // The rect check is what makes the static_cast below valid.
    if (!list || !list->transform->isRect()) return p.Fail("needs the \"rows\"");
    auto* tab = element.AddComponent<MessageBoxTab>();
    tab->rows = static_cast<Engine::RectTransform*>(list->transform);
    tab->loadingIcon = loading;
    tab->txtNoMessage = empty;
    tab->spacing = spacing;
    return true;
}

}  // namespace Kestrel
