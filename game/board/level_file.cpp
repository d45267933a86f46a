// Reading one level object of an episode file into a level profile. The format is fixed: keys
// are matched exactly, every scalar is read through its text form (so 9 and "9" are the same),
// unreadable enumeration names fall back to their defaults, and anything else unreadable makes
// the whole object unreadable.
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/json_full.h"
#include "engine/log.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/utils/utils.h"

namespace Kestrel {
namespace {
using Engine::Json;

// Carries the message of the first unreadable value up through the nested readers. JsonToInteger
// and ReadLevelProfile catch it, so their callers see a result value and no exception.
struct ReadError {
    std::string message;
};

std::string_view Trim(std::string_view s) { return Utils::EnumCommon::detail::Trim(s); }

// Lists and objects fall to the default case and become compact JSON text. Null becomes an empty
// string, which the number readers refuse and the plain text fields accept.
std::string TextForm(const Json& v) {
    switch (v.type()) {
        case Json::value_t::string: return v.get<std::string>();
        case Json::value_t::number_integer: return std::to_string(v.get<int64_t>());
        case Json::value_t::number_unsigned: return std::to_string(v.get<uint64_t>());
        case Json::value_t::number_float: {
            // Shortest form that reads back, so a whole number reads as one ("9", not "9.0").
            char buf[64];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.get<double>());
            return ec == std::errc{} ? std::string(buf, end) : std::string();
        }
        case Json::value_t::boolean: return v.get<bool>() ? "true" : "false";
        case Json::value_t::null: return "";
        default: return Engine::ToCompactJson(v);
    }
}

// Outside text in a message: a bounded excerpt, control characters escaped.
std::string Quote(std::string_view text) { return "\"" + Engine::Printable(text, 40) + "\""; }

// Where a value sits, put into words only when it cannot be read: "slot"[3] "biscuit".
struct Where {
    const char* list = nullptr;  // "slot", "wallh", "wallv", or none for a top-level key
    size_t index = 0;
    std::string_view key;

