// plumtide-server: the game backend (gateway, episode files, development social network) and its
// admin command.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "engine/application.h"
#include "engine/log.h"
#include "server/admin/admin_command.h"
#include "server/server_app.h"

using namespace Kestrel;

// Exit codes: 0 after help, version or a served run, 1 when starting or serving fails, 2 for a bad
// command line; `admin` hands back its own code.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        std::cout << Server::kServeUsage;
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        std::cout << "plumtide-server " << Engine::Application::version << "\n";
        return 0;
    }
    if (!args.empty() && args[0] == "admin") {
        args.erase(args.begin());
        return Server::RunAdmin(args, std::cin, std::cout, std::cerr);
    }
    Server::ServeOptions options;
    std::string error;
    if (!Server::ParseServeOptions(args, options, error)) {
        std::cerr << "plumtide-server: " << error << "\n" << Server::kServeUsage;
        return 2;
    }

    // Signals are taken by one thread, so that stopping never runs inside a signal handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The mask goes on before the server exists because new threads inherit it. A thread started
    // without it could receive SIGTERM with its default action and end the process before Stop
    // runs.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A write to a closed connection then fails with EPIPE instead of killing the process.
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Server::ServerApp> app;
    try {
        app = std::make_unique<Server::ServerApp>(options);
    } catch (const std::exception& e) {
        std::cerr << "plumtide-server: " << e.what() << "\n";
        return 1;
    }
    int port = app->Bind();
    if (port < 0) {
        std::cerr << "plumtide-server: cannot listen on " << options.http.host << ":" << options.http.port << "\n";
        return 1;
    }
    if (!options.portFile.empty()) {
        // Written aside and renamed, so a process polling for the port file does not read it half
        // written.
        std::ofstream f(options.portFile + ".tmp");
        f << port << "\n";
        f.close();
        std::rename((options.portFile + ".tmp").c_str(), options.portFile.c_str());
    }
    std::cout << "plumtide-server listening on " << options.http.host << ":" << port << " (" << app->store().Describe()
              << ")" << std::endl;

    std::thread watcher([&] {
        int sig = 0;
        // A signal that came before this thread started stays pending and is taken here.
        sigwait(&signals, &sig);
        app->Stop();
    });
    bool ok = app->Run();
    // Run can also end by itself; this wakes the watcher from sigwait so that the join returns.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    app.reset();
    return ok ? 0 : 1;
}
