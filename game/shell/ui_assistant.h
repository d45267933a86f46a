#pragma once
// The page system: every screen is a page, a named set of panels shown together. It switches
// pages, keeps a stack of pages to return to, shows and hides single panels for popups over the
// current page, and tells listeners about page changes and screen resizes. Other subsystems
// change the screen only through it, by page and panel names.
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"

namespace Kestrel {

namespace Engine {
class GameObject;
}
class CPanel;

class UIAssistant : public Engine::Component {
public:
    struct Page {
        std::string name;
        std::vector<std::string> panels;           // names of the panels the page shows
        std::vector<std::string> ignoring_panels;  // names of the panels it leaves as they are
        std::string soundtrack = "-";              // "-": the music stays as it is
        bool setTimeScale = false;
        float timeScale = 1;
    };

    static inline UIAssistant* main = nullptr;
    // Raised when the screen size changes, and after every page change with the page's name.
    static inline Engine::Event<> onScreenResize;
    static inline Engine::Event<const std::string&> onShowPage;

    // Further interface roots whose panels are managed too.
    std::vector<Engine::Ref<Engine::GameObject>> UImodules;
    Engine::Vector2 screenSize;
    std::vector<std::string> history;
    std::vector<Engine::Ref<CPanel>> panels;
    std::vector<Page> pages;
    std::string CurrentPage;
    std::string previousPage;

    void ShowPage(std::string_view page_name) { ShowPage(page_name, false, true); }
    void ShowPage(std::string_view page_name, bool immediate, bool clean_stack);
    void StackPage(std::string_view page_name, bool show = false);
    void StackPageImmediate(std::string_view page_name) { StackPage(page_name, true); }
    void ShowPreviousPage();
    bool IsExistStackPage() const { return !history.empty(); }
    const std::string& GetPreviousPage() const { return previousPage; }
    void SetPreviousePage(std::string_view page) { previousPage = std::string(page); }
    std::string CurrentPageLower() const;

    void SetPanelVisible(std::string_view panel_name, bool visible, bool immediate = false);
    bool GetPanelVisible(std::string_view panel_name) const;
    void FreezPanel(std::string_view panel_name, bool value = true);
    void SetPanelRefresh(std::string_view panel_name);
    // The first managed panel with that object name, or none.
    CPanel* FindPanel(std::string_view panel_name) const;
    const Page* FindPage(std::string_view page_name) const;

    // Gathers the panels under this object and under each root of UImodules, in that order.
    void CollectPanels();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool collected_ = false;
    void ShowPageEntry(const Page& page, bool immediate, bool clean_stack);
};

}  // namespace Kestrel