    // A cell's own place without a key gives "slot"[3], a top-level key gives just the quoted key,
    // and a default Where gives an empty string.
    std::string Text() const {
        std::string out;
        if (list) out = "\"" + std::string(list) + "\"[" + std::to_string(index) + "]";
        if (!key.empty()) out += (out.empty() ? "" : " ") + Quote(key);
        return out;
    }
    [[noreturn]] void Fail(std::string_view what) const { throw ReadError{Text() + ": " + std::string(what)}; }
};

// The whole text has to be used up: "+7" gives 7, while "7x", "7.5" and empty text fail.
// from_chars takes no leading plus, so it is removed first, and it reports a number beyond int32
// as an error instead of wrapping it.
bool ParseInt(std::string_view text, int32_t& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && p == text.data() + text.size();
}

bool ParseDecimal(std::string_view text, float& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // The first character is checked because from_chars would also accept "inf" and "nan". "-inf"
    // still gets past the minus sign, which is why the result is tested with isfinite as well. The
    // cast is needed because isdigit is undefined for negative char values.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-' || text.front() == '.'))
        return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
    return ec == std::errc{} && p == text.data() + text.size() && std::isfinite(out);
}

// Calls `use` with the value's text form; strings are not copied.
template <class F>
auto WithText(const Json& v, F use) {
    if (v.is_string()) return use(std::string_view(v.get_ref<const std::string&>()));
    // This text lives only until the return, so `use` must not hand back a view of it; the readers
    // here return numbers, enumeration values or their own copies.
    const std::string text = TextForm(v);
    return use(std::string_view(text));
}

// The readers of one value. A whole JSON number reads as its decimal text would.
int32_t Integer(const Json& v, const Where& where) {
    // Signed and unsigned values are compared in their own types, because a very large unsigned
    // number could turn negative in a signed comparison and pass. 2147483647 fits and 2147483648
    // fails; after the check the narrowing cast loses nothing.
    if (v.is_number_integer() || v.is_number_unsigned()) {
        const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                                 : v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
        if (!fits) where.Fail(TextForm(v) + " is not an integer");
        return static_cast<int32_t>(v.get<int64_t>());
    }
    // Floating numbers arrive here as text, so 9.0 becomes "9" and is accepted while 9.5 is
    // refused. Booleans and null are refused too, since "true" and empty text are no integers.
    return WithText(v, [&](std::string_view text) {
        int32_t out = 0;
        if (!ParseInt(text, out)) where.Fail(Quote(text) + " is not an integer");
        return out;
    });
}

float Decimal(const Json& v, const Where& where) {
    return WithText(v, [&](std::string_view text) {
        float out = 0;
        if (!ParseDecimal(text, out)) where.Fail(Quote(text) + " is not a decimal number");
        return out;
    });
}

// Each piece between commas has to be an integer: "3,-1,+7" gives 3, -1 and 7, while "1,,2", a
// trailing comma or empty text fails. A bare 5 reads as a list of one through its text form, but a
// JSON array keeps its brackets in that form and so fails.
std::vector<int32_t> IntegerList(const Json& v, const Where& where) {
    return WithText(v, [&](std::string_view text) {
        std::vector<int32_t> out;
        size_t start = 0;
        while (true) {
            const size_t comma = text.find(',', start);
            int32_t n = 0;
            if (!ParseInt(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start), n))
                where.Fail(Quote(text) + " is not a comma-separated list of integers");
            out.push_back(n);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        return out;
    });
}

// Pieces are kept exactly as written, with no trimming: "a, b" gives "a" and " b". Empty text
// gives one empty entry, so the result holds at least one string.
std::shared_ptr<std::vector<std::string>> TextList(const Json& v) {
    return WithText(v, [](std::string_view text) {
        auto out = std::make_shared<std::vector<std::string>>();
        size_t start = 0;
        while (true) {
            const size_t comma = text.find(',', start);
            out->emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        return out;
    });
}

// A member of a plain (not flag) enumeration; a value that names no member gives the fallback,
// so an undefined number never reaches code that indexes by it.
template <class E>
E Member(const Json& v, E fallback) {
    // A parsed value is kept only if the member table holds it. For Limitation, a parsed 5 gives
    // the fallback, because the table lists just 0 and 1.
    return WithText(v, [&](std::string_view text) {
        E out{};
        if (!Utils::EnumCommon::TryParse(text, out)) return fallback;
        for (const auto& [name, member] : Utils::EnumTraits<E>::members)
            if (member == out) return out;
        return fallback;
    });
}

void ExpectArray(const Json& v, const Where& where) {
    if (!v.is_array()) where.Fail("expected a list");
}

void ExpectObject(const Json& v, const Where& where) {
    if (!v.is_object()) where.Fail("expected an object");
}

// What the level reads but cannot use, one line each.
using Warnings = std::vector<std::string>;

// x and y of a cell or wall entry; both start at -1, and an entry that keeps -1 is skipped.
bool ReadCoordinate(const Json& entry, Where where, int2& out, Warnings& warnings) {
    // `where` is this function's own copy, so setting its key for a message does not change the
    // caller's. An x or y that is present but unreadable throws and fails the whole level, unlike
    // a missing one.
    int32_t x = -1, y = -1;
    bool hasX = false, hasY = false;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string_view k = it.key();
        if (k == "x" || k == "y") {
            where.key = k;
            (k == "x" ? x : y) = Integer(it.value(), where);
            (k == "x" ? hasX : hasY) = true;
        }
    }
    // One warning is given per entry, and x is tested first: a fourth cell holding only y gives
    // "slot"[3]: no "x"; skipped.
    if (x == -1 || y == -1) {
        const char* key = x == -1 ? "x" : "y";
        const bool given = x == -1 ? hasX : hasY;
        where.key = {};
        warnings.push_back(where.Text() + (given ? std::string(": \"") + key + "\" is -1" : std::string(": no \"") + key + "\"") +
                           "; skipped");
        return false;
    }
    out = int2(x, y);
    return true;
}

// Goes over the entry twice: ReadCoordinate settles the position, which the record needs from the
// start, and then the other keys are filled in. The result therefore does not depend on key order.
// Unknown keys are ignored.
void ReadCell(const Json& entry, Where where, LevelProfile& profile, Warnings& warnings) {
    ExpectObject(entry, where);
    int2 position;
    if (!ReadCoordinate(entry, where, position, warnings)) return;
    auto s = std::make_shared<SlotSettings>(position);
    s->chip = "";
    // The record joins the list before its other keys are read. If one of them throws,
    // ReadLevelProfile drops the whole profile, so a half-filled record does not get out.
    profile.slots->push_back(s);
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        // Views compare their lengths first: most keys are told apart without reading them.
        const std::string_view k = it.key();
        const Json& v = it.value();
        where.key = k;
        // The presence of the key is enough; its value is not read.
        if (k == "generator") s->generator = true;
        else if (k == "biscuit") s->biscuit_level = Integer(v, where);
        else if (k == "glass_level") s->glass_level = Integer(v, where);
        else if (k == "jam") s->jam = TextForm(v);
        else if (k == "block") s->block_type = TextForm(v);
        else if (k == "block_level") s->block_level = Integer(v, where);
        else if (k == "teleport") {
            // Numbers after the second are ignored: "4,7,1" gives (4, 7), while a single number
            // fails the level.
            std::vector<int32_t> xy = IntegerList(v, where);
            if (xy.size() < 2) where.Fail("needs two numbers (x, y)");
            s->teleport = int2(xy[0], xy[1]);
        } else if (k == "gravity") s->gravity = Member(v, Side::Bottom);
        else if (k == "tags") s->tags = TextList(v);
        else if (k == "chip") s->chip = TextForm(v);
        else if (k == "color_id") s->color_id = Integer(v, where);
        else if (k == "stone_level") s->stone_level = Integer(v, where);
    }
}

