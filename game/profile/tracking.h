#pragma once
// The analytics event log as every part of the game reaches it. Play, the rewards and the
// profile sit below the services, which install the tracking controller as the receiver; until
// then events go nowhere.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Kestrel {

class Tracking {
public:
    using Receiver = std::function<void(const std::string& name, const std::vector<std::string>& options)>;
    // The screen the player is on, as events name it: the current page in lower case.
    using ScreenName = std::function<std::string()>;

    static void Install(Receiver receiver, ScreenName screen) {
        receiver_ = std::move(receiver);
        screen_ = std::move(screen);
    }

    // `name` with its options as given ("c_agreement" with "accept").
    static void LogEvent(const std::string& name, const std::vector<std::string>& options = {});
    // With the screen and the current level in front of the options: most of the player's
    // actions are told apart by where they happened.
    static void LogOnScreen(const std::string& name, std::vector<std::string> options);
    // With the current level in front of the options.
    static void LogAtLevel(const std::string& name, std::vector<std::string> options);

    // Tells the social network the event log's data-use setting: limited data use ("LDU").
    static void SetLDU();

    static std::string ScreenText() { return screen_ ? screen_() : std::string(); }
    // The player's current level as events name it ("level0012"); "" without a profile.
    static std::string LevelText();

private:
    static inline Receiver receiver_;
    static inline ScreenName screen_;
};

}  // namespace Kestrel
