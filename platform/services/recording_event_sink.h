#pragma once
// An analytics sink for tests: keeps the events it was given while enabled.
#include <vector>

#include "engine/services/analytics_sink.h"

namespace Kestrel::Platform {

class RecordingEventSink final : public Engine::AnalyticsSink {
public:
    bool isEnabled = true;
    std::vector<Engine::AnalyticsEvent> events;

    bool enabled() const override { return isEnabled; }
    void SetEnabled(bool on) override { isEnabled = on; }
    void Log(const Engine::AnalyticsEvent& event) override {
        if (isEnabled) events.push_back(event);
    }
};

}  // namespace Kestrel::Platform