// Serves cells and walls alike: a null `walls` means that the entries are cells, otherwise just
// their coordinates are kept. An entry without a usable coordinate is skipped with a warning, but
// one that is not an object fails the level.
void ReadList(const Json& list, const char* key, LevelProfile& p, std::vector<int2>* walls, Warnings& warnings) {
    ExpectArray(list, Where{nullptr, 0, key});
    for (size_t i = 0; i < list.size(); ++i) {
        // The index counts skipped entries too, so a message points at the entry's place in the
        // file and not at its place in the resulting list.
        const Where where{key, i, {}};
        if (!walls) {
            ReadCell(list[i], where, p, warnings);
            continue;
        }
        ExpectObject(list[i], where);
        int2 c;
        if (ReadCoordinate(list[i], where, c, warnings)) walls->push_back(c);
    }
}

// Fills `p` in place, so an absent key keeps the profile's default and an unknown key is ignored.
// A throw leaves `p` partly filled, and the caller must then discard it.
void ReadLevel(const Json& episode, LevelProfile& p, bool& needsUpdate, Warnings& warnings) {
    if (!episode.is_object()) throw ReadError{"the level is not an object"};
    Where at;
    for (auto it = episode.begin(); it != episode.end(); ++it) {
        const std::string_view k = it.key();
        const Json& v = it.value();
        at.key = k;
        if (k == "number") p.level = Integer(v, at);
        else if (k == "width") p.width = Integer(v, at);
        else if (k == "height") p.height = Integer(v, at);
        else if (k == "color_count") p.colorCount = Integer(v, at);
        else if (k == "tutorial_outer") p.tutorial_outer = Member(v, TutorialPageOuterType::NONE);
        else if (k == "chiplock") p.chipLock = TextForm(v);
        else if (k == "tutorial") p.tutorial = Member(v, TutorialType::NONE);
        else if (k == "difficult") p.difficult = Member(v, Difficults::Normal);
        else if (k == "stones") p.stonePortion = Decimal(v, at);
        else if (k == "stoneslevel") p.stonePortionLevel = Integer(v, at);
        else if (k == "bunnyportion") p.bunnyPortion = Decimal(v, at);
        else if (k == "star1") p.firstStarScore = Integer(v, at);
        else if (k == "star2") p.secondStarScore = Integer(v, at);
        else if (k == "star3") p.thirdStarScore = Integer(v, at);
        else if (k == "limitation") p.limitation = Member(v, Limitation::Moves);
        else if (k == "limit") p.limit = Integer(v, at);
        else if (k == "target") {
            // Goals are flags: any combination is a goal set, so no member check here.
            FieldTarget t{};
            // The goal is parsed into a local and stored only on success, so a failed parse cannot
            // leave part of a goal set in the profile.
            if (WithText(v, [&](std::string_view text) { return Utils::EnumCommon::TryParse(text, t); })) {
                p.target = t;
            } else {
                p.target = FieldTarget::None;
                // Reading goes on after this, so the remaining keys are still checked and one of
                // them can still fail the level.
                needsUpdate = true;
            }
        } else if (k == "target_color_count") p.targetColorCount = Integer(v, at);
        else if (k == "target_color_values") p.countOfEachTargetCount = std::make_shared<std::vector<int32_t>>(IntegerList(v, at));
        else if (k == "target_sdrop_count") p.targetSugarDropsCount = Integer(v, at);
        else if (k == "target_stone_count") p.targetStoneCount = Integer(v, at);
        else if (k == "target_lollipop_count") p.targetLollipopCount = Integer(v, at);
        else if (k == "target_bunny_count") p.targetBunnyCount = Integer(v, at);
        else if (k == "ai_difficult") p.ai_difficult = Decimal(v, at);
        else if (k == "slot") ReadList(v, "slot", p, nullptr, warnings);
        else if (k == "wallh") ReadList(v, "wallh", p, p.wall_horizontal.get(), warnings);
        else if (k == "wallv") ReadList(v, "wallv", p, p.wall_vertical.get(), warnings);
    }
    // A level may leave these to their defaults, but hardly means to.
    for (const auto& [key, value] : {std::pair{"width", p.width}, std::pair{"height", p.height}, std::pair{"limit", p.limit}})
        if (!episode.contains(key)) warnings.push_back(std::string("no \"") + key + "\"; " + std::to_string(value) + " is used");
}
}  // namespace

