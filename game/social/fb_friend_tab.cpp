/*
 * Runs the tabs of the friend picker: it lists the people a request can go to, collects the chosen
 * ones and hands them to SocialAssistant. Enabling a tab makes it `main` and starts a routine that
 * empties the grid and fills it again from the known users. The page's actions reach the tab
 * through `main`, so they do nothing while no tab is shown. The choice is held only in the toggles
 * of the rows, so it is read at the moment of sending, and a rebuild resets it.
 */
#include "game/social/fb_friend_tab.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/social_state.h"
#include "game/profile/user_profile.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"
#include "game/social/fb_friend.h"
#include "game/social/friend_rows.h"
#include "game/social/social_assistant.h"

namespace Kestrel {
namespace {
const UserProfile* Profile() { return ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr; }

// `out` is written only when the name is known, and the names must match in case as well.
bool ReadTabType(const std::string& text, FBFriendTab::TabType& out) {
    if (text == "SendLives") out = FBFriendTab::TabType::SendLives;
    else if (text == "AskLives") out = FBFriendTab::TabType::AskLives;
    else if (text == "SendPresent") out = FBFriendTab::TabType::SendPresent;
    else return false;
    return true;
}
}  // namespace

void FBFriendTab::OnEnable() {
    main = this;
    Rebuild();
}

void FBFriendTab::OnDisable() {
    // Another tab may have been enabled in the meantime and must stay `main`.
    if (main == this) main = nullptr;
}

void FBFriendTab::OnDestroy() {
    if (main == this) main = nullptr;
}

void FBFriendTab::Rebuild() {
    // A routine still waiting from an earlier rebuild would otherwise go on and add its rows to
    // the same grid a second time.
    StopAllCoroutines();
    StartCoroutine(Loading());
}

// Without a profile nobody passes. For lives the profile decides friend by friend; a present may
// go to any game friend.
bool FBFriendTab::Passes(const std::string& id) const {
    const UserProfile* profile = Profile();
    if (!profile) return false;
    switch (tabType) {
        case TabType::SendLives: return profile->CanSendLife(id);
        case TabType::AskLives: return profile->CanAskLife(id);
        case TabType::SendPresent: return true;
    }
    return false;
}

Engine::Routine FBFriendTab::Loading() {
    if (Engine::GameObject* icon = loadingGameFriendsIcon.get()) icon->SetActive(true);
    Engine::RectTransform* grid = ParentGridGameFriends.get();
    // The loop below waits until the grid counts no rows, so that the old ones are gone before the
    // new ones are made and laid out.
    FriendRows::Clear(grid);
    while (FriendRows::Count(ParentGridGameFriends.get()) > 0) co_await Engine::NextFrame{};
    if (Engine::GameObject* text = txtNoGameFriends.get()) text->SetActive(false);
    co_await Engine::NextFrame{};
    co_await Engine::WaitUntil(CPanel::Settled);
    if (Engine::GameObject* icon = loadingGameFriendsIcon.get()) icon->SetActive(false);

    int made = 0;
    const SocialAssistant* social = SocialAssistant::main;
    // Fetched again because the grid may have been destroyed during the waits above.
    grid = ParentGridGameFriends.get();
    if (social && grid && pfFriend) {
        // The lambda refers to locals of this routine, which is sound because it is used only
        // here, with no wait in between. Only a row that has the FBFriend behaviour is filled and
        // counted.
        auto add = [&](const std::string& id, const FBUserInfo& info, bool on) {
            Engine::GameObject* row = FriendRows::Make(*pfFriend, grid);
            FBFriend* face = row ? row->GetComponent<FBFriend>() : nullptr;
            if (!face) return;
            face->Set(id, info, on);
            ++made;
        };
        // The player may rent the costume on offer for themself: theirs is the first row, and
        // not chosen until the player says so.
        if (tabType == TabType::SendPresent)
            for (const auto& [id, info] : social->fbusers)
                if (info.friendtype == FriendType::ME) add(id, info, false);
        // Friends start chosen, so sending at once reaches everyone listed. Of five game friends
        // of whom two may not get a life now, the tab shows three rows.
        for (const auto& [id, info] : social->fbusers)
            if (info.friendtype == FriendType::GAMEFRIEND && Passes(id)) add(id, info, true);
    }
    FriendRows::Layout(grid, spacing);
    // Brings the select-all box in line with the new rows; on the present tab the player's own
    // row, not chosen, turns it off.
    RowToggled();
    // The player's own row counts too, so a present tab with that row alone does not show the text
    // for an empty list.
    if (Engine::GameObject* text = txtNoGameFriends.get()) text->SetActive(made == 0);
}

// Rows already marked for destruction can still hang in the grid during a rebuild and are left
// out, so they are neither sent to nor counted by the select-all box.
std::vector<FBFriend*> FBFriendTab::Rows() const {
    std::vector<FBFriend*> rows;
    if (const Engine::RectTransform* grid = ParentGridGameFriends.get())
        for (Engine::Transform* child : grid->children())
            if (FBFriend* row = child->gameObject->GetComponent<FBFriend>(); row && !row->gameObject->IsDestroying())
                rows.push_back(row);
    return rows;
}

std::vector<std::string> FBFriendTab::SelectedIds() const {
    std::vector<std::string> ids;
    for (const FBFriend* row : Rows())
        if (row->IsSelected()) ids.push_back(row->key);
    return ids;
}

void FBFriendTab::SendLives() {
    SocialAssistant* social = SocialAssistant::main;
    std::vector<std::string> ids = SelectedIds();
    if (!social || ids.empty()) return;
    // The answer may come after the tab is gone, so the callback holds a reference that can turn
    // null and not a plain pointer.
    const Engine::Ref<FBFriendTab> self(this);
    social->FBSendLives(std::move(ids), [self](bool) {
        // Rebuilt whatever the result, so that Passes judges each friend anew. A hidden tab is
        // left alone, as OnEnable rebuilds it when it is shown again.
        if (FBFriendTab* tab = self.get(); tab && tab->gameObject->activeInHierarchy()) tab->Rebuild();
    });
}

void FBFriendTab::AskLives() {
    SocialAssistant* social = SocialAssistant::main;
    std::vector<std::string> ids = SelectedIds();
    if (!social || ids.empty()) return;
    const Engine::Ref<FBFriendTab> self(this);
    // Works as in SendLives; the rebuild asks CanAskLife again for each friend.
    social->FBAskLives(std::move(ids), [self](bool) {
        if (FBFriendTab* tab = self.get(); tab && tab->gameObject->activeInHierarchy()) tab->Rebuild();
    });
}

void FBFriendTab::SendPresent() {
    SocialAssistant* social = SocialAssistant::main;
    if (!social) return;
    // The routine is started on the social assistant, so neither a rebuild, which stops the tab's
    // own routines, nor leaving the page ends it. Unlike the requests for lives, an empty choice
    // is passed on too, and the shop is shown whatever the result.
    social->StartCoroutine(social->SendPresentTo(SelectedIds(), [](bool) {
        if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::Shop);
    }));
}

