#pragma once
// Episodes for the episode store's tests: a throwaway data folder (the cache) and, when asked, a
// throwaway content folder (the package), with episode texts whose levels say where they came from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/http_client.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/world.h"
#include "game/board/episode_levels.h"
#include "game/board/episode_text.h"
#include "game/board/field_assistant.h"
#include "game/board/level.h"
#include "game/board/level_profile.h"

namespace Kestrel::Testing {

// A plain episode text: `count` levels of episode `ep` numbered from its first level, each
// marked (in its "chiplock" text) with `mark`.
inline std::string EpisodeJson(int ep, int version, const std::string& mark, int count = 15) {
    std::string levels;
    for (int i = 0; i < count; ++i) {
        const int number = (ep - 1) * FieldAssistant::countLevelsPerEpisode + i + 1;
        levels += (i ? "," : "") + std::string("{\"number\":") + std::to_string(number) + ",\"chiplock\":\"" + mark + "\"}";
    }
    return "{\"version\":" + std::to_string(version) + ",\"levels\":[" + levels + "]}";
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points the persistent data folder (and with `ownContent`, the content folder) at fresh
// temporary folders for one test, with an empty registry; puts everything back afterwards.
class EpisodeFolders {
public:
    explicit EpisodeFolders(bool ownContent) {
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("plumtide-episodes-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(root_);
        savedData_ = Engine::Application::persistentDataPath();
        savedContent_ = Engine::Application::contentPath();
        Engine::Application::SetPersistentDataPath((root_ / "data").string());
        if (ownContent) Engine::Application::SetContentPath((root_ / "content").string());
        std::filesystem::create_directories(root_ / "data");
        Engine::Application::ReportConnectionResult(true);
        Level::all.clear();
        LevelProfile::main.reset();
    }
    ~EpisodeFolders() {
        Engine::HttpClient::Shutdown();
        Engine::Application::ForceOffline(false);
        Engine::Application::SetPersistentDataPath(savedData_);
        Engine::Application::SetContentPath(savedContent_);
        Level::all.clear();
        LevelProfile::main.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    EpisodeFolders(const EpisodeFolders&) = delete;
    EpisodeFolders& operator=(const EpisodeFolders&) = delete;

    std::filesystem::path CachePath(int ep) const { return FieldAssistant::GetEpisodePDPath(ep); }
    void Cache(int ep, const std::string& text) const { WriteText(CachePath(ep), text); }
    void Package(int ep, const std::string& text) const {
        WriteText(std::filesystem::path(Engine::Application::contentPath()) / "episodes" / (EpisodeKey(ep) + ".json"), text);
    }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    std::string savedData_, savedContent_;
};

// Steps the world until the routine is over, giving local HTTP transfers real time to finish.
inline bool RunUntilDone(Engine::World& world, const Engine::RoutineHandle& h) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!h.done() && std::chrono::steady_clock::now() < deadline) {
        world.Tick(1.f / 60);
        if (Engine::HttpClient::main().Pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return h.done();
}

// The registry's level numbers, in order.
inline std::vector<int> RegistryKeys() {
    std::vector<int> keys;
    for (const auto& [key, level] : Level::all) keys.push_back(key);
    return keys;
}

inline std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

// Warnings and errors logged while it lives.
class LogCapture {
public:
    LogCapture() {
        previous_ = Engine::Log::SetSink([this](Engine::LogLevel level, std::string_view line) {
            if (level != Engine::LogLevel::Info) lines.emplace_back(line);
        });
    }
    ~LogCapture() { Engine::Log::SetSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    int Count(std::string_view part) const {
        int n = 0;
        for (const std::string& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;

private:
    Engine::Log::Sink previous_;
};

}  // namespace Kestrel::Testing
