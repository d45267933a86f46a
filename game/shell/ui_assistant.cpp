/*
 * Switches the interface between pages by showing the panels a page names and hiding the others.
 * Requests by name resolve to a Page entry, and ShowPageEntry then updates the current and
 * previous names, the panels, the music and the time scale before it tells the listeners. The
 * history is a stack of page names that StackPage fills and ShowPreviousPage empties. Panels are
 * gathered once, at the first page change or in Start, whichever comes first.
 */
#include "game/shell/ui_assistant.h"

#include <algorithm>
#include <cctype>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/time.h"
#include "game/shell/audio_assistant.h"
#include "game/shell/c_panel.h"

namespace Kestrel {
namespace {
bool Lists(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

Engine::Vector2 CurrentScreen() {
    return {static_cast<float>(Engine::Screen::width), static_cast<float>(Engine::Screen::height)};
}
}  // namespace

void UIAssistant::Awake() {
    main = this;
    // Recorded here so that the first Update does not report a resize.
    screenSize = CurrentScreen();
}

void UIAssistant::OnDestroy() {
    // When a newer instance has taken over main, the old one must not clear the listeners, which
    // are static and shared.
    if (main != this) return;
    main = nullptr;
    // The listeners belong to the scene that goes with this page system.
    onScreenResize.RemoveAllListeners();
    onShowPage.RemoveAllListeners();
}

void UIAssistant::Start() {
    if (!collected_) CollectPanels();
    const char* first = Engine::Application::isMobilePlatform() ? "TitleUI" : "Loading";
    if (FindPage(first)) ShowPage(first);
}

void UIAssistant::CollectPanels() {
    std::vector<CPanel*> found = gameObject->GetComponentsInChildren<CPanel>(true);
    for (const auto& root : UImodules)
        if (Engine::GameObject* go = root.get()) go->GetComponentsInChildren(found, true);
    // The stable sort keeps panels of the same name in the order they were gathered, and FindPanel
    // returns the first of them.
    if (Engine::Application::isEditor)
        std::stable_sort(found.begin(), found.end(),
                         [](const CPanel* a, const CPanel* b) { return a->gameObject->name < b->gameObject->name; });
    panels.assign(found.begin(), found.end());
    collected_ = true;
}

void UIAssistant::Update() {
    const Engine::Vector2 now = CurrentScreen();
    if (now.x == screenSize.x && now.y == screenSize.y) return;
    screenSize = now;
    onScreenResize.Invoke();
}

const UIAssistant::Page* UIAssistant::FindPage(std::string_view page_name) const {
    for (const Page& p : pages)
        if (p.name == page_name) return &p;
    return nullptr;
}

CPanel* UIAssistant::FindPanel(std::string_view panel_name) const {
    for (const auto& ref : panels)
        if (CPanel* p = ref.get(); p && p->gameObject->name == panel_name) return p;
    return nullptr;
}

// An unknown name, the empty one included, is ignored without a message.
void UIAssistant::ShowPage(std::string_view page_name, bool immediate, bool clean_stack) {
    if (const Page* page = FindPage(page_name)) ShowPageEntry(*page, immediate, clean_stack);
}

void UIAssistant::ShowPageEntry(const Page& page, bool immediate, bool clean_stack) {
    // A change asked for while a panel animates is dropped: callers wait for the interface.
    if (CPanel::uiAnimation > 0 || page.name == CurrentPage || pages.empty()) return;
    // A page asked for before the first frame finds the panels all the same.
    if (!collected_) CollectPanels();
    // The page may be replaced by a listener below; keep what is needed.
    const std::string name = page.name;
    // Written after the checks above, so a dropped request leaves both names and the history as
    // they were.
    previousPage = CurrentPage;
    CurrentPage = name;
    if (clean_stack) history.clear();
    for (const auto& ref : panels) {
        CPanel* panel = ref.get();
        if (!panel) continue;
        const std::string& panelName = panel->gameObject->name;
        // The page's own list is tested first: a panel named there is shown even when frozen or
        // also listed as ignored. Freezing and ignoring protect a panel from being hidden, nothing
        // more.
        if (Lists(page.panels, panelName))
            panel->SetVisible(true, immediate);
        else if (!Lists(page.ignoring_panels, panelName) && !panel->freez)
            panel->SetVisible(false, immediate);
    }
    // Both "-" and an empty name leave the music alone, and a track already current is not started
    // again.
    if (page.soundtrack != "-" && !page.soundtrack.empty())
        if (AudioAssistant* audio = AudioAssistant::main; audio && audio->currentTrack != page.soundtrack)
            audio->PlayMusic(page.soundtrack);
    // A page without setTimeScale inherits the scale of the page before it, so a page that pauses
    // needs a successor that sets it back.
    if (page.setTimeScale) Engine::Time::timeScale = page.timeScale;
    // Raised last, so listeners see the new page name and the panels already switched.
    onShowPage.Invoke(name);
}

void UIAssistant::StackPage(std::string_view page_name, bool show) {
    // With "Field" current and an empty history, StackPage("Shop", true) stores Field and Shop,
    // then takes Shop off and shows it. Field stays behind, so the next ShowPreviousPage returns
    // there.
    if (history.empty() || !Lists(history, CurrentPage)) history.push_back(CurrentPage);
    if (!Lists(history, page_name)) history.emplace_back(page_name);
    if (show) ShowPreviousPage();
}

void UIAssistant::ShowPreviousPage() {
    std::string name;
    if (!history.empty()) {
        name = history.back();
        history.pop_back();
    } else {
        // ShowPageEntry swaps the two names, so repeated calls with an empty history go back and
        // forth between two pages.
        name = previousPage;
    }
    // The stack must not be cleaned here, or the pages below the one just taken off would be lost.
    ShowPage(name, false, false);
}

std::string UIAssistant::CurrentPageLower() const {
    std::string lower = CurrentPage;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes outside ASCII can have.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

void UIAssistant::SetPanelVisible(std::string_view panel_name, bool visible, bool immediate) {
    // Acts on the panel directly, without the animation check of a page change, and leaves the
    // current page and history alone.
    if (CPanel* p = FindPanel(panel_name)) p->SetVisible(visible, immediate);
}

bool UIAssistant::GetPanelVisible(std::string_view panel_name) const {
    const CPanel* p = FindPanel(panel_name);
    return p && p->GetVisible();
}

void UIAssistant::FreezPanel(std::string_view panel_name, bool value) {
    if (CPanel* p = FindPanel(panel_name)) p->freez = value;
}

void UIAssistant::SetPanelRefresh(std::string_view panel_name) {
    CPanel* p = FindPanel(panel_name);
    if (!p) return;
    // Off and on again, so that components which refresh in OnEnable, such as a toggle's view, do
    // so. The object ends up active whatever it was before.
    p->gameObject->SetActive(false);
    p->gameObject->SetActive(true);
}

}  // namespace Kestrel
