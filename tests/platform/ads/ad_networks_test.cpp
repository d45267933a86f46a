// The advertising networks of the desktop: house adverts through a presenter, and the scripted
// network of the game's tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/services/house_ad_presenter.h"
#include "platform/ads/ad_event_queue.h"
#include "platform/ads/house_ad_service.h"
#include "platform/ads/scripted_ad_service.h"

namespace Kestrel::Platform {
namespace {
using Engine::AdFormat;

// What a network told one advert, in order.
struct Log {
    // In the order the handlers ran, so the tests compare whole sequences and not just which
    // events came.
    std::vector<std::string> events;
    // The handlers hold this Log's address, so it has to stay in place for as long as an advert
    // can still call them.
    Engine::FullScreenAdEvents Events() {
        Engine::FullScreenAdEvents e;
        e.loaded = [this] { events.push_back("loaded"); };
        e.failedToLoad = [this](const std::string& why) { events.push_back("load failed: " + why); };
        e.failedToShow = [this](const std::string& why) { events.push_back("show failed: " + why); };
        e.earnedReward = [this] { events.push_back("earned"); };
        e.closed = [this] { events.push_back("closed"); };
        return e;
    }
    using List = std::vector<std::string>;
};

// Plays the screen: it records what the service asks of it and lets a test act as the player
// through the kept close callback.
class FakePresenter final : public Engine::HouseAdPresenter {
public:
    // Two adverts by default, enough to tell taking turns from repeating the same one.
    std::vector<Engine::HouseAdvert> adverts{{"a", "A", "", "PicA"}, {"b", "B", "", "PicB"}};
    // Makes Open return false before it changes anything, as a screen that cannot take an advert
    // just now.
    bool refuse = false;
    bool open = false, rewarded = false, closable = false, banner = false;
    // -1 until the first Progress, so a countdown that has reached 0 differs from one that never
    // began.
    int secondsLeft = -1;
    std::string shown;
    // Calling this only asks for a close. The advert is down when the service answers with
    // Close(), which it withholds while an interstitial is not yet closable.
    std::function<void()> close;

    std::vector<Engine::HouseAdvert> Inventory() const override { return adverts; }
    bool Open(const Engine::HouseAdvert& a, bool r, std::function<void()> closeRequested) override {
        if (refuse) return false;
        open = true;
        rewarded = r;
        shown = a.id;
        close = std::move(closeRequested);
        return true;
    }
    void Progress(int s, bool c) override {
        secondsLeft = s;
        closable = c;
    }
    void Close() override { open = false; }
    bool OpenBanner(const Engine::HouseAdvert& a) override {
        shown = a.id;
        return banner = true;
    }
    void CloseBanner() override { banner = false; }
};

class HouseAdverts : public ::testing::Test {
protected:
    // The installed presenter, the offline switch and the mute belong to the whole process, so
    // each test sets its start state here and TearDown puts it back even after a failed check.
    void SetUp() override {
        Engine::HouseAdPresenter::Install(&presenter);
        Engine::Application::ForceOffline(false);
    }
    void TearDown() override {
        // Has to come before the fixture's members are destroyed, or the installed pointer would
        // outlive the presenter.
        Engine::HouseAdPresenter::Uninstall(&presenter);
        Engine::Application::ForceOffline(false);
        Engine::Audio::SetMuted(false);
    }
    // Polls in steps of a tenth of a second.
    void Run(double seconds) {
        // Adding a half rounds to the nearest count, so a product a hair under a whole number does
        // not lose a poll: 0.5 seconds is 5 polls, 0.1 is one.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) service.Poll(0.1);
    }
    // Gives back an advert that is ready to show, with the load time already polled away.
    std::unique_ptr<Engine::FullScreenAd> Loaded(AdFormat format) {
        auto ad = service.CreateAd(format, "unit", log.Events());
        ad->Load({});
        Run(options.loadSeconds);
        EXPECT_TRUE(ad->IsLoaded());
        // All adverts made here share one log, so this also drops what earlier adverts of the same
        // test reported.
        log.events.clear();
        return ad;
    }

