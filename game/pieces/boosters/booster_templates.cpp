/*
 * Registers what is needed to create boosters by name: page behaviours that build the buttons, and
 * templates for the objects that carry the booster logic. RegisterBoosterTemplates first loads the
 * booster table and the characters' skeletons, then does the registering. The registered functions
 * run later, when a page or an object is built, and look up their rows in BoosterTable at that
 * time. Behaviours answer a bad parameter with false and a message, while loading problems are
 * logged and gathered in one error text.
 */
#include "game/pieces/boosters/booster_templates.h"

#include <vector>

#include "engine/application.h"
#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "game/pieces/boosters/bombs_fill.h"
#include "game/pieces/boosters/booster_button.h"
#include "game/pieces/boosters/booster_cut.h"
#include "game/pieces/boosters/booster_finger.h"
#include "game/pieces/boosters/booster_list.h"
#include "game/pieces/boosters/booster_shake.h"
#include "game/pieces/boosters/booster_switch.h"
#include "game/pieces/boosters/booster_table.h"
#include "game/pieces/boosters/booster_use.h"
#include "game/pieces/boosters/selected_booster_icon.h"
#include "game/pieces/boosters/su_booster_button.h"
#include "game/pieces/boosters/su_booster_kinds.h"
#include "game/pieces/boosters/su_booster_locker.h"
#include "game/pieces/skeleton_table.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_build.h"
#include "game/profile/item_counter.h"
#include "game/profile/item_mask.h"

