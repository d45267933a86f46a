#pragma once
// The game's own backend: plumtide-server run as a child process of the game, listening on a
// free loopback port, with its storage in a folder of the player's data. It is stopped when the
// game ends and ends with the game if the game dies (the kernel sends it SIGTERM then).
//
// The API key reaches the server through its environment only: a command line is readable by
// every user of the machine. The server's output goes to server.log in its folder, which also
// holds its port file and its SQLite database.
#include <sys/types.h>

#include <functional>
#include <string>

namespace Kestrel::Platform {

struct EmbeddedBackendOptions {
    std::string serverBinary;  // the plumtide-server program
    std::string dataDir;       // the server's folder (created when missing)
    std::string apiKey;
    std::string identityPoolId;  // "" accepts any well-formed pool
    int port = 0;                // 0: a free port, chosen by the server
    double startSeconds = 5;     // how long it may take to answer
    // The seed (JSON text of a seed file) given to the first start that succeeds in `dataDir`;
    // later starts leave what the server holds alone. Not called when unset.
    std::function<std::string()> firstStartSeed;
};

class EmbeddedBackend {
public:
    EmbeddedBackend() = default;
    ~EmbeddedBackend();
    EmbeddedBackend(const EmbeddedBackend&) = delete;
    EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

    // Starts the server without waiting for it; false, with the reason, when it cannot be started.
    bool Launch(const EmbeddedBackendOptions& options, std::string* error);
    // Waits until the server answers, within the options' time; false, with the reason (the
    // server stopped, or said nothing in time: then it is stopped), otherwise.
    bool WaitUntilAnswering(std::string* error);
    bool Start(const EmbeddedBackendOptions& options, std::string* error) {
        return Launch(options, error) && WaitUntilAnswering(error);
    }
    // SIGTERM, then SIGKILL for a server that has not stopped within `graceSeconds`. Its exit
    // status (128 + the signal that ended it), or -1 when none was running.
    int Stop(double graceSeconds = 3);

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    int port() const { return port_; }
    // "http://127.0.0.1:PORT/" once it answers, else "".
    std::string rootUrl() const;
    const std::string& logPath() const { return logPath_; }

    // plumtide-server beside `program` (an installed game keeps both in one folder), else in
    // ../server/ from it (the build tree); "" when there is none.
    static std::string FindServerBinary(const std::string& program);
    // The running program's own path.
    static std::string ThisProgram();

private:
    // The last line the server wrote, for saying why it failed.
    std::string LastLogLine() const;
    bool Exited(int* status);

    EmbeddedBackendOptions options_;
    pid_t pid_ = -1;
    int port_ = 0;
    bool answering_ = false;
    bool seeding_ = false;
    std::string portFile_, logPath_, seedMarker_;
};

}  // namespace Kestrel::Platform