// `out` is written only on success, because Integer throws before the assignment. The message is
// dropped here, so an empty Where is enough.
bool FieldAssistant::JsonToInteger(const Engine::Json& value, int32_t& out) {
    try {
        out = Integer(value, Where{});
        return true;
    } catch (const ReadError&) {
        return false;
    }
}

std::shared_ptr<LevelProfile> FieldAssistant::JsonToLevelProfile(const Engine::Json& episode, std::string* error) {
    bool needsUpdate = false;
    // ReadLevelProfile only reports the flag; the hook is called from here alone. It also runs for
    // a level that failed, provided the goal was read before the failing key.
    std::shared_ptr<LevelProfile> profile = ReadLevelProfile(episode, error, &needsUpdate);
    // A goal this version cannot read means a newer version is needed, whatever else the level holds.
    if (needsUpdate && onNeedsUpdate) onNeedsUpdate();
    return profile;
}

std::shared_ptr<LevelProfile> FieldAssistant::ReadLevelProfile(const Engine::Json& episode, std::string* error, bool* needsUpdate,
                                                               std::vector<std::string>* warningsOut) {
    auto profile = std::make_shared<LevelProfile>();
    bool unreadableGoal = false;
    std::string failure;
    Warnings warnings;
    try {
        ReadLevel(episode, *profile, unreadableGoal, warnings);
    } catch (const ReadError& e) {
        failure = e.message;
    }
    // Warnings wait until the read has ended, because each line starts with the level number and
    // "number" may come after the key that caused the warning. When the read failed they are
    // dropped and the failure message alone is reported.
    if (failure.empty())
        for (const std::string& w : warnings) {
            std::string line = "level " + std::to_string(profile->level) + ": " + w;
            if (warningsOut)
                warningsOut->push_back(std::move(line));
            else
                Engine::Log::Warning(line);
        }
    // The flag is or-ed in, so one variable can gather the result over several levels. The caller
    // has to set it to false beforehand.
    if (needsUpdate) *needsUpdate = *needsUpdate || unreadableGoal;
    // Written on success too, as an empty string, so a message from an earlier read does not stay
    // behind.
    if (error) *error = failure;
    // An empty `failure` can stand for success because each ReadError thrown here carries some
    // fixed text, even when its Where is empty.
    return failure.empty() ? profile : nullptr;
}

}  // namespace Kestrel