namespace Kestrel {
namespace {
using Engine::GameObject;
using Engine::Json;
using Engine::Vector2;
using Engine::World;

using namespace UIBuild;

constexpr Engine::Color kDim{0.25f, 0.25f, 0.3f, 0.85f};
constexpr Engine::Color kBadge{0.85f, 0.2f, 0.3f, 1};

// A row without an icon gets a name made from its item: an empty icon with the item "hand" gives
// "Icon_hand".
std::string IconOf(const std::string& icon, const std::string& item) { return icon.empty() ? "Icon_" + item : icon; }

// The booster button look: "Back", "Active" (icon and count), "Inactive" (locked, "LV." label).
void BuildBoosterButton(GameObject& go, const BoosterTable::Booster& row) {
    AddImage(Stretched(go, "Back"), "UIButtonYellow", true);
    GameObject* active = Stretched(go, "Active");
    AddImage(Stretched(*active, "Icon", 14), IconOf(row.icon, row.boosterItemId), false);
    AddCountBadge(*active);
    GameObject* inactive = Stretched(go, "Inactive");
    AddImage(inactive, "UIPanel", true, kDim);
    GameObject* limit = Placed(*inactive, "LimitLevel", {0.5f, 0.5f}, {120, 40});
    Engine::Text* label = AddText(limit, "LV.", 26);

    // The row's values are copied into the component, so the button does not depend on the table
    // after it is built. The objects made above are handed over by reference, for the button to
    // switch between its open and locked looks.
    auto* button = go.AddComponent<BoosterButton>();
    button->logic_content = row.logic_content;
    button->boosterItemId = row.boosterItemId;
    button->type = row.type;
    button->value = row.value;
    button->limit_level = row.limit_level;
    button->limitationMask = row.limitationMask;
    button->active = active;
    button->inactive = inactive;
    button->txtLimitLevel = label;
}

// The start booster look: "Back", "Icon" (a lock on locked levels), "Active" (count),
// "Inactive" ("LV." label), "Selected" (a check mark) and "Unselected".
void BuildStartBoosterButton(GameObject& go, const BoosterTable::StartBooster& row) {
    AddImage(Stretched(go, "Back"), "UIButton", true);
    AddImage(Stretched(go, "Icon", 14), IconOf(row.icon, row.boosterItemId), false);
    GameObject* active = Stretched(go, "Active");
    AddCountBadge(*active);
    GameObject* inactive = Stretched(go, "Inactive");
    AddImage(inactive, "UIPanel", true, kDim);
    Engine::Text* label = AddText(Placed(*inactive, "LimitLevel", {0.5f, 0.5f}, {110, 40}), "LV.", 24);
    GameObject* selected = Placed(go, "Selected", {0, 1}, {44, 44}, {-4, 4});
    AddImage(selected, "CheckMark", false);
    GameObject* unselected = Stretched(go, "Unselected");

    // The title and description fields are not set here, because they belong to a whole row of
    // buttons. StartBoosterList fills them in after this call, and a button built on its own gets
    // none from its behaviour.
    auto* button = go.AddComponent<SUBoosterButton>();
    button->boosterItemId = row.boosterItemId;
    button->limit_level = row.limit_level;
    button->active = active;
    button->inactive = inactive;
    button->txtLimitLevel = label;
    button->selected = selected;
    button->unselected = unselected;
    // The test is for presence, not value, so an unlockFrom of 0 also adds a locker. This lock
    // level is separate from limit_level, which goes to the button itself.
    if (row.unlockFrom) {
        auto* locker = go.AddComponent<SUBoosterLocker>();
        locker->unlockFrom = *row.unlockFrom;
        locker->lockedIcon = "UIPanel";
    }
}

// ---- behaviour parameters ----------------------------------------------------------------------------
bool Fail(std::string* error, std::string message) {
    // Returns false so that callers can report and leave in one statement. The error pointer may
    // be null, and the message is then dropped.
    if (error) *error = std::move(message);
    return false;
}

// A missing list is no error and leaves out empty, which PickRows takes as a request for the whole
// table.
bool ReadItems(const Json& params, std::vector<std::string>& out, std::string* error) {
    if (!params.contains("items")) return true;
    const Json& items = params["items"];
    if (!items.is_array()) return Fail(error, "\"items\" must be a list of item ids");
    for (const Json& i : items) {
        if (!i.is_string()) return Fail(error, "\"items\" must be a list of item ids");
        out.push_back(i.get<std::string>());
    }
    return true;
}

// Leaves out unchanged when the key is missing, so the caller's initial value serves as the
// default.
bool ReadSize(const Json& params, const char* key, float& out, std::string* error) {
    if (!params.contains(key)) return true;
    if (!params[key].is_number() || params[key].get<double>() < 0)
        return Fail(error, std::string("\"") + key + "\" must be a number, 0 or more");
    out = params[key].get<float>();
    return true;
}

// Unlike the list and size readers, this one treats a missing key as an error, since a single
// button cannot be built without its item.
bool ReadItem(const Json& params, std::string& out, std::string* error) {
    if (!params.contains("item") || !params["item"].is_string()) return Fail(error, "needs a text \"item\"");
    out = params["item"].get<std::string>();
    return true;
}

// Lays `count` boxes of `size` out in a centred row.
Vector2 RowPosition(size_t index, size_t count, float size, float spacing) {
    // Three boxes of 120 with a spacing of 20 are 400 wide, so their centres fall at -140, 0 and
    // 140. The gap count is guarded because count is unsigned, and 0 - 1 would wrap to a huge
    // number.
    const float width = static_cast<float>(count) * size + static_cast<float>(count > 0 ? count - 1 : 0) * spacing;
    return {-width / 2 + size / 2 + static_cast<float>(index) * (size + spacing), 0};
}

template <class Row>
bool PickRows(const std::vector<Row>& table, const std::vector<std::string>& items, std::vector<const Row*>& rows,
              std::string* error) {
    // With no items asked for, the whole table is taken in its own order. Otherwise the rows
    // follow the order of the items, and an id given twice yields two buttons.
    if (items.empty()) {
        for (const Row& r : table) rows.push_back(&r);
        return true;
    }
    for (const std::string& id : items) {
        const Row* found = nullptr;
        // The loop runs on after a match, which changes nothing because BoosterTable::Load refuses
        // a second row with the same id.
        for (const Row& r : table)
            if (r.boosterItemId == id) found = &r;
        if (!found) return Fail(error, "no booster \"" + id + "\" in config/boosters.json");
        // These pointers lead into the shared table, so they are for use during the build and must
        // not be kept past another Load.
        rows.push_back(found);
    }
    return true;
}

// Each function registered here reads and checks its parameters before it adds anything to the
// object, so a refused description adds no children or components.
void RegisterBehaviours() {
    PageTable::RegisterBehaviour("BoosterButton", [](GameObject& go, const Json& params, std::string* error) {
        std::string item;
        if (!ReadItem(params, item, error)) return false;
        // Looked up when the page is built, not when the behaviour is registered, so the table
        // must be loaded by then.
        const BoosterTable::Booster* row = BoosterTable::Find(item);
        if (!row) return Fail(error, "no booster \"" + item + "\" in config/boosters.json");
        BuildBoosterButton(go, *row);
        return true;
    });
    PageTable::RegisterBehaviour("BoosterList", [](GameObject& go, const Json& params, std::string* error) {
        std::vector<std::string> items;
        float size = 120, spacing = 20;
        std::vector<const BoosterTable::Booster*> rows;
        // The checks stop at the first failure, so the error text names the first problem found.
        // Sizes left out of the parameters keep the defaults above.
        if (!ReadItems(params, items, error) || !ReadSize(params, "size", size, error) ||
            !ReadSize(params, "spacing", spacing, error) || !PickRows(BoosterTable::boosters, items, rows, error))
            return false;
        for (size_t i = 0; i < rows.size(); ++i) {
            GameObject* button = Placed(go, "Booster_" + rows[i]->boosterItemId, {0.5f, 0.5f}, {size, size},
                                        RowPosition(i, rows.size(), size, spacing));
            BuildBoosterButton(*button, *rows[i]);
        }
        // Added after the buttons, because BoosterList's Awake collects them from the object's
        // children and would miss any that were made later.
        go.AddComponent<BoosterList>();
        return true;
    });
    PageTable::RegisterBehaviour("SUBoosterButton", [](GameObject& go, const Json& params, std::string* error) {
        std::string item;
        if (!ReadItem(params, item, error)) return false;
        const BoosterTable::StartBooster* row = BoosterTable::FindStart(item);
        if (!row) return Fail(error, "no start booster \"" + item + "\" in config/boosters.json");
        BuildStartBoosterButton(go, *row);
        return true;
    });
    PageTable::RegisterBehaviour("StartBoosterList", [](GameObject& go, const Json& params, std::string* error) {
        std::vector<std::string> items;
        float size = 110, spacing = 16;
        std::vector<const BoosterTable::StartBooster*> rows;
        if (!ReadItems(params, items, error) || !ReadSize(params, "size", size, error) ||
            !ReadSize(params, "spacing", spacing, error) || !PickRows(BoosterTable::startBoosters, items, rows, error))
            return false;
        // One title and one description serve the whole row. The title starts hidden, and both are
        // handed to every button below.
        GameObject* title = Placed(go, "BoosterTitle", {0.5f, 1}, {480, 40}, {0, 0});
        AddLocalizedText(title, "boosters_ready", 28);
        title->SetActive(false);
        Engine::Text* desc = AddText(Placed(go, "BoosterDesc", {0.5f, 0}, {560, 36}), "", 22);
        for (size_t i = 0; i < rows.size(); ++i) {
            GameObject* button = Placed(go, "StartBooster_" + rows[i]->boosterItemId, {0.5f, 0.5f}, {size, size},
                                        RowPosition(i, rows.size(), size, spacing));
            BuildStartBoosterButton(*button, *rows[i]);
            // Finds the component that BuildStartBoosterButton has just added, to give it the two
            // labels shared by the row.
            auto* sub = button->GetComponent<SUBoosterButton>();
            sub->boosterTitle = title;
            sub->boosterDesc = desc;
        }
        return true;
    });
    PageTable::RegisterBehaviour("BombsFill", [](GameObject& go, const Json& params, std::string* error) {
        std::string animation = "wing_jump";
        if (!BehaviourParams(go, params, error).Text("animationName", animation)) return false;
        AddImage(Stretched(go, "Back"), "UIBarFrame", false);
        Engine::Image* fill = AddImage(Stretched(go, "Fill", 4), "UIBarFill", false, kBadge);
        // With a vertical fill the image shows a share of its height set by fillAmount, so the bar
        // starts empty. BombsFill receives this image, the wing's skeleton and the animation name.
        fill->type = Engine::Image::Type::Filled;
        fill->fillMethod = Engine::Image::FillMethod::Vertical;
        fill->preserveAspect = false;
        fill->fillAmount = 0;
        GameObject* wing = Stretched(go, "Wing");
        auto* skeleton = wing->AddComponent<Engine::SkeletonAnimation>();
        skeleton->skeletonName = "Icon_bombs";
        auto* meter = go.AddComponent<BombsFill>();
        meter->imgFill = fill;
        meter->anim = skeleton;
        meter->animationName = animation;
        return true;
    });
    PageTable::RegisterBehaviour("BoosterUse", [](GameObject& go, const Json&, std::string*) {
        go.AddComponent<BoosterUse>();
        return true;
    });
    PageTable::RegisterBehaviour("BoosterPageClose", [](GameObject& go, const Json& params, std::string* error) {
        bool previous = false;
        if (!BehaviourParams(go, params, error).Bool("previous", previous)) return false;
        go.AddComponent<BoosterPageClose>()->previous = previous;
        return true;
    });
    PageTable::RegisterBehaviour("SelectedBoosterIcon", [](GameObject& go, const Json& params, std::string* error) {
        const BehaviourParams p(go, params, error);
        std::vector<std::string> icons, names;
        if (!p.Texts("icons", icons) || !p.Texts("names", names)) return false;
        // The two lists are matched by position, so a length that differs would leave an icon or a
        // name without its partner.
        if (icons.size() != names.size()) return p.Fail("\"icons\" and \"names\" must be as long as each other");
        auto* icon = go.AddComponent<SelectedBoosterIcon>();
        icon->icons = std::move(icons);
        icon->names = std::move(names);
        return true;
    });
}

// ---- templates -------------------------------------------------------------------------------------
// A booster logic object with its character: a skeleton drawn over the board.
template <class Logic>
void RegisterLogic(Engine::ContentAssistant& content, const char* name, const char* character, const char* skeleton,
                   Engine::Ref<Engine::SkeletonAnimation> Logic::*field) {
    // The function copies the pointers, not the texts, so name, character and skeleton must live
    // as long as the registration. String literals, as passed below, do.
    content.Register(name, [name, character, skeleton, field](World& world) {
        GameObject* go = world.CreateGameObject(name);
        // Kept inactive while it is put together, so that nothing started by activation finds the
        // logic without its skeleton. It is switched on once the field is set.
        go->SetActive(false);
        GameObject* art = world.CreateGameObject(character, go->transform);
        auto* anim = art->AddComponent<Engine::SkeletonAnimation>();
        anim->skeletonName = skeleton;
        auto* renderer = art->AddComponent<Engine::MeshRenderer>();
        renderer->sortingLayerName = "Effects";
        renderer->sortingOrder = 20;
        Logic* logic = go->AddComponent<Logic>();
        // The member pointer tells this shared code which field of the logic class holds its
        // character, for example spoon in BoosterCut or hand in BoosterSwitch.
        logic->*field = anim;
        go->SetActive(true);
        return go;
    });
}

// For start boosters, which get no character here. With no field to fill in after the component is
// added, the object is not held inactive as in RegisterLogic.
template <class Kind>
void RegisterStartBooster(Engine::ContentAssistant& content, const char* name) {
    content.Register(name, [name](World& world) {
        GameObject* go = world.CreateGameObject(name);
        go->AddComponent<Kind>();
        return go;
    });
}

void LoadTable(float slotOffset, std::string& errors) {
    // Logs the message and also appends it as a line to the caller's text, so earlier errors are
    // kept. It returns nothing, which lets the checks below report and leave with one return
    // statement.
    auto fail = [&errors](const std::string& message) {
        Engine::Log::Error(message);
        errors += message + "\n";
    };
    std::string text;
    if (!Engine::Application::ReadResource("config/boosters.json", text))
        return fail("config/boosters.json is missing");
    std::string error;
    if (!BoosterTable::Load(text, &error)) return fail("config/boosters.json unreadable: " + error);
    Json doc;
    // Parsed a second time because Load keeps only the two booster lists and the skeletons are
    // needed too. The result is not tested, as the same text has just passed Load, which also made
    // sure that it is an object.
    Engine::ParseJson(text, doc);
    // The booster lists are already in place here, so a fault in the skeletons is reported without
    // undoing them.
    if (!doc.contains("skeletons")) return fail("config/boosters.json: needs the characters' \"skeletons\"");
    // The characters are drawn a little larger than a cell.
    if (RegisterSkeletonTable(Engine::ToCompactJson(doc["skeletons"]), 1.4f * slotOffset, &error).empty())
        fail("config/boosters.json skeletons unreadable: " + error);
}
}  // namespace

// A failed load does not stop the registering. The templates and behaviours are still there, and a
// button whose row is missing from the table is then refused when its page is built.
void RegisterBoosterTemplates(Engine::ContentAssistant& content, float slotOffset, std::string& errors) {
    LoadTable(slotOffset, errors);
    // Each call ties a template name to a logic class, the name of its character object, the
    // skeleton to draw and the field that receives it.
    RegisterLogic<BoosterCut>(content, "BoosterCut", "Spoon", "Icon_spoon", &BoosterCut::spoon);
    RegisterLogic<BoosterFinger>(content, "BoosterFinger", "Finger", "Icon_finger", &BoosterFinger::finger);
    RegisterLogic<BoosterShake>(content, "BoosterShake", "Shaker", "Icon_shaker", &BoosterShake::shaker);
    RegisterLogic<BoosterSwitch>(content, "BoosterSwitch", "Hand", "Icon_hand", &BoosterSwitch::hand);
    RegisterStartBooster<SUBoosterBombs>(content, "SUBoosterBombs");
    RegisterStartBooster<SUBoosterRainbow>(content, "SUBoosterRainbow");
    RegisterStartBooster<SUBoosterLadybird>(content, "SUBoosterLadybird");
    RegisterStartBooster<SUBoosterMove>(content, "SUBoosterMove");
    RegisterStartBooster<SUBoosterTime>(content, "SUBoosterTime");
    RegisterBehaviours();
}

}  // namespace Kestrel
