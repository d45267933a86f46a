/*
 * Answers the rest of the engine's questions about its surroundings from process-wide static
 * state: whether the network is up, where files live, what packaged content holds and which
 * language applies. Folder paths are resolved from the environment on first use and then kept,
 * unless a setter replaces them. Resource calls check the relative path, translate aliases and
 * then touch the content folder. Reachability combines a forced switch, the last reported
 * connection result and a cached probe answer. The language functions share one table for names
 * and locale codes. There is no locking around the changing state, so calls that write it must not
 * race with others.
 */
#include "engine/application.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.h"
#include "engine/network_probe.h"

namespace Kestrel::Engine {
namespace {
// A variable that is set but empty counts as unset, so the result is empty only if the fallback
// is.
std::string EnvOr(const char* name, std::string fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}
std::string Home() { return EnvOr("HOME", "/tmp"); }
std::string& DataPath() {
    // Evaluated once, on the first call; later changes to the environment have no effect.
    // PLUMTIDE_DATA_DIR is used as it stands, while the other sources get "/plumtide" appended:
    // HOME=/h alone gives /h/.local/share/plumtide.
    static std::string p = EnvOr("PLUMTIDE_DATA_DIR", EnvOr("XDG_DATA_HOME", Home() + "/.local/share") + "/plumtide");
    return p;
}
std::string& CachePath() {
    static std::string p = EnvOr("PLUMTIDE_CACHE_DIR", EnvOr("XDG_CACHE_HOME", Home() + "/.cache") + "/plumtide");
    return p;
}
std::string DefaultContentDir() {
    std::error_code ec;
    // The link names the running executable, so the content is found whatever the working
    // directory is. If it can't be read, the relative "content" is used, which does depend on the
    // working directory.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string beside = ec ? std::string() : Application::ContentPathBeside(self.string());
    return beside.empty() ? std::string("content") : beside;
}
std::string& ContentDir() {
    static std::string p = EnvOr("PLUMTIDE_CONTENT_DIR", DefaultContentDir());
    return p;
}
}  // namespace

namespace {
// Monotonic time, so a change of the wall clock can neither stretch nor cut short the retry and
// recheck periods.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

NetworkReachability Application::internetReachability() {
    if (forcedOffline_) return NetworkReachability::NotReachable;
    const double now = SteadySeconds();
    // With the default 15 seconds, a failure at 100 reads as down until 115. After that reachable_
    // is still false but no longer blocks, and another failure starts a new period. The probe
    // isn't asked during the wait.
    if (!reachable_ && now - downSince_ < reachabilityRetrySeconds) return NetworkReachability::NotReachable;
    if (probe_) {
        // Asking the system costs a few system calls: the answer is kept a little while.
        if (!probed_ || now - probedAt_ >= networkRecheckSeconds) {
            const NetworkState state = probe_->Query();
            // A loopback interface alone is enough only when all services are local. The setting
            // is folded into the cached answer, which is why changing it has to discard the cache.
            probedUp_ = state.routed || (localServicesOnly_ && state.loopback);
            probedAt_ = now;
            probed_ = true;
        }
        if (!probedUp_) return NetworkReachability::NotReachable;
    }
    return NetworkReachability::ReachableViaLocalAreaNetwork;
}

void Application::SetNetworkProbe(std::shared_ptr<NetworkProbe> probe) {
    probe_ = std::move(probe);
    // Forces a query on the next reachability call, since the cached answer belongs to the
    // previous probe.
    probed_ = false;
}

void Application::SetLocalServicesOnly(bool local) {
    localServicesOnly_ = local;
    probed_ = false;
}

void Application::ReportConnectionResult(bool connected) {
    reachable_ = connected;
    if (!connected) downSince_ = SteadySeconds();
}

std::string Application::ContentPathBeside(const std::string& program) {
    if (program.empty()) return {};
    namespace fs = std::filesystem;
    // The program's own folder is never asked, only its ancestors: /opt/x/bin/game tries /opt/x
    // alone, while /w/build/app/game tries /w/build, /w and then /.
    fs::path dir = fs::path(program).parent_path();
    // A program in a bin/ (or sbin/) folder is installed: its prefix alone is asked, so that a broken
    // install never picks up another prefix's content. The build tree's programs sit one or two
    // folders below it.
    const int levels = dir.filename() == "bin" || dir.filename() == "sbin" ? 1 : 3;
    for (int up = 0; up < levels && !dir.empty(); ++up) {
        dir = dir.parent_path();
        std::error_code ec;
        const fs::path content = dir / "share" / "plumtide" / "content";
        if (fs::is_directory(content, ec)) return content.string();
        // The parent of the root is the root itself, so going on would only ask the same folder
        // again.
        if (dir == dir.root_path()) break;
    }
    return {};
}

// These return references to the stored strings, so a later setter call changes what an earlier
// caller still holds; copy the value to keep it.
const std::string& Application::persistentDataPath() { return DataPath(); }
const std::string& Application::temporaryCachePath() { return CachePath(); }
const std::string& Application::contentPath() { return ContentDir(); }
void Application::SetPersistentDataPath(std::string path) { DataPath() = std::move(path); }
void Application::SetTemporaryCachePath(std::string path) { CachePath() = std::move(path); }
void Application::SetContentPath(std::string path) { ContentDir() = std::move(path); }

bool Application::IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
    if (path.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    // The comparison includes the end so that a trailing slash is seen as an empty last part: for
    // "a/" the second round starts at 2, the size, and refuses it. "a//b" fails in the same way.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

namespace {
// Resource names that the game's code uses in a form of their own, and where they sit in the
// content folder.
struct ResourceAlias {
    std::string_view prefix, folder, suffix;
};
constexpr ResourceAlias kAliases[] = {
    {"ep/", "episodes/", ".json"},  // packaged episodes
};

// Callers must have passed relativePath through IsSafeRelativePath first. That also guarantees
// that something follows an alias prefix, because a bare "ep/" is refused there.
std::filesystem::path ResourceFile(std::string_view relativePath) {
    std::string name(relativePath);
    for (const ResourceAlias& a : kAliases)
        if (relativePath.starts_with(a.prefix)) {
            name = std::string(a.folder) + std::string(relativePath.substr(a.prefix.size())) + std::string(a.suffix);
            break;
        }
    return std::filesystem::path(ContentDir()) / name;
}
}  // namespace

bool Application::ReadResource(std::string_view relativePath, std::string& out) {
    if (!IsSafeRelativePath(relativePath)) {
        Log::Warning("refused resource path '" + std::string(relativePath) + "'");
        return false;
    }
    // Binary mode keeps the bytes as stored. If the file can't be opened, `out` keeps its former
    // value; an empty file succeeds with an empty string.
    std::ifstream in(ResourceFile(relativePath), std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool Application::ResourceExists(std::string_view relativePath) {
    if (!IsSafeRelativePath(relativePath)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(ResourceFile(relativePath), ec);
}

// Aliases don't apply here, so the folder is named by its real layout. The results can go straight
// to ReadResource: "episodes/ep_0001.json" doesn't start with "ep/" and is therefore not
// translated again.
std::vector<std::string> Application::ListResources(std::string_view folder, std::string_view suffix) {
    std::vector<std::string> names;
    if (!IsSafeRelativePath(folder)) return names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(std::filesystem::path(ContentDir()) / std::string(folder), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The size test keeps the subtraction from wrapping below zero, and being strict it also
        // leaves out a file whose whole name is the suffix.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            it->is_regular_file(ec))
            names.push_back(std::string(folder) + "/" + name);
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void Application::SetPaused(bool paused) {
    if (paused == paused_) return;
    // Stored before the listeners run, so they read the new state from isPaused(), and a repeated
    // report from inside one returns at once.
    paused_ = paused;
    onApplicationPause.Invoke(paused);
}

void Application::OpenURL(const std::string& url) {
    if (openURLHandler)
        openURLHandler(url);
    else
        Log::Info("open link: " + url);
}

// Getter and setter are looked up independently, so a platform must install both or neither;
// otherwise reads and writes go to different places.
std::string Application::systemCopyBuffer() { return clipboardGetter ? clipboardGetter() : clipboard_; }

void Application::SetSystemCopyBuffer(const std::string& text) {
    if (clipboardSetter)
        clipboardSetter(text);
    else
        clipboard_ = text;
}

}  // namespace Kestrel::Engine

namespace Kestrel::Engine {
namespace {
struct LanguageEntry {
    SystemLanguage language;
    std::string_view name;
    std::string_view code;  // ISO 639-1, "" where a locale alone cannot tell it
};
constexpr LanguageEntry kLanguages[] = {
    {SystemLanguage::Afrikaans, "Afrikaans", "af"},   {SystemLanguage::Arabic, "Arabic", "ar"},
    {SystemLanguage::Basque, "Basque", "eu"},         {SystemLanguage::Belarusian, "Belarusian", "be"},
    {SystemLanguage::Bulgarian, "Bulgarian", "bg"},   {SystemLanguage::Catalan, "Catalan", "ca"},
    {SystemLanguage::Chinese, "Chinese", ""},         {SystemLanguage::Czech, "Czech", "cs"},
    {SystemLanguage::Danish, "Danish", "da"},         {SystemLanguage::Dutch, "Dutch", "nl"},
    {SystemLanguage::English, "English", "en"},       {SystemLanguage::Estonian, "Estonian", "et"},
    {SystemLanguage::Faroese, "Faroese", "fo"},       {SystemLanguage::Finnish, "Finnish", "fi"},
    {SystemLanguage::French, "French", "fr"},         {SystemLanguage::German, "German", "de"},
    {SystemLanguage::Greek, "Greek", "el"},           {SystemLanguage::Hebrew, "Hebrew", "he"},
    {SystemLanguage::Hungarian, "Hungarian", "hu"},   {SystemLanguage::Icelandic, "Icelandic", "is"},
    {SystemLanguage::Indonesian, "Indonesian", "id"}, {SystemLanguage::Italian, "Italian", "it"},
    {SystemLanguage::Japanese, "Japanese", "ja"},     {SystemLanguage::Korean, "Korean", "ko"},
    {SystemLanguage::Latvian, "Latvian", "lv"},       {SystemLanguage::Lithuanian, "Lithuanian", "lt"},
    {SystemLanguage::Norwegian, "Norwegian", "nb"},   {SystemLanguage::Polish, "Polish", "pl"},
    {SystemLanguage::Portuguese, "Portuguese", "pt"}, {SystemLanguage::Romanian, "Romanian", "ro"},
    {SystemLanguage::Russian, "Russian", "ru"},       {SystemLanguage::SerboCroatian, "SerboCroatian", "sh"},
    {SystemLanguage::Slovak, "Slovak", "sk"},         {SystemLanguage::Slovenian, "Slovenian", "sl"},
    {SystemLanguage::Spanish, "Spanish", "es"},       {SystemLanguage::Swedish, "Swedish", "sv"},
    {SystemLanguage::Thai, "Thai", "th"},             {SystemLanguage::Turkish, "Turkish", "tr"},
    {SystemLanguage::Ukrainian, "Ukrainian", "uk"},   {SystemLanguage::Vietnamese, "Vietnamese", "vi"},
    {SystemLanguage::ChineseSimplified, "ChineseSimplified", ""},
    {SystemLanguage::ChineseTraditional, "ChineseTraditional", ""},
    {SystemLanguage::Unknown, "Unknown", ""},
};
}  // namespace

// The view points at a string literal and stays valid for the whole run. A value outside the
// enumeration gives "Unknown".
std::string_view SystemLanguageName(SystemLanguage language) {
    for (const LanguageEntry& e : kLanguages)
        if (e.language == language) return e.name;
    return "Unknown";
}

// `out` is written only on a match. "Unknown" is itself an entry, so it parses successfully.
bool ParseSystemLanguage(std::string_view name, SystemLanguage& out) {
    for (const LanguageEntry& e : kLanguages)
        if (e.name == name) {
            out = e.language;
            return true;
        }
    return false;
}

SystemLanguage SystemLanguageOfLocale(std::string_view locale) {
    // "ll_CC.codeset@modifier": the language is what comes before the first of "_.@-".
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@-"));
    // Tested before lowercasing, because these two names are matched exactly; "C.UTF-8" arrives
    // here as "C".
    if (code == "C" || code == "POSIX") return SystemLanguage::English;
    std::string lower(code);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Chinese needs the region or script, which `code` has lost, so the full locale is searched:
    // "zh_TW.UTF-8" and "zh-Hant" are traditional, plain "zh" is simplified.
    if (lower == "zh") {
        const bool traditional = locale.find("TW") != std::string_view::npos || locale.find("HK") != std::string_view::npos ||
                                 locale.find("Hant") != std::string_view::npos;
        return traditional ? SystemLanguage::ChineseTraditional : SystemLanguage::ChineseSimplified;
    }
    // The table has room for one code per language and holds "nb", so the other two Norwegian
    // codes are handled here.
    if (lower == "nn" || lower == "no") return SystemLanguage::Norwegian;
    if (lower.empty()) return SystemLanguage::Unknown;
    for (const LanguageEntry& e : kLanguages)
        if (!e.code.empty() && e.code == lower) return e.language;
    return SystemLanguage::Unknown;
}

SystemLanguage SystemLanguageFromEnvironment() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string_view v(value);
        // LANGUAGE is a list of preferences, "ko:en"; the first one counts.
        v = v.substr(0, v.find(':'));
        if (v.empty()) continue;
        // The first usable variable decides even if its language is Unknown; later ones are not
        // tried. LANGUAGE=":ko" has an empty first item and falls through to LC_ALL.
        return SystemLanguageOfLocale(v);
    }
    return SystemLanguage::English;
}

}  // namespace Kestrel::Engine
