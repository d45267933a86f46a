#pragma once
// Where adverts of our own (house adverts) are drawn: the game puts them on screen with its own
// pages; an advertising layer that serves house adverts decides what to show and for how long.
#include <functional>
#include <string>
#include <vector>

namespace Kestrel::Engine {

struct HouseAdvert {
    std::string id;
    std::string title;
    std::string text;
    std::string picture;  // art name
};

class HouseAdPresenter {
public:
    virtual ~HouseAdPresenter() = default;

    // The adverts the game has to offer; none when it has nothing to show.
    virtual std::vector<HouseAdvert> Inventory() const = 0;
    // Covers the screen with the advert. A rewarded advert tells the player what watching it to
    // the end brings. The presenter calls `closeRequested` whenever the player presses its close
    // control. False when it cannot be shown now (nothing is shown then).
    virtual bool Open(const HouseAdvert& advert, bool rewarded, std::function<void()> closeRequested) = 0;
    // While open: the whole seconds still to run (0 once it has run) and whether the close control
    // is offered.
    virtual void Progress(int secondsLeft, bool closable) = 0;
    virtual void Close() = 0;

    // A strip along the screen's edge that covers nothing of play; false when it cannot be shown.
    virtual bool OpenBanner(const HouseAdvert& advert) = 0;
    virtual void CloseBanner() = 0;

    // The installed presenter, or none.
    static HouseAdPresenter* current();
    static void Install(HouseAdPresenter* presenter);  // not owned
    // Uninstalls `presenter` only if it is the one installed.
    static void Uninstall(HouseAdPresenter* presenter);
};

}  // namespace Kestrel::Engine
