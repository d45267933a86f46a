#pragma once
// A share service for tests: keeps every request and answers with a scripted result.
#include <vector>

#include "engine/services/share_service.h"

namespace Kestrel::Platform {

class ScriptedShareService final : public Engine::ShareService {
public:
    bool isAvailable = true;
    // The answer; `shared` true by default.
    Engine::ShareResult answer = [] {
        Engine::ShareResult r;
        r.shared = true;
        return r;
    }();
    // Hold the answers until Answer() (a share sheet that stays open).
    bool holdAnswers = false;
    std::vector<Engine::ShareRequest> requests;

    bool available() const override { return isAvailable; }
    void Share(const Engine::ShareRequest& request, Callback done) override {
        requests.push_back(request);
        if (holdAnswers)
            waiting_.push_back(std::move(done));
        else if (done)
            done(answer);
    }
    // Answers the shares held so far, oldest first.
    void Answer() {
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto& done : waiting)
            if (done) done(answer);
    }

private:
    std::vector<Callback> waiting_;
};

}  // namespace Kestrel::Platform
