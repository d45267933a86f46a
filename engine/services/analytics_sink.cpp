/*
 * Builds tracking events and holds the sink they go to. MakeTrackingEvent derives both the UTC
 * time and the log_date from one local reading, formatting the latter with FormatLogDate. Until a
 * sink is installed, main returns one that drops events after logging a single line.
 */
#include "engine/services/analytics_sink.h"

#include <cstdio>

#include "engine/services/log_once.h"

namespace Kestrel::Engine {
namespace {

class NoAnalytics final : public AnalyticsSink {
public:
    bool enabled() const override { return false; }
    void SetEnabled(bool) override {}
    void Log(const AnalyticsEvent&) override { said_("no analytics sink; events are not kept (said once)"); }

private:
    LogOnce said_;
};

AnalyticsSink* g_installed = nullptr;

}  // namespace

std::string FormatLogDate(DateTime reading) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", reading.Year() % 100, reading.Month(), reading.Day());
    return text;
}

AnalyticsEvent MakeTrackingEvent(std::string name, std::string_view installDate, DateTime now,
                                 const std::vector<std::string>& options) {
    // The date is the player's calendar day, whichever way the caller's clock reads.
    DateTime localNow = now.Kind() == DateTimeKind::Utc ? now.ToLocalTime() : now;
    AnalyticsEvent event;
    event.name = std::move(name);
    event.time = localNow.ToUniversalTime();
    event.params.reserve(options.size() + 2);
    event.params.emplace_back("install_date", std::string(installDate));
    // Takes the local reading, not event.time: for 23:30 UTC on 4 March 2024 and a player two
    // hours ahead, this gives "240305" while event.time is still on 4 March.
    event.params.emplace_back("log_date", FormatLogDate(localNow));
    for (size_t i = 0; i < options.size(); ++i) event.params.emplace_back("option" + std::to_string(i + 1), options[i]);
    return event;
}

AnalyticsSink& AnalyticsSink::main() {
    static NoAnalytics none;
    return g_installed ? *g_installed : none;
}

void AnalyticsSink::Install(AnalyticsSink* sink) { g_installed = sink; }

}  // namespace Kestrel::Engine
