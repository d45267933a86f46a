// The limit of a level: its moves or its seconds counted down, the extra-moves offer when the
// moves run out, the bomb shower of timed levels and the offers that extend the limit.
#include <algorithm>

#include "engine/content_assistant.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/pieces/piece_tools.h"
#include "game/profile/adverts.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/tracking.h"
#include "game/session/session_assistant.h"
#include "game/shell/audio_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/profile/item_counter.h"
#include "game/shell/page_names.h"

namespace Kestrel {
namespace {
bool OnPage(std::string_view page) { return UIAssistant::main && UIAssistant::main->CurrentPage == page; }

void ShowPage(std::string_view page) {
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(page);
}

bool AnyChipDestroying() {
    const std::vector<Chip*> chips = PieceTools::BoardChips();
    return std::any_of(chips.begin(), chips.end(), [](const Chip* c) { return c->destroying; });
}
}  // namespace

Engine::Routine SessionAssistant::MovesLimitation() {
    auto still = [this] { return CanIWait(); };
    auto settled = [this] { return CanIWait() && iteraction; };
    outOfLimit = false;
    while (true) {
        if (movesCount > 0) {
            do {
                co_await Engine::WaitForSeconds(GetDelayTime(1));
            } while (movesCount > 0);
            // The last move's cascade plays out before the goals are judged.
            do {
                co_await Utils::Utils::WaitFor(settled, GetDelayTime(1));
            } while (AnyChipDestroying());
            co_await Engine::WaitUntil(still);
            if (!CheckReachedTheTarget()) {
                ShowPage(Pages::NoMoreMoves);
                AudioAssistant::Shot("YouLoseVoice");
                wait = true;
                while (wait) co_await Engine::WaitForSeconds(GetDelayTime(0.5f));
            }
        }
        // Extra moves bought or granted meanwhile: play on.
        if (movesCount > 0) continue;
        co_await Utils::Utils::WaitFor(still, GetDelayTime(1));
        outOfLimit = true;
        limitationRoutineIsOver = true;
        co_return;
    }
}

Engine::Routine SessionAssistant::TimeLimitation() {
    auto still = [this] { return CanIWait(); };
    auto settled = [this] { return CanIWait() && iteraction; };
    outOfLimit = false;
    while (!OnPage("Field")) co_await Engine::NextFrame{};
    while (true) {
        if (timeLeft <= 0 || targetRoutineIsOver) {
            co_await Engine::WaitUntil(still);
            outOfLimit = timeLeft <= 0;
            limitationRoutineIsOver = true;
            co_return;
        }
        // The clock stands while another page covers the board or the game is slowed or paused.
        if (Engine::Time::timeScale == 1 && OnPage("Field")) {
            timeLeft = std::max(timeLeft - 1, 0.f);
            if (timeLeft <= 10) AudioAssistant::Shot("TimeWarrning");
        }
        co_await Engine::WaitForSeconds(GetDelayTime(1));
        if (timeLeft <= 0) {
            do {
                co_await Utils::Utils::WaitFor(settled, GetDelayTime(1));
            } while (AnyChipDestroying());
        }
    }
}

Engine::Routine SessionAssistant::CreateBombs() {
    auto still = [this] { return CanIWait(); };
    while (true) {
        co_await Engine::WaitForSeconds(GetDelayTime(1));
        const float most = ProjectParameters::main ? static_cast<float>(ProjectParameters::main->bombs_max) : 50.f;
        if (bombsCount < most) continue;
        co_await Engine::WaitUntil(still);
        if (Engine::ContentAssistant* content = Engine::ContentAssistant::main) content->GetItem("FieldBombs");
        co_await Engine::WaitUntil(still);
        bombsCount = 0;
    }
}

void SessionAssistant::AddExtraMoves(int32_t baseSeed) {
    UserProfile* profile = ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr;
    if (!isPlaying || !CPanel::Settled() || !profile || baseSeed <= 0) return;
    const int64_t cost = int64_t(baseSeed) * std::max(extraMoveCount, 1);
    if (profile->Count("coins") < cost) return;
    (*profile)["coins"] -= static_cast<int>(cost);
    extraMoveCount += 1;
    movesCount += baseSeed / 5;
    // The coins are gone: the moves they paid for are kept with them.
    ProfileAssistant::main->SaveUserInventory();
    ItemCounter::RefreshAll();
    Continue();
    Tracking::LogOnScreen("c_item_use", {"coins", std::to_string(cost)});
}

void SessionAssistant::AddExtraVideoMoves() {
    // One video at a time, and one granted per level.
    if (!isPlaying || !CPanel::Settled() || extraVideoDone || ExtraVideoRunning()) return;
    extraVideo_ = StartCoroutine(ExtraVideoMovesRoutine());
}

Engine::Routine SessionAssistant::ExtraVideoMovesRoutine() {
    UIAssistant* ui = UIAssistant::main;
    if (ui) ui->SetPanelVisible(Pages::LoadingSimple, true);
    IAdverts* adverts = Adverts::current();
    if (adverts) co_await adverts->ShowRewardVideo(AdPlacement::Extra_Moves);
    // At once: the board's page is asked for next, and a change asked for during a panel's clip is dropped.
    if ((ui = UIAssistant::main)) ui->SetPanelVisible(Pages::LoadingSimple, false, true);
    const bool rewarded = (adverts = Adverts::current()) && adverts->LastRewardStatus() == AdRewardStatus::REWARED;
    // The moves belong to the offer that asked for them: not to a level the player gave up meanwhile.
    if (!rewarded || !isPlaying || !wait || extraVideoDone) co_return;
    extraVideoDone = true;
    movesCount += 3;
    auto settled = [] { return CPanel::Settled(); };
    if (!settled()) co_await Engine::WaitUntil(settled);
    Continue();
    Tracking::LogOnScreen("c_ad_reward", {"moves", "3"});
}

void SessionAssistant::AddExtraTime() {
    UserProfile* profile = ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr;
    if (!isPlaying || !profile || profile->Count("time") <= 0) return;
    (*profile)["time"] -= 1;
    ItemCounter::RefreshAll();
    timeLeft += 15;
    Continue();
}

void SessionAssistant::Continue() {
    wait = false;
    ShowPage(Pages::Field);
}

}  // namespace Kestrel
