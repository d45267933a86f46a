/*
 * Keeps the current presenter in one global pointer, null until Install.
 */
#include "engine/services/house_ad_presenter.h"

namespace Kestrel::Engine {
namespace {
HouseAdPresenter* g_installed = nullptr;
}  // namespace

HouseAdPresenter* HouseAdPresenter::current() { return g_installed; }

void HouseAdPresenter::Install(HouseAdPresenter* presenter) { g_installed = presenter; }

void HouseAdPresenter::Uninstall(HouseAdPresenter* presenter) {
    // A presenter that was already replaced must not remove its successor.
    if (g_installed == presenter) g_installed = nullptr;
}

}  // namespace Kestrel::Engine
