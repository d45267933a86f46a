#pragma once
// A notification service for tests: keeps what is pending by kind and every call in order.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/notification_service.h"

namespace Kestrel::Platform {

class ScriptedNotificationService final : public Engine::NotificationService {
public:
    struct Call {
        std::string op;    // "schedule", "cancel" or "cancel_all"
        std::string kind;  // "" for cancel_all
        double delaySeconds = 0;
    };

    bool isAvailable = true;
    std::map<std::string, Engine::NotificationRequest, std::less<>> pendingByKind;
    std::vector<Call> calls;

    bool available() const override { return isAvailable; }
    void Schedule(const Engine::NotificationRequest& request) override {
        calls.push_back({"schedule", request.kind, request.delaySeconds});
        if (isAvailable && Engine::IsValidNotificationKind(request.kind)) pendingByKind[request.kind] = request;
    }
    void Cancel(std::string_view kind) override {
        calls.push_back({"cancel", std::string(kind), 0});
        if (auto it = pendingByKind.find(kind); it != pendingByKind.end()) pendingByKind.erase(it);
    }
    void CancelAll() override {
        calls.push_back({"cancel_all", "", 0});
        pendingByKind.clear();
    }
};

}  // namespace Kestrel::Platform