void FBFriendTab::SendInvite() {
    if (SocialAssistant* social = SocialAssistant::main) social->FBInvite();
}

// A row whose toggle raises "FriendSelected" makes RowToggled update the select-all box in the
// middle of this loop. `on` is a copy, so the remaining rows still get the state that was asked
// for, and the box is right again after the last change.
void FBFriendTab::ToggleSelectAll(bool on) {
    for (FBFriend* row : Rows())
        if (Engine::Toggle* toggle = row->selected.get()) toggle->SetIsOn(on);
}

void FBFriendTab::RowToggled() {
    Engine::Toggle* all = selectAll.get();
    if (!all) return;
    // An empty list must be tested apart, since all_of is true for no rows and would tick the box.
    // With three of four rows on, the box is off.
    const std::vector<FBFriend*> rows = Rows();
    // Set without raising the toggle's action, which would set every row again.
    all->isOn = !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const FBFriend* r) {
        return r->selected && r->selected->isOn;
    });
}

// Switches between the tabs under the same parent. The page needs one of the asked type there:
// otherwise all are hidden, `main` becomes null and the next "ShowFriendTab" has no tab to act on.
void FBFriendTab::ShowTab(TabType type) {
    Engine::Transform* parent = transform->parent();
    if (!parent) return;
    std::vector<FBFriendTab*> siblings;
    for (Engine::Transform* child : parent->children())
        if (FBFriendTab* tab = child->gameObject->GetComponent<FBFriendTab>()) siblings.push_back(tab);
    // The shown one goes first, so the one that comes is the tab shown last.
    for (FBFriendTab* tab : siblings)
        if (tab->tabType != type) tab->gameObject->SetActive(false);
    for (FBFriendTab* tab : siblings)
        if (tab->tabType == type) tab->gameObject->SetActive(true);
}

