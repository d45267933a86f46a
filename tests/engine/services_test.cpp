/*
 * Checks how analytics events are filled in, which names the services accept, and what callers get
 * where a platform service is absent. Calls go through a static main(), which gives a default
 * object until Install puts another in its place. The default objects drop the work, answer their
 * callbacks with failure and log their absence once however often they are called, so LogCapture
 * has to exist before the calls it counts. Advert results are delivered by Poll and not from
 * inside Load or Show.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/ad_service.h"
#include "engine/services/analytics_sink.h"
#include "engine/services/game_services.h"
#include "engine/services/notification_service.h"
#include "engine/services/share_service.h"
#include "tests/support/platform_test_support.h"

namespace Kestrel::Engine {
namespace {

using platform_test::LogCapture;

TEST(TrackingEvent, CarriesInstallDateLogDateAndNumberedOptions) {
    DateTime now = DateTime::FromParts(2024, 1, 5, 9, 30, 11, DateTimeKind::Local);
    AnalyticsEvent e = MakeTrackingEvent("c_button", "638400000000000000", now, {"levellist", "12", "rateit"});
    // The order is fixed: install date, log date, then the options numbered from 1. Without
    // options just the two dates remain.
    EXPECT_EQ(e.name, "c_button");
    EXPECT_EQ(e.params, (std::vector<std::pair<std::string, std::string>>{
                            {"install_date", "638400000000000000"},
                            {"log_date", "240105"},
                            {"option1", "levellist"},
                            {"option2", "12"},
                            {"option3", "rateit"},
                        }));
    EXPECT_EQ(MakeTrackingEvent("user", "", now, {}).params.size(), 2u);
}

TEST(TrackingEvent, LogDateIsTwoDigitsEach) {
    struct Case {
        int y, m, d;
        const char* text;
    };
    // The year is taken modulo 100 and padded with zeros: 2009 gives 09 and 2100 gives 00.
    for (const Case& c : {Case{2024, 1, 5, "240105"}, Case{2009, 12, 31, "091231"}, Case{2100, 2, 3, "000203"}})
        EXPECT_EQ(FormatLogDate(DateTime::FromParts(c.y, c.m, c.d, 23, 59, 59, DateTimeKind::Local)), c.text);
}

TEST(TrackingEvent, LogDateIsThePlayersDayWhenGivenUniversalTime) {
    const char* previous = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = previous ? previous : "";
    ::setenv("TZ", "KST-9", 1);  // nine hours ahead of UTC, no daylight saving
    ::tzset();
    // At nine hours ahead, 20:00 on 5 January is 05:00 on the 6th, so the log date reads 240106.
    // The event's own time stays the universal one.
    AnalyticsEvent e = MakeTrackingEvent("c_button", "", DateTime::FromParts(2024, 1, 5, 20, 0, 0, DateTimeKind::Utc), {});
    EXPECT_EQ(e.params[1].second, "240106");
    EXPECT_EQ(e.time, DateTime::FromParts(2024, 1, 5, 20, 0, 0, DateTimeKind::Utc));
    // The time zone belongs to the whole process and would leak into later tests. An unset
    // variable is unset again, not set to empty, and tzset makes the C library read it anew.
    if (previous)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(ServiceNames, OnlyPlainNamesAreNotificationKinds) {
    // The longest name accepted has 64 characters; 65 are refused below, as are dots, slashes,
    // spaces and bytes outside ASCII.
    for (std::string ok : std::vector<std::string>{"noti_lifefull", "noti_daily", "noti_hourly", "A-1_b", std::string(64, 'k')})
        EXPECT_TRUE(IsValidNotificationKind(ok)) << ok;
    for (std::string bad : std::vector<std::string>{"", "../x", "a b", "a.timer", "a/b", "*", "caf\xc3\xa9", "x\n", std::string(65, 'k')})
        EXPECT_FALSE(IsValidNotificationKind(bad)) << bad;
}

TEST(ServiceNames, GameServicesIdsArePrintableAndShort) {
    // Spaces and UTF-8 bytes are accepted here, unlike in notification kinds; control characters
    // and 0x7f are not. The limit lies between 128 and 129 bytes.
    for (std::string ok : std::vector<std::string>{"CgkI_level_15", "grp.com.plumtide.win 100", "\xed\x94\x8c", std::string(128, 'a')})
        EXPECT_TRUE(IsValidGameServicesId(ok)) << ok;
    for (std::string bad : std::vector<std::string>{"", "a\nb", "tab\there", "del\x7f", std::string(129, 'a')})
        EXPECT_FALSE(IsValidGameServicesId(bad)) << bad;
}

TEST(MissingServices, EachIsSkippedAndSaysSoOnce) {
    LogCapture log;
    NotificationRequest request;
    request.kind = "noti_daily";
    for (int i = 0; i < 3; ++i) {
        NotificationService::main().Schedule(request);
        NotificationService::main().CancelAll();
    }
    // A failure adds 1 and a success 100, so a total of 2 proves two answers and both of them
    // failures.
    int shares = 0, signIns = 0;
    for (int i = 0; i < 2; ++i) {
        ShareService::main().Share({}, [&](const ShareResult& r) { shares += r.shared ? 100 : 1; });
        GameServices::main().Authenticate([&](bool ok) { signIns += ok ? 100 : 1; });
        AnalyticsSink::main().Log({});
    }
    EXPECT_FALSE(NotificationService::main().available());
    EXPECT_FALSE(ShareService::main().available());
    EXPECT_FALSE(GameServices::main().isAuthenticated());
    EXPECT_FALSE(AnalyticsSink::main().enabled());
    EXPECT_EQ(shares, 2);   // answered, as not shared
    EXPECT_EQ(signIns, 2);  // answered, as failed
    EXPECT_EQ(log.Count("notifications are not available here"), 1);
    EXPECT_EQ(log.Count("sharing is not available here"), 1);
    EXPECT_EQ(log.Count("game services are not available here"), 1);
    EXPECT_EQ(log.Count("no analytics sink"), 1);
}

class CountingNotifications final : public NotificationService {
public:
    int calls = 0;
    bool available() const override { return true; }
    void Schedule(const NotificationRequest&) override { ++calls; }
    void Cancel(std::string_view) override { ++calls; }
    void CancelAll() override { ++calls; }
};

TEST(MissingServices, AnInstalledServiceTakesTheStandInsPlaceUntilUninstalled) {
    CountingNotifications counting;
    // Install receives a plain pointer to a local object, so it must be taken out again before the
    // test ends or main() would be left with a dangling one.
    NotificationService::Install(&counting);
    EXPECT_EQ(&NotificationService::main(), &counting);
    NotificationService::main().CancelAll();
    NotificationService::Install(nullptr);
    EXPECT_NE(&NotificationService::main(), &counting);
    EXPECT_FALSE(NotificationService::main().available());
    // The one call counted is the CancelAll made while installed; the later query did not reach
    // this object.
    EXPECT_EQ(counting.calls, 1);
}

TEST(MissingServices, WithoutAnAdvertisingNetworkEveryLoadFailsOnTheNextPoll) {
    LogCapture log;
    std::vector<std::string> events;
    FullScreenAdEvents e;
    e.loaded = [&] { events.push_back("loaded"); };
    e.failedToLoad = [&](const std::string& why) { events.push_back("load failed: " + why); };
    e.failedToShow = [&](const std::string& why) { events.push_back("show failed: " + why); };
    AdService& none = AdService::main();
    EXPECT_FALSE(none.available());
    none.Initialize();
    // A repeated Initialize adds no second log line, as the count at the end shows.
    none.Initialize();
    std::unique_ptr<FullScreenAd> ad = none.CreateAd(AdFormat::Rewarded, "unit", e);
    ad->Load({});
    EXPECT_TRUE(events.empty()) << "nothing answers from inside the call";
    none.Poll(0);
    // Nothing was loaded, so showing fails too, and that answer also waits for the next Poll.
    ad->Show();
    none.Poll(0);
    EXPECT_EQ(events, (std::vector<std::string>{"load failed: no advertising service", "show failed: no advertising service"}));
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_FALSE(none.Showing());
    ad->Load({});
    // The advert is destroyed while its failure is still pending. Poll must drop that answer,
    // which leaves the two earlier events.
    ad.reset();
    none.Poll(0);
    EXPECT_EQ(events.size(), 2u) << "an advert that is gone hears nothing";
    EXPECT_EQ(log.Count("adverts are not available here"), 1);
}

}  // namespace
}  // namespace Kestrel::Engine