    // Half a second to load, four seconds for a rewarded advert and two for an interstitial. The
    // Run lengths and expected countdowns in the tests rest on these numbers. It stands before
    // service, which is built from it.
    HouseAdOptions options{0.5, 4, 2};
    HouseAdService service{options};
    FakePresenter presenter;
    Log log;
};

TEST_F(HouseAdverts, ALoadAnswersAfterAWhileAndFailsWithoutANetworkOrAnythingToShow) {
    auto ad = service.CreateAd(AdFormat::Rewarded, "unit", log.Events());
    ad->Load({});
    // Three polls reach 0.3 seconds, short of the 0.5 a load takes; the next three reach 0.6 and
    // pass it.
    Run(0.3);
    EXPECT_TRUE(log.events.empty());
    Run(0.3);
    EXPECT_EQ(log.events, Log::List{"loaded"});

    struct Case {
        const char* what;
        bool offline, noPresenter, noAdverts;
        const char* why;
    };
    // The same advert is loaded again for each case. It was loaded before the first one, so a
    // failed load also has to take that state back.
    for (const Case& c : {Case{"offline", true, false, false, "no network"}, Case{"no pages", false, true, false, "no advert to show"},
                          Case{"nothing to show", false, false, true, "no advert to show"}}) {
        SCOPED_TRACE(c.what);
        Engine::Application::ForceOffline(c.offline);
        if (c.noPresenter) Engine::HouseAdPresenter::Uninstall(&presenter);
        const auto kept = presenter.adverts;
        if (c.noAdverts) presenter.adverts.clear();
        log.events.clear();
        ad->Load({});
        Run(1);
        EXPECT_EQ(log.events, Log::List{std::string("load failed: ") + c.why});
        EXPECT_FALSE(ad->IsLoaded());
        // Everything is put back after each case, so the next one fails for its own reason alone.
        Engine::Application::ForceOffline(false);
        Engine::HouseAdPresenter::Install(&presenter);
        presenter.adverts = kept;
    }
}

TEST_F(HouseAdverts, ARewardedAdvertWatchedToItsEndEarnsItsRewardAndClosedEarlyEarnsNothing) {
    for (bool early : {false, true}) {
        SCOPED_TRACE(early ? "closed early" : "watched");
        auto ad = Loaded(AdFormat::Rewarded);
        ad->Show();
        EXPECT_TRUE(service.Showing());
        EXPECT_TRUE(presenter.open && presenter.rewarded);
        EXPECT_TRUE(Engine::Audio::muted());
        EXPECT_EQ(presenter.secondsLeft, 4);
        EXPECT_TRUE(presenter.closable) << "a rewarded advert may always be closed, at the price of its reward";
        // Forty polls of 0.1 use up the four seconds; twenty leave two on the countdown. Running
        // out does not close the advert, which waits for the presenter's request.
        Run(early ? 2 : 4);
        EXPECT_EQ(presenter.secondsLeft, early ? 2 : 0);
        // The screen, Showing and the mute are checked without another poll, so they have to
        // change within this call. The events are read after one more poll.
        presenter.close();
        EXPECT_FALSE(presenter.open);
        EXPECT_FALSE(service.Showing());
        EXPECT_FALSE(Engine::Audio::muted());
        Run(0.1);
        // The reward is reported before the close, so a closed handler can already know whether it
        // was earned.
        EXPECT_EQ(log.events, (early ? Log::List{"closed"} : Log::List{"earned", "closed"}));
        EXPECT_FALSE(ad->IsLoaded()) << "shown once";
        log.events.clear();
        // Time that passes after the close must not bring a second reward or a second closed.
        Run(5);
        EXPECT_TRUE(log.events.empty());
    }
}

TEST_F(HouseAdverts, AnInterstitialCanBeClosedOnceItHasRun) {
    auto ad = Loaded(AdFormat::Interstitial);
    ad->Show();
    EXPECT_FALSE(presenter.rewarded);
    EXPECT_FALSE(presenter.closable);
    // A request before the two seconds are up is ignored. The one made after closable turns true
    // ends the advert.
    presenter.close();
    EXPECT_TRUE(presenter.open) << "too early";
    Run(2);
    EXPECT_TRUE(presenter.closable);
    presenter.close();
    Run(0.1);
    EXPECT_EQ(log.events, Log::List{"closed"}) << "an interstitial earns nothing";
}

TEST_F(HouseAdverts, AShowThatCannotHappenIsReportedOnTheNextPoll) {
    auto notLoaded = service.CreateAd(AdFormat::Rewarded, "unit", log.Events());
    // Even a failure known at once is not reported from inside Show: the log is still empty after
    // the call, and the reason comes with the next poll. The caller is thus not re-entered from
    // its own call.
    notLoaded->Show();
    EXPECT_TRUE(log.events.empty());
    Run(0.1);
    EXPECT_EQ(log.events, Log::List{"show failed: not loaded"});

    auto first = Loaded(AdFormat::Rewarded);
    auto second = Loaded(AdFormat::Interstitial);
    first->Show();
    // Only one advert can be on screen. The second is turned away with a reason, and the first
    // stays up without an event of its own.
    second->Show();
    Run(0.1);
    EXPECT_EQ(log.events, Log::List{"show failed: another advert is on screen"});
    // Frees the screen, so that the third advert fails through the presenter's refusal and not
    // because another is showing.
    presenter.close();

    auto third = Loaded(AdFormat::Rewarded);
    presenter.refuse = true;
    third->Show();
    Run(0.1);
    EXPECT_EQ(log.events, Log::List{"show failed: cannot be shown now"});
    // A refused Open must leave nothing half done: no advert counted as showing and the game's
    // sound still on.
    EXPECT_FALSE(service.Showing());
    EXPECT_FALSE(Engine::Audio::muted());
}

TEST_F(HouseAdverts, AnAdvertGoneOrReplacedHearsNothingMore) {
    auto ad = service.CreateAd(AdFormat::Rewarded, "unit", log.Events());
    ad->Load({});
    // Destroyed while its load is still pending, so the answer that would come due within the next
    // second has to be dropped.
    ad.reset();
    Run(1);
    EXPECT_TRUE(log.events.empty());

    // A handler that asks for the next advert from the closed notification replaces the one
    // that is notifying.
    std::unique_ptr<Engine::FullScreenAd> current;
    int closes = 0;
    Engine::FullScreenAdEvents events;
    events.closed = [&] {
        ++closes;
        // This assignment destroys the advert whose closed event is being delivered, while its
        // handler still runs. Delivery has to survive that, and the count has to stay at one.
        current = service.CreateAd(AdFormat::Rewarded, "unit", {});
    };
    current = service.CreateAd(AdFormat::Rewarded, "unit", events);
    current->Load({});
    Run(0.5);
    current->Show();
    presenter.close();
    Run(0.1);
    EXPECT_EQ(closes, 1);

    // Gone while on screen: the advert comes down with it.
    auto shown = Loaded(AdFormat::Rewarded);
    shown->Show();
    shown.reset();
    EXPECT_FALSE(presenter.open);
    EXPECT_FALSE(service.Showing());
    EXPECT_FALSE(Engine::Audio::muted());
}

TEST_F(HouseAdverts, AdvertsAreServedTurnAbout) {
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        auto ad = Loaded(AdFormat::Interstitial);
        ad->Show();
        shown.push_back(presenter.shown);
        // The interstitial's full two seconds, as an earlier close would be ignored and the next
        // advert could not be shown.
        Run(2);
        presenter.close();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "a"}));
}

