#pragma once
// Where tracked events go: the game names an event and its options, the sink keeps them.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/date_time.h"

namespace Kestrel::Engine {

struct AnalyticsEvent {
    std::string name;
    DateTime time;  // UTC
    std::vector<std::pair<std::string, std::string>> params;  // in the order they were added
};

// An event as the game tracks it: "install_date" (the profile's), "log_date" (the local date of
// `now` as yyMMdd), then "option1", "option2", ... with the options in order.
AnalyticsEvent MakeTrackingEvent(std::string name, std::string_view installDate, DateTime now,
                                 const std::vector<std::string>& options);
// yyMMdd of a calendar reading.
std::string FormatLogDate(DateTime reading);

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual bool enabled() const = 0;
    virtual void SetEnabled(bool on) = 0;
    // Never blocks for long: the frame goes on while events are written.
    virtual void Log(const AnalyticsEvent& event) = 0;

    // The installed sink, or a stand-in that drops events (and says so once).
    static AnalyticsSink& main();
    static void Install(AnalyticsSink* sink);  // not owned; nullptr uninstalls
};

}  // namespace Kestrel::Engine
