#pragma once
// Facts about the running application: platform, development mode, network reachability, data
// folders and the content packaged with the game.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "plumtide_version.h"

namespace Kestrel::Engine {

class NetworkProbe;

enum class RuntimePlatform { LinuxPlayer, LinuxEditor, Android, IPhonePlayer, WindowsPlayer, OSXPlayer };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
// The system's languages, numbered as the platforms number them (stored and compared by number).
enum class SystemLanguage {
    Afrikaans = 0, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch,
    English = 10, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic,
    Indonesian = 20, Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian,
    Russian = 30, SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese,
    ChineseSimplified = 40, ChineseTraditional, Unknown
};
// "English", "Korean" ...: the names language files and settings use.
std::string_view SystemLanguageName(SystemLanguage language);
// The language of a name (exact, as SystemLanguageName gives it); false for any other text.
bool ParseSystemLanguage(std::string_view name, SystemLanguage& out);
// The language of a POSIX locale or language code ("ko_KR.UTF-8", "de", "pt_BR"); Unknown when
// none matches, English for "C" and "POSIX".
SystemLanguage SystemLanguageOfLocale(std::string_view locale);
// The desktop's language from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, the first
// one set); English when none is set.
SystemLanguage SystemLanguageFromEnvironment();

class Application {
public:
    static inline RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    // Development run on a desktop (the behaviours that differ "inside the editor").
    static inline bool isEditor = false;
    static inline bool isHeadless = false;
    static inline SystemLanguage systemLanguage = SystemLanguage::English;
    // The build's version (the project's, set in CMake): what --version prints, what requests
    // report and what the remote configuration's update check compares.
    static inline std::string version = PLUMTIDE_VERSION;
    // Frames a second the platform paces the window to; 0 or less means the platform's own
    // rate (60). The battery saving setting halves it.
    static inline int targetFrameRate = 60;
    static inline bool runInBackground = true;

    static bool isMobilePlatform() {
        return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
    }

    // Reachability: the platform's network probe must see a usable network (asked at most once
    // every `networkRecheckSeconds`; without a probe, as in headless runs, the network counts as
    // present), and on top of that a failed connection marks the network down until the next
    // success, or until `reachabilityRetrySeconds` have passed, after which it counts as up again
    // so that the next request can find out (callers send nothing while it reads down). A
    // setting can force it off.
    static NetworkReachability internetReachability();
    static void ReportConnectionResult(bool connected);
    static inline double reachabilityRetrySeconds = 15;
    static inline double networkRecheckSeconds = 1;
    static void SetNetworkProbe(std::shared_ptr<NetworkProbe> probe);
    // Every service the game is set to reach runs on this machine: the loopback interface is then
    // network enough.
    static void SetLocalServicesOnly(bool local);
    static bool localServicesOnly() { return localServicesOnly_; }
    static void ForceOffline(bool offline) { forcedOffline_ = offline; }
    static bool forcedOffline() { return forcedOffline_; }

    // Writable folder for the player's data, a cache folder, and the read-only content folder.
    // The content is $PLUMTIDE_CONTENT_DIR, else share/plumtide/content found from the program's
    // own location (see DefaultContentPath), else ./content.
    static const std::string& persistentDataPath();
    static const std::string& temporaryCachePath();
    static const std::string& contentPath();
    static void SetPersistentDataPath(std::string path);
    static void SetTemporaryCachePath(std::string path);
    static void SetContentPath(std::string path);
    // The content folder of a program at `program`: PREFIX/share/plumtide/content for a program in
    // PREFIX/bin (an installed tree, wherever it was installed or moved to) or in a folder a
    // level or two below PREFIX (the build tree, whose share/ links the source content); "" when
    // there is none.
    static std::string ContentPathBeside(const std::string& program);

    // Reads a packaged resource by relative path ("config/project.json"). Paths that are absolute
    // or climb out of the content folder are refused. A few resource names are aliases of the
    // content layout: "ep/ep_0001" is "episodes/ep_0001.json".
    static bool ReadResource(std::string_view relativePath, std::string& out);
    static bool ResourceExists(std::string_view relativePath);
    // The relative paths of the packaged files directly in `folder` whose names end in `suffix`,
    // sorted by name; none for a folder that is missing or unsafe.
    static std::vector<std::string> ListResources(std::string_view folder, std::string_view suffix = "");
    // True for a relative path made only of plain names (no "..", no leading '/').
    static bool IsSafeRelativePath(std::string_view path);

    // Clipboard and outside links; the platform installs the real handlers.
    static inline std::function<void(const std::string&)> openURLHandler;
    static inline std::function<std::string()> clipboardGetter;
    static inline std::function<void(const std::string&)> clipboardSetter;
    static void OpenURL(const std::string& url);
    static std::string systemCopyBuffer();
    static void SetSystemCopyBuffer(const std::string& text);

    // The system paused the application (its window minimised, or another window took the
    // focus) or resumed it. The platform reports the state as it finds it; listeners hear of
    // each change once, with true on pausing and false on resuming, on the main thread at the
    // start of a frame.
    static inline Event<bool> onApplicationPause;
    static bool isPaused() { return paused_; }
    static void SetPaused(bool paused);

    static void Quit() { quitRequested_ = true; }
    static bool quitRequested() { return quitRequested_; }
    static void ClearQuit() { quitRequested_ = false; }

private:
    static inline bool forcedOffline_ = false;
    static inline std::shared_ptr<NetworkProbe> probe_;
    static inline bool localServicesOnly_ = false;
    static inline bool probedUp_ = true;
    static inline double probedAt_ = 0;
    static inline bool probed_ = false;  // probedUp_ holds an answer of the current probe
    static inline bool reachable_ = true;
    static inline double downSince_ = 0;  // steady-clock seconds of the last failure
    static inline bool quitRequested_ = false;
    static inline bool paused_ = false;
    static inline std::string clipboard_;
};

}  // namespace Kestrel::Engine
