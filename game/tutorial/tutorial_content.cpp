/*
 * Turns the tutorial table's JSON into two lists, one for each enum, and gives up at the first
 * fault. Load calls ReadList for each list; that checks the type names and hands every page to
 * ReadPage, whose helpers check the members. A fault travels up as a thrown Refused, which Load
 * turns into its false result and error text. Absent members are no fault and take their defaults.
 */
#include "game/tutorial/tutorial_content.h"

#include <set>

#include "engine/json_full.h"
#include "game/board/level_profile.h"
#include "game/utils/enum_common.h"

namespace Kestrel {
namespace {
using Engine::Json;

// Every throw happens beneath Load's try block, so this never reaches Load's callers.
struct Refused {
    std::string why;
};

// `where` grows on the way down, so a message reads like: tutorials.MATCH_BASIC[0]: "key" must be
// a text.
[[noreturn]] void Refuse(const std::string& where, const std::string& why) { throw Refused{where + ": " + why}; }

// The member name itself: the pages are looked up by it, so a number or another spelling would
// never be shown.
template <class E>
void CheckMember(const std::string& name, const std::string& where) {
    // The name has to survive the trip through the enum and back unchanged. The member with value
    // 0 is refused even when it is spelled correctly.
    E value{};
    if (!Utils::EnumCommon::TryParse(name, false, value) || Utils::EnumCommon::ToString(value) != name ||
        value == static_cast<E>(0))
        Refuse(where, "\"" + name + "\" is not a tutorial type");
}

bool Flag(const Json& page, const char* key, const std::string& where) {
    if (!page.contains(key)) return false;
    if (!page[key].is_boolean()) Refuse(where, std::string("\"") + key + "\" must be true or false");
    return page[key].get<bool>();
}

std::string Text(const Json& page, const char* key, const std::string& where, std::string fallback = "") {
    if (!page.contains(key)) return fallback;
    if (!page[key].is_string()) Refuse(where, std::string("\"") + key + "\" must be a text");
    return page[key].get<std::string>();
}

std::vector<Utils::int2> Cells(const Json& page, const std::string& where) {
    std::vector<Utils::int2> cells;
    if (!page.contains("slotpoint")) return cells;
    const Json& list = page["slotpoint"];
    if (!list.is_array()) Refuse(where, "\"slotpoint\" must be a list of cells [x, y]");
    for (const Json& c : list) {
        if (!c.is_array() || c.size() != 2 || !c[0].is_number_integer() || !c[1].is_number_integer())
            Refuse(where, "\"slotpoint\" must be a list of cells [x, y]");
        // Read wide and checked before the cast to int, which could otherwise turn 4294967297 into
        // 1.
        const auto x = c[0].get<long long>(), y = c[1].get<long long>();
        // A cell outside any board is still only skipped when shown; it just has to be a number
        // the coordinates can hold.
        if (x < -1000000 || x > 1000000 || y < -1000000 || y > 1000000) Refuse(where, "a cell of \"slotpoint\" is out of range");
        cells.emplace_back(static_cast<int>(x), static_cast<int>(y));
    }
    return cells;
}

TutorialContent::Page ReadPage(const Json& page, const std::string& where) {
    if (!page.is_object()) Refuse(where, "a page must be an object");
    TutorialContent::Page p;
    p.text = Text(page, "text", where);
    p.key = Text(page, "key", where);
    p.waitforuserinter = Flag(page, "waitforuserinter", where);
    p.slotpoint = Cells(page, where);
    p.tutorialHand = Flag(page, "tutorialHand", where);
    // The field's own initial value serves as the fallback, so the default is set in one place,
    // the Page struct.
    p.bubble = Text(page, "bubble", where, p.bubble);
    if (p.bubble != "top" && p.bubble != "middle" && p.bubble != "bottom")
        Refuse(where, "\"bubble\" must be \"top\", \"middle\" or \"bottom\"");
    p.pointAt = Text(page, "pointAt", where);
    return p;
}

template <class E>
std::vector<TutorialContent::Tutorial> ReadList(const Json& doc, const char* key) {
    std::vector<TutorialContent::Tutorial> list;
    if (!doc.contains(key)) return list;
    const Json& all = doc[key];
    if (!all.is_object()) Refuse(key, "must be an object of tutorials by type");
    for (auto it = all.begin(); it != all.end(); ++it) {
        const std::string where = std::string(key) + "." + it.key();
        CheckMember<E>(it.key(), where);
        // An empty list is refused as well, so a loaded tutorial has at least one page.
        if (!it.value().is_array() || it.value().empty()) Refuse(where, "must be a list of pages");
        TutorialContent::Tutorial t;
        t.name = it.key();
        for (size_t i = 0; i < it.value().size(); ++i)
            t.pages.push_back(ReadPage(it.value()[i], where + "[" + std::to_string(i) + "]"));
        list.push_back(std::move(t));
    }
    return list;
}
}  // namespace

bool TutorialContent::Load(std::string_view text, std::string* error) {
    Json doc;
    if (!Engine::ParseJson(text, doc, error)) return false;
    try {
        if (!doc.is_object()) Refuse("tutorials", "expected an object with \"tutorials\" and \"outer\"");
        std::vector<Tutorial> inLevel = ReadList<TutorialType>(doc, "tutorials");
        std::vector<Tutorial> popup = ReadList<TutorialPageOuterType>(doc, "outer");
        // Both lists are complete before either is replaced, so a fault in "outer" leaves the old
        // in-level tutorials in place too. A text that lacks one of the two keys is accepted and
        // empties that list.
        tutorials = std::move(inLevel);
        outer = std::move(popup);
    } catch (const Refused& r) {
        if (error) *error = r.why;
        return false;
    }
    return true;
}

// The result points into `list`, so it must not be kept across a change to that list, such as the
// next successful Load. Names are compared exactly, and an unknown one gives null.
const TutorialContent::Tutorial* TutorialContent::Find(const std::vector<Tutorial>& list, std::string_view name) {
    for (const Tutorial& t : list)
        if (t.name == name) return &t;
    return nullptr;
}

}  // namespace Kestrel
