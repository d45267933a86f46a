#pragma once
// The backend of a player's game. With the shipped gateway setting "embedded" the game starts its
// own plumtide-server (SQLite in the player's data folder, the development social service on)
// and points itself at it; a URL in the setting (or PLUMTIDE_GATEWAY_URL) names a server that
// runs elsewhere, and nothing is started. A server that cannot start leaves the game offline,
// with the reason in the log.
#include <memory>
#include <string>

namespace Kestrel::Platform {
class EmbeddedBackend;
}

namespace Kestrel::App {

class GameBackend {
public:
    // `serverBinary`: the plumtide-server to run; "" finds the one beside this program.
    explicit GameBackend(std::string serverBinary = {});
    // Stops the server it started.
    ~GameBackend();
    GameBackend(const GameBackend&) = delete;
    GameBackend& operator=(const GameBackend&) = delete;

    // Starts the server when the settings ask for the embedded one (without waiting for it).
    void Launch();
    // Waits until the server answers and points the game at it; false when the game plays
    // offline (the log says why). True at once when no server is to be started.
    bool Ready();

    bool embedded() const { return embedded_; }
    // "http://127.0.0.1:PORT/" while the embedded server answers.
    std::string rootUrl() const;

    // The version item the embedded server starts with: this version of the game, terms
    // version 1, and the versions of the episodes the game ships.
    static std::string FirstStartSeed();

private:
    std::string serverBinary_;
    std::unique_ptr<Platform::EmbeddedBackend> server_;
    bool embedded_ = false;
    bool launched_ = false;
    std::string failure_;
};

}  // namespace Kestrel::App