bool FBFriendTab::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    std::string type = "SendLives";
    Engine::GameObject *grid = nullptr, *empty = nullptr, *loading = nullptr;
    Engine::Toggle* all = nullptr;
    float spacing = 8;
    if (!p.Text("tabType", type) || !p.Child("grid", grid) || !p.Child("empty", empty) || !p.Child("loading", loading) ||
        !p.ChildComponent("selectAll", all) || !p.Number("spacing", spacing))
        return false;
    TabType tabType;
    if (!ReadTabType(type, tabType)) return p.Fail("\"tabType\" must be SendLives, AskLives or SendPresent");
    // Checked here because the transform is cast to a rectangle transform further down.
    if (!grid || !grid->transform->isRect()) return p.Fail("needs a \"grid\" for the rows");
    Engine::Json row;
    if (!FriendRows::ReadTemplate(params, row, error)) return false;
    // The template must make a picker row: built once now, so a broken one fails the page.
    std::string why;
    Engine::GameObject* probe = PageTable::BuildElement(row, grid->transform, &why);
    if (!probe) return p.Fail("row: " + why);
    const bool isRow = probe->GetComponent<FBFriend>() != nullptr;
    // Removed at once and not at some later point, so the trial row is not left in the grid for
    // the tab to find as a person.
    grid->world->DestroyImmediate(probe);
    if (!isRow) return p.Fail("the row template needs the FBFriend behaviour");
    auto* tab = element.AddComponent<FBFriendTab>();
    tab->tabType = tabType;
    tab->ParentGridGameFriends = static_cast<Engine::RectTransform*>(grid->transform);
    tab->txtNoGameFriends = empty;
    tab->loadingGameFriendsIcon = loading;
    tab->selectAll = all;
    tab->spacing = spacing;
    // Kept for the life of the tab, since each rebuild makes its rows from this template.
    tab->pfFriend = std::make_shared<const Engine::Json>(std::move(row));
    return true;
}

void FBFriendTab::RegisterActions() {
    // Wraps a method as an action. The tab is looked up when the action runs, not when it is
    // registered, so one registration serves whichever tab is shown; a press during a page change
    // is ignored.
    auto on = [](void (FBFriendTab::*f)()) {
        return [f](const std::string&) {
            if (FBFriendTab* tab = main; tab && CPanel::Settled()) (tab->*f)();
        };
    };
    UIElements::RegisterAction("SendLives", on(&FBFriendTab::SendLives));
    UIElements::RegisterAction("AskLives", on(&FBFriendTab::AskLives));
    UIElements::RegisterAction("SendPresent", on(&FBFriendTab::SendPresent));
    UIElements::RegisterAction("SendInvite", on(&FBFriendTab::SendInvite));
    // Any state other than "on" clears the rows. The toggles act even while a page is changing, as
    // they send nothing.
    UIElements::RegisterAction("ToggleSelectAll", [](const std::string& state) {
        if (FBFriendTab* tab = main) tab->ToggleSelectAll(state == "on");
    });
    UIElements::RegisterAction("FriendSelected", [](const std::string&) {
        if (FBFriendTab* tab = main) tab->RowToggled();
    });
    // An unknown type leaves the tabs as they are, and `t` is read only after ReadTabType has set
    // it.
    UIElements::RegisterAction("ShowFriendTab", [](const std::string& type) {
        TabType t;
        if (FBFriendTab* tab = main; tab && ReadTabType(type, t)) tab->ShowTab(t);
    });
}

}  // namespace Kestrel
