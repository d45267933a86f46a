/*
 * Holds level data as plain records with defaults, so a reader can leave a field alone when the
 * level does not mention it. A LevelProfile holds its cells, walls and colour counts through
 * shared pointers. The EnumTraits tables at the end pair enumeration members with their text names
 * and have to change together with the enumerations. LevelProfile::main is one program-wide
 * selection: the code that selects a level sets it and the code that opens one reads it.
 */
#pragma once
// The description of one level: board size, colours, goal, limit, star scores, generator odds,
// tutorial and one settings record per cell. Clones are shallow: a clone shares its cell list,
// wall lists and colour-goal counts with the profile it came from, so board construction only
// ever changes value fields of cloned cell records.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/utils/enum_common.h"
#include "game/utils/int2.h"
#include "game/utils/side.h"

namespace Kestrel {

using Utils::int2;
using Utils::Side;

// Level goals, a set of flags.
enum class FieldTarget : int32_t {
    // Each goal after None has a bit of its own, so goals combine without overlap: Biscuit | Jam
    // is 2 + 32 = 34. A new goal needs the next free power of two, 65536.
    None = 0,
    Score = 1,
    Biscuit = 2,
    Block = 4,
    Color = 8,
    SugarDrop = 16,
    Jam = 32,
    Chocolate = 64,
    Stone = 128,
    Duel = 256,
    Boss = 512,
    Bunny = 1024,
    Candle = 2048,
    Bag = 4096,
    Weed = 8192,
    Lollipop = 16384,
    Glass = 32768,
};
// The result need not be a named member; the fixed underlying type makes a combination such as 34
// a valid value.
constexpr FieldTarget operator|(FieldTarget a, FieldTarget b) {
    return static_cast<FieldTarget>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr FieldTarget operator&(FieldTarget a, FieldTarget b) {
    return static_cast<FieldTarget>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
// All bits of `flag` have to be in `set`: for 34, Biscuit gives 34 & 2 = 2 and is found, Block
// gives 34 & 4 = 0 and is not. None is ruled out separately, because 0 & 0 == 0 would otherwise
// find it in any set.
constexpr bool HasFlag(FieldTarget set, FieldTarget flag) { return (set & flag) == flag && flag != FieldTarget::None; }

// Time does more than change the unit of the limit: such an authored level is registered under key
// 0 and starts without the level-start popup.
enum class Limitation : int32_t { Moves = 0, Time = 1 };

// Normal, not the zero value, is both the profile's default and the fallback for an unreadable
// name.
enum class Difficults : int32_t { Easy = 0, Normal = 1, Hard = 2 };

enum class TutorialType : int32_t {
    NONE = 0,
    MATCH_BASIC = 1,
    MATCH_4LINE = 2,
    MATCH_LADYBIRD = 3,
    MATCH_CROSS = 4,
    MATCH_5RAINBOW = 5,
    COMBINE_BOOSTERS = 6,
    USE_ITEM_SPOON = 7,
    USE_ITEM_FINGER = 8,
    USE_ITEM_SHAKER = 9,
    USE_ITEM_HAND = 10,
    MISSION_BISCUIT = 11,
    MISSION_BLOCK = 12,
    MISSION_WEED = 13,
    MISSION_DONUT = 14,
    MISSION_JAM = 15,
    MISSION_CHOCOLATE = 16,
    MISSION_STONE = 17,
    TOURNAMENT_TIME = 18,
    MISSION_BUNNY = 19,
    MISSION_BAG = 20,
    MISSION_CANDLE = 21,
    MISSION_GLASS = 22,
    MISSION_KEYBOX = 23,
};

// A value other than NONE lets Level::OpenLevel hand it to the session and show the outer tutorial
// panel, but only with a level popup that is not stacked.
enum class TutorialPageOuterType : int32_t {
    NONE = 0,
    SUBOOSTER_BOMBS = 1,
    SUBOOSTER_LADYBIRD = 2,
    SUBOOSTER_RAINBOW = 3,
    SUBOOSTER_MOVE = 4,
};

// One board cell as the level describes it.
class SlotSettings {
public:
    // A cell cannot be made without a position, which is why the level reader settles x and y
    // before it creates the record.
    explicit SlotSettings(int2 position_) : position(position_) {}

    int2 position;
    Side gravity = Side::Bottom;
    bool generator = false;
    int2 teleport = int2::Null;
    std::string chip;
    int32_t color_id = 0;  // 0: random; k >= 1: level colour k - 1
    int32_t biscuit_level = 0;
    int32_t glass_level = 0;
    std::string jam;
    std::string block_type;
    int32_t block_level = 0;
    int32_t stone_level = 0;
    // Clones point to the same list, so to change the tags of one cell, assign a new list; editing
    // this one in place would show in its clones too.
    std::shared_ptr<std::vector<std::string>> tags = std::make_shared<std::vector<std::string>>();

    bool HasTag(std::string_view tag) const;
    // Shallow: the clone shares `tags`; value fields are copied.
    std::shared_ptr<SlotSettings> GetClone() const { return std::make_shared<SlotSettings>(*this); }
};

class LevelProfile {
public:
    static constexpr int32_t maxSize = 12;
    // Longest limit a level can be played with, in moves or seconds.
    static constexpr int32_t maxLimit = 9999;
    // The profile of the level being started or played.
    static inline std::shared_ptr<LevelProfile> main;

    using SlotList = std::vector<std::shared_ptr<SlotSettings>>;

    std::string soundtrack = "Field";
    std::string chipLock;
    // 0 in a fresh profile and -1 in a clone. The level reader fills `level` and leaves this
    // alone.
    int32_t levelID = 0;
    // Level::ReplaceStage files the profile under this number, while authored levels are filed by
    // file position instead.
    int32_t level = 0;
    // Width, height and limit have usable defaults, but the level reader warns when a level leaves
    // one of them out.
    int32_t width = 9;
    int32_t height = 9;
    int32_t colorCount = 6;
    int32_t targetColorCount = 30;
    int32_t targetSugarDropsCount = 0;
    int32_t targetBossCount = 0;
    int32_t targetBossColorCount = 0;
    int32_t targetBunnyCount = 0;
    int32_t targetStoneCount = 0;
    int32_t targetLollipopCount = 0;
    int32_t firstStarScore = 100;
    int32_t secondStarScore = 200;
    int32_t thirdStarScore = 300;
    float stonePortion = 0;
    int32_t stonePortionLevel = 0;
    float bunnyPortion = 0;
    // Also None after a goal that could not be read; the reader tells that case apart through its
    // needsUpdate flag.
    FieldTarget target = FieldTarget::None;
    TutorialType tutorial = TutorialType::NONE;
    TutorialPageOuterType tutorial_outer = TutorialPageOuterType::NONE;
    Difficults difficult = Difficults::Normal;
    Limitation limitation = Limitation::Moves;
    int32_t limit = 30;
    float ai_difficult = 0.7f;
    // Starts as six zeros. A level that gives target_color_values replaces the whole list, so its
    // length then follows the values given and may differ from six.
    std::shared_ptr<std::vector<int32_t>> countOfEachTargetCount = std::make_shared<std::vector<int32_t>>(6, 0);
    std::shared_ptr<SlotList> slots = std::make_shared<SlotList>();
    // Both wall lists have to exist before a level is read, because ReadList takes a null wall
    // pointer as the sign that the entries are cells.
    std::shared_ptr<std::vector<int2>> wall_vertical = std::make_shared<std::vector<int2>>();    // left edge of (x, y)
    std::shared_ptr<std::vector<int2>> wall_horizontal = std::make_shared<std::vector<int2>>();  // bottom edge of (x, y)

    // Shallow copy with levelID -1.
    std::shared_ptr<LevelProfile> GetClone() const;
};

}  // namespace Kestrel

namespace Kestrel::Utils {
template <>
struct EnumTraits<FieldTarget> {
    // The rows hold single goals only. A combination such as 34 equals no row, so a check against
    // this table would refuse valid goal sets.
    static constexpr std::pair<std::string_view, FieldTarget> members[] = {
        {"None", FieldTarget::None},           {"Score", FieldTarget::Score},     {"Biscuit", FieldTarget::Biscuit},
        {"Block", FieldTarget::Block},         {"Color", FieldTarget::Color},     {"SugarDrop", FieldTarget::SugarDrop},
        {"Jam", FieldTarget::Jam},             {"Chocolate", FieldTarget::Chocolate}, {"Stone", FieldTarget::Stone},
        {"Duel", FieldTarget::Duel},           {"Boss", FieldTarget::Boss},       {"Bunny", FieldTarget::Bunny},
        {"Candle", FieldTarget::Candle},       {"Bag", FieldTarget::Bag},         {"Weed", FieldTarget::Weed},
        {"Lollipop", FieldTarget::Lollipop},   {"Glass", FieldTarget::Glass},
    };
};
template <>
struct EnumTraits<Limitation> {
    static constexpr std::pair<std::string_view, Limitation> members[] = {{"Moves", Limitation::Moves},
                                                                           {"Time", Limitation::Time}};
};
template <>
struct EnumTraits<Difficults> {
    static constexpr std::pair<std::string_view, Difficults> members[] = {
        {"Easy", Difficults::Easy}, {"Normal", Difficults::Normal}, {"Hard", Difficults::Hard}};
};
template <>
struct EnumTraits<TutorialType> {
    // Each member needs a row: the level reader compares the parsed value with these rows, and a
    // member without one would read as NONE.
    static constexpr std::pair<std::string_view, TutorialType> members[] = {
        {"NONE", TutorialType::NONE},
        {"MATCH_BASIC", TutorialType::MATCH_BASIC},
        {"MATCH_4LINE", TutorialType::MATCH_4LINE},
        {"MATCH_LADYBIRD", TutorialType::MATCH_LADYBIRD},
        {"MATCH_CROSS", TutorialType::MATCH_CROSS},
        {"MATCH_5RAINBOW", TutorialType::MATCH_5RAINBOW},
        {"COMBINE_BOOSTERS", TutorialType::COMBINE_BOOSTERS},
        {"USE_ITEM_SPOON", TutorialType::USE_ITEM_SPOON},
        {"USE_ITEM_FINGER", TutorialType::USE_ITEM_FINGER},
        {"USE_ITEM_SHAKER", TutorialType::USE_ITEM_SHAKER},
        {"USE_ITEM_HAND", TutorialType::USE_ITEM_HAND},
        {"MISSION_BISCUIT", TutorialType::MISSION_BISCUIT},
        {"MISSION_BLOCK", TutorialType::MISSION_BLOCK},
        {"MISSION_WEED", TutorialType::MISSION_WEED},
        {"MISSION_DONUT", TutorialType::MISSION_DONUT},
        {"MISSION_JAM", TutorialType::MISSION_JAM},
        {"MISSION_CHOCOLATE", TutorialType::MISSION_CHOCOLATE},
        {"MISSION_STONE", TutorialType::MISSION_STONE},
        {"TOURNAMENT_TIME", TutorialType::TOURNAMENT_TIME},
        {"MISSION_BUNNY", TutorialType::MISSION_BUNNY},
        {"MISSION_BAG", TutorialType::MISSION_BAG},
        {"MISSION_CANDLE", TutorialType::MISSION_CANDLE},
        {"MISSION_GLASS", TutorialType::MISSION_GLASS},
        {"MISSION_KEYBOX", TutorialType::MISSION_KEYBOX},
    };
};
template <>
struct EnumTraits<TutorialPageOuterType> {
    static constexpr std::pair<std::string_view, TutorialPageOuterType> members[] = {
        {"NONE", TutorialPageOuterType::NONE},
        {"SUBOOSTER_BOMBS", TutorialPageOuterType::SUBOOSTER_BOMBS},
        {"SUBOOSTER_LADYBIRD", TutorialPageOuterType::SUBOOSTER_LADYBIRD},
        {"SUBOOSTER_RAINBOW", TutorialPageOuterType::SUBOOSTER_RAINBOW},
        {"SUBOOSTER_MOVE", TutorialPageOuterType::SUBOOSTER_MOVE},
    };
};
}  // namespace Kestrel::Utils
