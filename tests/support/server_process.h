#pragma once
// plumtide-server run as the game meets it: a process of its own on a free loopback port, with
// a fresh SQLite store in a temporary folder and the development social service, stopped and
// removed when destroyed. Accounts and friendships are made with its admin command.
#include <sys/types.h>

#include <string>
#include <vector>

namespace Kestrel::Testing {

class ServerProcess {
public:
    static constexpr const char* kApiKey = "k3yFor7estsOnlyk3yFor7estsOnlyk3yFor7es";
    static constexpr const char* kPool = "eu-west-1:11111111-2222-4333-8444-555555555555";

    // `binary` is the plumtide-server program; `extra` are further serve options.
    explicit ServerProcess(std::string binary, std::vector<std::string> extra = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    std::string baseUrl() const;     // "http://127.0.0.1:PORT/"
    std::string gatewayUrl() const;  // the functions' base, ".../prod/"
    std::string socialUrl() const;   // ".../social/"
    const std::string& folder() const { return dir_; }

    // The admin command against this server's store; its exit status.
    int Admin(std::vector<std::string> args, const std::string& input = "") const;
    bool AddUser(const std::string& id, const std::string& name, const std::string& password) const;
    bool MakeFriends(const std::string& a, const std::string& b) const;

private:
    pid_t Spawn(std::vector<std::string> args, const std::string& input) const;
    std::string binary_;
    std::string dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace Kestrel::Testing