TEST_F(HouseAdverts, ABannerShowsOnceLoadedAndHides) {
    bool loaded = false;
    auto banner = service.CreateBanner("unit", {[&] { loaded = true; }, {}});
    // Show before the load is remembered: nothing appears yet, and the banner comes up by itself
    // when the load answers.
    banner->Show();
    banner->Load({});
    EXPECT_FALSE(presenter.banner);
    Run(0.5);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(presenter.banner) << "asked for before it loaded";
    banner->Hide();
    EXPECT_FALSE(presenter.banner);
    // Hiding keeps the banner loaded, so this Show takes effect at once, with no load or poll
    // between.
    banner->Show();
    EXPECT_TRUE(presenter.banner);
    banner.reset();
    EXPECT_FALSE(presenter.banner);
}

TEST(HouseAdOptions, TheDevelopmentSwitchShortensAdverts) {
    struct Case {
        const char* value;
        bool shortened;
    };
    // Unset, empty and 0 leave the lengths alone; the other values tried, 1 and yes, shorten them.
    for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"0", false}, Case{"1", true}, Case{"yes", true}}) {
        if (c.value)
            setenv("PLUMTIDE_SHORT_ADS", c.value, 1);
        else
            unsetenv("PLUMTIDE_SHORT_ADS");
        const HouseAdOptions o = HouseAdOptions::FromEnvironment();
        EXPECT_EQ(o.rewardedSeconds, c.shortened ? HouseAdOptions::Short().rewardedSeconds : HouseAdOptions{}.rewardedSeconds)
            << (c.value ? c.value : "unset");
    }
    // The environment is shared by the whole process, so the last case's value must not reach
    // later tests.
    unsetenv("PLUMTIDE_SHORT_ADS");
    EXPECT_LT(HouseAdOptions::Short().rewardedSeconds, HouseAdOptions{}.rewardedSeconds);
    EXPECT_LT(HouseAdOptions::Short().interstitialSeconds, HouseAdOptions{}.interstitialSeconds);
}

