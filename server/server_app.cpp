/*
 * Builds a backend from its options and controls its life: the store is opened and seeded first,
 * then the gateway is built on it, then the HTTP server on the gateway. Bind must come before Run,
 * since it fixes the port that BaseUrl reports and starts the tournament thread. That thread works
 * on the store directly, beside the HTTP workers, and learns of the end through `stopping_`, which
 * `schedulerMutex_` guards. Stop ends it before the HTTP server and is called once more by the
 * destructor.
 */
#include "server/server_app.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/log.h"
#include "server/admin/admin_command.h"
#include "server/admin/tournament_turns.h"

namespace Kestrel::Server {

ServerApp::ServerApp(ServeOptions options) : options_(std::move(options)) {
    store_ = OpenStore(options_.store);
    if (!options_.seedFile.empty()) {
        std::ifstream f(options_.seedFile, std::ios::binary);
        if (!f) throw std::runtime_error("cannot read the seed file " + options_.seedFile);
        std::ostringstream s;
        s << f.rdbuf();
        ApplySeed(*store_, s.str());
    }
    std::unique_ptr<TokenValidator> tokens;
    if (!options_.socialUrl.empty()) {
        tokens = MakeRemoteTokenValidator(options_.socialUrl, options_.gateway.social.appId,
                                          options_.gateway.social.appId + "|" + options_.gateway.social.appSecret);
    } else if (options_.gateway.devSocial) {
        tokens = MakeLocalTokenValidator(*store_);
        options_.gateway.checkFriendships = true;
    } else {
        Engine::Log::Warning("no social network configured (--dev-social or --social-url): bearer tokens are refused");
        tokens = MakeNoTokenValidator();
    }
    gateway_ = std::make_unique<Gateway>(*store_, options_.gateway, std::move(tokens));
    // The workers run the storage calls: as many as the store's connections (sized for the
    // database), and a few at least for the requests that need none.
    if (options_.http.threads == 0 && store_->concurrency() > 0)
        options_.http.threads = std::max<size_t>(store_->concurrency(), 4);
    http_ = std::make_unique<HttpServer>(*gateway_, options_.http);
}

ServerApp::~ServerApp() { Stop(); }

int ServerApp::Bind() {
    port_ = http_->Bind();
    // With port 0 the real port is known only after binding, so the default public URL cannot be
    // set in the constructor.
    if (port_ >= 0 && options_.gateway.social.publicUrl.empty()) gateway_->SetPublicUrl(BaseUrl());
    if (port_ >= 0) StartTournamentSchedule();
    return port_;
}

bool ServerApp::Run() { return http_->Run(); }

int ServerApp::StartInBackground() {
    if (Bind() < 0) return -1;
    thread_ = std::thread([this] { http_->Run(); });
    while (!http_->running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

void ServerApp::Stop() {
    {
        // Setting the flag under the mutex keeps the wake from slipping in between the scheduler's
        // check of it and its wait.
        std::lock_guard lock(schedulerMutex_);
        stopping_ = true;
    }
    schedulerWake_.notify_all();
    if (scheduler_.joinable()) scheduler_.join();
    if (http_) http_->Stop();
    if (thread_.joinable()) thread_.join();
}

void ServerApp::StartTournamentSchedule() {
    const TournamentSchedule schedule = options_.tournament;
    if (schedule.periodMs <= 0 || scheduler_.joinable()) return;
    // A turn starts within a quarter of its period (and half a minute at most) of the last end.
    const auto every = std::chrono::milliseconds(std::clamp<int64_t>(schedule.periodMs / 4, 100, 30000));
    scheduler_ = std::thread([this, schedule, every] {
        std::unique_lock lock(schedulerMutex_);
        while (!stopping_) {
            // The storage call runs unlocked, so Stop can set the flag meanwhile; it then waits in
            // join for the call to end.
            lock.unlock();
            try {
                AdvanceTournament(*store_, schedule.title, schedule.platform, schedule.periodMs, schedule.time, NowMs());
            } catch (const std::exception& e) {
                Engine::Log::Warning(std::string("the tournament's next turn was not written: ") + e.what());
            }
            lock.lock();
            schedulerWake_.wait_for(lock, every, [this] { return stopping_; });
        }
    });
}

std::string ServerApp::BaseUrl() const {
    return "http://" + options_.http.host + ":" + std::to_string(port_);
}

}  // namespace Kestrel::Server
