/*
 * Joins the cloud sync to the page system: the sync assistant gets callbacks that show pages,
 * switch panels and ask whether panels have settled. Two button actions are registered by name
 * alongside them. The actions look up their assistants when pressed, so a press does nothing while
 * one is absent.
 */
#include "game/shell/sync_pages.h"

#include "engine/log.h"
#include "engine/object.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/sync_assistant.h"
#include "game/shell/audio_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"

namespace Kestrel {
namespace {
// UIElements refuses a button whose action is unknown, so this has to run before pages naming
// these actions are built.
void RegisterActions() {
    using UIElements::RegisterAction;
    // The title's play control, and the error page's retry: a sync, the stage, then play.
    RegisterAction("StartImmediate", [](const std::string&) {
        if (SyncAssistant* sync = SyncAssistant::main; sync && CPanel::Settled()) sync->StartImmediate();
    });
    RegisterAction("AgreeTerms", [](const std::string&) {
        ProfileAssistant* profiles = ProfileAssistant::main;
        // ShowPage drops a change while a panel animates; without this wait the agreement could be
        // saved with the page left standing.
        if (!profiles || !profiles->local_profile || !CPanel::Settled()) return;
        profiles->local_profile->AgreeTerms();
        profiles->SaveUserInventory();
        if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::TitleUI);
    });
}

// A sync rewrites the store; the sound switches live there too.
void ReloadSoundSettings() {
    AudioAssistant* audio = AudioAssistant::main;
    if (!audio) return;
    const bool music = KestrelPrefs::GetBool(AudioAssistant::keyMusicOn, true);
    const bool sfx = KestrelPrefs::GetBool(AudioAssistant::keySfxOn, true);
    // The setters run on a difference, so an unchanged switch is not applied again.
    if (music != audio->isMusicOn) audio->SetMusicOn(music);
    if (sfx != audio->isSfxOn) audio->SetSfxOn(sfx);
}
}  // namespace

void InstallSyncPages(UIAssistant& ui) {
    RegisterActions();
    SyncAssistant* sync = SyncAssistant::main;
    if (!sync) return;
    // The callbacks keep a Ref and test it, since they may be called after the page system is
    // gone.
    Engine::Ref<UIAssistant> pages(&ui);
    sync->showPage = [pages](std::string_view page) {
        if (pages) pages->ShowPage(page);
    };
    sync->setPanelVisible = [pages](std::string_view panel, bool visible) {
        if (pages) pages->SetPanelVisible(panel, visible);
    };
    sync->pagesSettled = [] { return CPanel::Settled(); };
    sync->reloadFromStore.push_back(ReloadSoundSettings);
}

}  // namespace Kestrel
