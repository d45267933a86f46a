#pragma once
// One running backend: the store, the gateway and the HTTP server, put together from the options.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/server_options.h"

namespace Kestrel::Server {

class ServerApp {
public:
    // Opens the store (creating its schema) and applies the seed file. Throws on failure.
    explicit ServerApp(ServeOptions options);
    ~ServerApp();

    // Binds; returns the port or -1.
    int Bind();
    // Serves until Stop (blocking).
    bool Run();
    // Bind and serve on a thread of its own (tests); returns the port or -1.
    int StartInBackground();
    void Stop();

    Store& store() { return *store_; }
    Gateway& gateway() { return *gateway_; }
    const ServeOptions& options() const { return options_; }
    std::string BaseUrl() const;

private:
    ServeOptions options_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Gateway> gateway_;
    std::unique_ptr<HttpServer> http_;
    std::thread thread_;
    int port_ = -1;

    // The tournament's turns on their schedule, while serving.
    void StartTournamentSchedule();
    std::thread scheduler_;
    std::mutex schedulerMutex_;
    std::condition_variable schedulerWake_;
    bool stopping_ = false;
};

}  // namespace Kestrel::Server
