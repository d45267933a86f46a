#pragma once
// What the cloud tests share: the real server program, a proxy that can cut a sync at a chosen
// point, and devices: installations of the game, each with its own data folder, run one at a
// time (the game's controllers are one per process).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/world.h"
#include "game/scene/scene_builder.h"
#include "platform/backend/embedded_backend.h"

namespace Kestrel {
class ProfileAssistant;
class SyncAssistant;
class UserProfile;
}  // namespace Kestrel

namespace cloud_test {

using namespace Kestrel;

// A temporary folder removed with everything in it.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
};

// plumtide-server as the game starts it, with its data in `dir`.
Platform::EmbeddedBackendOptions ServerOptions(const std::string& dir);

// A loopback proxy in front of the server. It passes requests on, and cuts the next sync
// request at the point asked for: before the server sees it, after the server has answered but
// before the game has the answer, or after the game has it. At the cut it runs `atCut` (the
// tests kill the server there) and, for the first two, closes the game's connection unanswered.
class CuttingProxy {
public:
    enum class Cut { BeforeRequest, BeforeAnswer, AfterAnswer };

    explicit CuttingProxy(int upstreamPort);
    ~CuttingProxy();
    int port() const { return port_; }
    std::string rootUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    void SetUpstream(int port) { upstream_ = port; }
    void CutNextSync(Cut where, std::function<void()> atCut);
    bool cutDone() const { return cutDone_; }
    int syncs() const { return syncs_; }

private:
    void Serve(int client);
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> upstream_{0};
    std::atomic<bool> stopping_{false}, cutArmed_{false}, cutDone_{false};
    std::atomic<int> syncs_{0};
    Cut cut_ = Cut::BeforeRequest;
    std::function<void()> atCut_;
    std::mutex mutex_;
    std::vector<int> clients_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

// One installation of the game.
class Device {
public:
    explicit Device(std::string folder) : folder_(std::move(folder)) {}
    ~Device();

    // Starts the game here (its store, the main scene), with or without a network.
    void Launch(bool online);
    // Ends it: the store saved, the scene gone.
    void Quit();
    bool running() const { return world_ != nullptr; }
    void SetOnline(bool online);

    // The title's play button; runs until play has started or the error page is up.
    void StartPlay();
    // Wins the level the player is on, as a player does (the level's start, its moves, the win);
    // the win's cloud save included. The level's score.
    int WinCurrentLevel();
    // A cloud save, run to its end.
    void Sync();
    // Runs frames in real time until `done` holds (false after `seconds`).
    bool RunUntil(const std::function<bool()>& done, double seconds = 20);

    UserProfile& profile();
    SyncAssistant& sync();
    ProfileAssistant& profiles();
    std::string currentPage() const;
    // The synchronised keys this device's store holds (without the two times the clock moves).
    std::map<std::string, std::string> Records() const;
    // The same keys as the store file on disk holds them now.
    std::map<std::string, std::string> RecordsOnDisk() const;
    const std::string& folder() const { return folder_; }
    std::string storePath() const { return folder_ + "/player.store"; }

private:
    std::string folder_;
    std::unique_ptr<Engine::World> world_;
    MainScene scene_;
};

// Gives `to` the guest identity of `from` (both not running), as signing in to one social
// account on both would.
void ShareIdentity(const Device& from, const Device& to);

}  // namespace cloud_test