TEST(ScriptedAdverts, EachLoadTakesTheNextScriptedOutcome) {
    using O = ScriptedAdService::Outcome;
    ScriptedAdService network;
    // Each load takes one outcome from the front. The fifth load finds the script used up and gets
    // the fallback, a failed load.
    network.rewardedScript = {O::Rewarded, O::ClosedEarly, O::FailToLoad, O::FailToShow};
    network.otherwise = O::FailToLoad;
    const std::vector<Log::List> expected = {
        {"loaded", "earned", "closed"}, {"loaded", "closed"}, {"load failed: scripted load failure"},
        {"loaded", "show failed: scripted show failure"}, {"load failed: scripted load failure"}};
    for (const Log::List& want : expected) {
        Log log;
        auto ad = network.CreateAd(AdFormat::Rewarded, "unit", log.Events());
        Engine::AdRequest request;
        request.extras.emplace_back("max_ad_content_rating", "T");
        ad->Load(request);
        // A poll of no time is enough to deliver the load's answer.
        network.Poll(0);
        if (ad->IsLoaded()) {
            ad->Show();
            for (int i = 0; i < 30; ++i) network.Poll(0.1);
        }
        EXPECT_EQ(log.events, want);
        EXPECT_FALSE(network.Showing());
    }
    // Counts the adverts that reached the screen, the rewarded one and the one closed early; the
    // failed show is left out.
    EXPECT_EQ(network.shown, 2);
    // Failed loads are recorded too, so all five are there. The assertion also guards the index
    // below.
    ASSERT_EQ(network.RequestsOf(AdFormat::Rewarded).size(), 5u);
    EXPECT_EQ(network.RequestsOf(AdFormat::Rewarded)[0].request.Extra("max_ad_content_rating"), "T");
    EXPECT_TRUE(network.RequestsOf(AdFormat::Interstitial).empty());
}

TEST(ScriptedAdverts, AnInterstitialRunsItsTimeAndEarnsNothing) {
    ScriptedAdService network;
    Log log;
    auto ad = network.CreateAd(AdFormat::Interstitial, "unit", log.Events());
    ad->Load({});
    network.Poll(0);
    ad->Show();
    EXPECT_TRUE(network.Showing());
    // Stops 0.1 short of the end, then the next poll of 0.2 passes it, so the length is checked
    // from both sides.
    network.Poll(network.showSeconds - 0.1);
    EXPECT_TRUE(network.Showing());
    network.Poll(0.2);
    EXPECT_FALSE(network.Showing());
    EXPECT_EQ(log.events, (Log::List{"loaded", "closed"}));
}

TEST(AdEventQueue, RunsWhatIsDueInOrderAndWhatHandlersAddOnALaterAdvance) {
    AdEventQueue queue;
    auto owner = std::make_shared<int>(0), gone = std::make_shared<int>(0);
    std::vector<std::string> ran;
    // Added first but due last: what runs first goes by due time, and by order of adding where the
    // times are equal.
    queue.After(1, owner, [&] { ran.push_back("late"); });
    queue.After(0.5, owner, [&] {
        ran.push_back("early");
        // Due at once, yet it waits for the next Advance, so a handler that keeps adding work
        // cannot hold one Advance for ever.
        queue.After(0, owner, [&] { ran.push_back("added"); });
    });
    queue.After(0.5, owner, [&] { ran.push_back("early, second"); });
    queue.After(0.2, gone, [&] { ran.push_back("dropped"); });
    // The queue does not keep an owner alive. With this one gone its entry is dropped unrun,
    // though it was due before all the others.
    gone.reset();
    queue.Advance(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"early", "early, second", "late"}));
    queue.Advance(0);
    EXPECT_EQ(ran.back(), "added");
    EXPECT_EQ(queue.pending(), 0u);
}

}  // namespace
}  // namespace Kestrel::Platform
