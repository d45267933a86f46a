/*
 * Holds each page name as a compile-time constant spelled like its identifier, and gathers them in
 * the array `all` for code that has to go through the whole set. Nothing here reads the page
 * files, so a new page needs its file, a constant, an entry in `all` and a higher array size.
 */
#pragma once
// The names of the pages, as the page files (content/ui/pages/NAME.json) define them. Code shows
// pages by these names only; a test checks that every one of them is defined.
#include <array>
#include <string_view>

namespace Kestrel::Pages {

// These are char arrays, so they convert to std::string, std::string_view or const char* as a call
// needs. Comparing one directly with another char array or pointer by == would compare addresses;
// make one side a string_view first. Being inline, each is a single object across all sources that
// include the header.
inline constexpr const char Loading[] = "Loading";
inline constexpr const char LoadingSimple[] = "LoadingSimple";
inline constexpr const char TitleUI[] = "TitleUI";
inline constexpr const char Terms[] = "Terms";
inline constexpr const char FailLogin[] = "FailLogin";
inline constexpr const char Update[] = "Update";
inline constexpr const char ErrorPage[] = "ErrorPage";
inline constexpr const char LevelList[] = "LevelList";
inline constexpr const char LevelSelectedPopup[] = "LevelSelectedPopup";
inline constexpr const char Tutorial_Outer[] = "Tutorial_Outer";
inline constexpr const char Reward[] = "Reward";
inline constexpr const char DailySpin[] = "DailySpin";
inline constexpr const char RewardBox[] = "RewardBox";
inline constexpr const char Gift[] = "Gift";
inline constexpr const char WeekReward[] = "WeekReward";
inline constexpr const char DailyQuest[] = "DailyQuest";
inline constexpr const char Achievements[] = "Achievements";
inline constexpr const char Shop[] = "Shop";
inline constexpr const char NotEnoughLifes[] = "NotEnoughLifes";
inline constexpr const char AlertFullLife[] = "AlertFullLife";
inline constexpr const char FbSendLives[] = "FbSendLives";
inline constexpr const char FbLoginRequest[] = "FbLoginRequest";
inline constexpr const char SignIn[] = "SignIn";
inline constexpr const char Friends[] = "Friends";
inline constexpr const char MessageBox[] = "MessageBox";
inline constexpr const char RateIt[] = "RateIt";
inline constexpr const char MoreGames[] = "MoreGames";
inline constexpr const char Clipboard[] = "Clipboard";
inline constexpr const char Tournament[] = "Tournament";
inline constexpr const char TournamentRank[] = "TournamentRank";
inline constexpr const char Champion[] = "Champion";
inline constexpr const char BeatScore[] = "BeatScore";
inline constexpr const char BeatLevel[] = "BeatLevel";
// Case counts: PageTable::MergePageFiles compares the name inside a page file with the file's stem
// exactly, so this page belongs in Quitthegame.json.
inline constexpr const char Quitthegame[] = "Quitthegame";
inline constexpr const char Field[] = "Field";
inline constexpr const char Tutorial[] = "Tutorial";
inline constexpr const char GoalMoves[] = "GoalMoves";
inline constexpr const char GoalTime[] = "GoalTime";
inline constexpr const char TargetIsReached[] = "TargetIsReached";
inline constexpr const char YouWin[] = "YouWin";
inline constexpr const char YouLose[] = "YouLose";
inline constexpr const char NoMoreMoves[] = "NoMoreMoves";
inline constexpr const char NoMatchMore[] = "NoMatchMore";
inline constexpr const char NeedMoreClear[] = "NeedMoreClear";
inline constexpr const char BoosterUse[] = "BoosterUse";
inline constexpr const char BoosterSelect[] = "BoosterSelect";
inline constexpr const char Pause[] = "Pause";
inline constexpr const char SettingsInGame[] = "SettingsInGame";
inline constexpr const char StoreBooster[] = "StoreBooster";
inline constexpr const char Settings[] = "Settings";
inline constexpr const char GameServices[] = "GameServices";

// The size is written out, so one entry too many does not compile. One too few does: the last
// element is then an empty string_view, a name ReadPage refuses for any page. A constant left out
// of this list also compiles, but whatever walks the list will not see it. The entries follow the
// order of the declarations above, which makes the two easy to compare.
inline constexpr std::array<std::string_view, 51> all = {
    Loading,
    LoadingSimple,
    TitleUI,
    Terms,
    FailLogin,
    Update,
    ErrorPage,
    LevelList,
    LevelSelectedPopup,
    Tutorial_Outer,
    Reward,
    DailySpin,
    RewardBox,
    Gift,
    WeekReward,
    DailyQuest,
    Achievements,
    Shop,
    NotEnoughLifes,
    AlertFullLife,
    FbSendLives,
    FbLoginRequest,
    SignIn,
    Friends,
    MessageBox,
    RateIt,
    MoreGames,
    Clipboard,
    Tournament,
    TournamentRank,
    Champion,
    BeatScore,
    BeatLevel,
    Quitthegame,
    Field,
    Tutorial,
    GoalMoves,
    GoalTime,
    TargetIsReached,
    YouWin,
    YouLose,
    NoMoreMoves,
    NoMatchMore,
    NeedMoreClear,
    BoosterUse,
    BoosterSelect,
    Pause,
    SettingsInGame,
    StoreBooster,
    Settings,
    GameServices,
};

}  // namespace Kestrel::Pages
