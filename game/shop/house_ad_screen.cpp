/*
 * Shows adverts on two panels and carries the player's wish to close back to the advertising
 * layer. The screen registers itself as the presenter on Awake; the layer then opens an advert,
 * sends the seconds left and closes it. A press on the close control goes the other way: it just
 * calls the callback given to Open, and the panel stays up until Close comes. open_ limits full
 * adverts to one at a time, while the banner keeps no such state.
 */
#include "game/shop/house_ad_screen.h"

#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/ui/graphic.h"
#include "game/shell/localization_assistant.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"

namespace Kestrel {

// rewarded_ is kept for Show, which picks the note by it, so Fill has to come before Show.
void HouseAdPanel::Fill(const Engine::HouseAdvert& advert, bool rewarded) {
    rewarded_ = rewarded;
    if (Engine::Image* i = picture.get()) i->sprite = advert.picture;
    // The game's own adverts have their texts in every language.
    if (Engine::Text* t = title.get()) t->text = LocalizationAssistant::TextOr("house_ad_" + advert.id + "_title", advert.title);
    if (Engine::Text* t = text.get()) t->text = LocalizationAssistant::TextOr("house_ad_" + advert.id + "_text", advert.text);
}

// At 0 seconds the countdown is emptied and its holder hidden, and the note of a rewarded advert
// changes from "advert_watch" to "advert_earned". closable does not depend on the countdown, so
// the caller can allow closing earlier.
void HouseAdPanel::Show(int secondsLeft, bool closable) {
    const bool running = secondsLeft > 0;
    if (Engine::Text* t = countdown.get()) t->text = running ? std::to_string(secondsLeft) : "";
    if (Engine::GameObject* go = timer.get()) go->SetActive(running);
    if (Engine::Text* t = note.get())
        t->text = LocalizationAssistant::Text(!rewarded_ ? "advert" : running ? "advert_watch" : "advert_earned");
    if (Engine::GameObject* go = close.get()) go->SetActive(closable);
}

bool HouseAdPanel::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    auto* panel = element.AddComponent<HouseAdPanel>();
    Engine::Image* picture = nullptr;
    Engine::Text *title = nullptr, *text = nullptr, *countdown = nullptr, *note = nullptr;
    Engine::GameObject *timer = nullptr, *close = nullptr;
    // The parts are assigned after all lookups have succeeded. Fill and Show check each one for
    // null, so a panel can do without some of them.
    if (!p.ChildComponent("picture", picture) || !p.ChildComponent("title", title) || !p.ChildComponent("text", text) ||
        !p.Child("timer", timer) || !p.ChildComponent("countdown", countdown) || !p.ChildComponent("note", note) ||
        !p.Child("close", close))
        return false;
    panel->picture = picture;
    panel->title = title;
    panel->text = text;
    panel->timer = timer;
    panel->countdown = countdown;
    panel->note = note;
    panel->close = close;
    return true;
}

void HouseAdScreen::Awake() {
    main = this;
    Engine::HouseAdPresenter::Install(this);
}

void HouseAdScreen::OnDestroy() {
    Engine::HouseAdPresenter::Uninstall(this);
    // Leaves main alone if another screen has taken its place.
    if (main == this) main = nullptr;
}

bool HouseAdScreen::LoadTable(std::string_view jsonText, std::string* error) {
    Engine::Json doc;
    std::string why;
    // why stays empty when the text parses but has the wrong shape; the message is chosen by that.
    if (!Engine::ParseJson(jsonText, doc, &why) || !doc.is_object() || !doc.contains("adverts") || !doc["adverts"].is_array()) {
        if (error) *error = why.empty() ? "needs a list \"adverts\"" : why;
        return false;
    }
    std::vector<Engine::HouseAdvert> read;
    for (size_t i = 0; i < doc["adverts"].size(); ++i) {
        const Engine::Json& row = doc["adverts"][i];
        Engine::HouseAdvert a;
        bool ok = row.is_object();
        // After the first failure the remaining keys are skipped, so a row that is no object is
        // not indexed. An empty title or text passes, an empty id or picture does not.
        for (auto [key, out] : {std::pair{"id", &a.id}, {"title", &a.title}, {"text", &a.text}, {"picture", &a.picture}}) {
            if (!ok) break;
            ok = row.contains(key) && row[key].is_string();
            if (ok) *out = row[key].get<std::string>();
        }
        if (!ok || a.id.empty() || a.picture.empty()) {
            if (error) *error = "adverts[" + std::to_string(i) + "]: needs the texts \"id\", \"title\", \"text\" and \"picture\"";
            return false;
        }
        read.push_back(std::move(a));
    }
    // Replaced after the whole list has been read, so one bad row leaves the old adverts in place.
    adverts = std::move(read);
    return true;
}

HouseAdPanel* HouseAdScreen::Panel(const char* name) const {
    UIAssistant* ui = UIAssistant::main;
    CPanel* panel = ui ? ui->FindPanel(name) : nullptr;
    return panel ? panel->GetComponent<HouseAdPanel>() : nullptr;
}

// Fills the panel before showing it, so that the previous advert does not appear for a moment.
// False means that nothing was shown. UIAssistant::main needs no check of its own, as Panel gives
// null without it.
bool HouseAdScreen::Put(const char* name, const Engine::HouseAdvert& advert, bool rewarded) {
    HouseAdPanel* view = Panel(name);
    if (!view) return false;
    view->Fill(advert, rewarded);
    UIAssistant::main->SetPanelVisible(name, true);
    // Left alone by page changes: play goes on under the advert.
    UIAssistant::main->FreezPanel(name, true);
    return true;
}

void HouseAdScreen::TakeDown(const char* name) {
    UIAssistant* ui = UIAssistant::main;
    if (!ui) return;
    // Undoes the freeze set by Put; otherwise the panel would stay exempt from page changes.
    ui->FreezPanel(name, false);
    // At once: an advert asked for right after this one must find the panel closed.
    ui->SetPanelVisible(name, false, true);
}

bool HouseAdScreen::Open(const Engine::HouseAdvert& advert, bool rewarded, std::function<void()> closeRequested) {
    // The callback and open_ are set after the panel is up. A refused call changes neither, so an
    // advert already open keeps its own callback.
    if (open_ || !Put(HouseAdPanel::kPanel, advert, rewarded)) return false;
    closeRequested_ = std::move(closeRequested);
    open_ = true;
    return true;
}

void HouseAdScreen::Progress(int secondsLeft, bool closable) {
    // Progress that arrives after Close is dropped.
    if (HouseAdPanel* view = open_ ? Panel(HouseAdPanel::kPanel) : nullptr) view->Show(secondsLeft, closable);
}

void HouseAdScreen::Close() {
    if (!open_) return;
    open_ = false;
    closeRequested_ = nullptr;
    TakeDown(HouseAdPanel::kPanel);
}

// Without a callback, as before Open or after Close, the press does nothing.
void HouseAdScreen::RequestClose() {
    // The layer may close the advert from here, which clears the callback: keep a copy.
    if (auto request = closeRequested_) request();
}

bool HouseAdScreen::OpenBanner(const Engine::HouseAdvert& advert) { return Put(HouseAdPanel::kBanner, advert, false); }

void HouseAdScreen::CloseBanner() { TakeDown(HouseAdPanel::kBanner); }

}  // namespace Kestrel
