#pragma once
// Connects the cloud sync and its title screen to the page system: the pages and the loading
// panel it shows, the wait for page animations, the sound settings it re-reads after a sync, and
// the actions of the title, terms and error pages.
namespace Kestrel {

class UIAssistant;

void InstallSyncPages(UIAssistant& ui);

}  // namespace Kestrel
