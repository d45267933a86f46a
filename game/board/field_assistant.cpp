/*
 * Builds the selected level's board in the scene, runs the level start, makes pieces during play
 * and passes hits on to blockers and biscuits. The start routine shows the loading page, resets
 * the session, waits for CreateField, starts the session and then opens the goals page followed by
 * the play page. CreateField turns the profile into a Field and that into cells under one root,
 * then adds walls and boosters over several frames. The cells are shared through Slot::all and
 * Slot::folder; the piece factories and hit methods look cells up by position and do nothing where
 * there is none.
 */
#include "game/board/field_assistant.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/world.h"
#include "game/board/field.h"
#include "game/board/jam.h"
#include "game/board/level.h"
#include "game/board/level_profile.h"
#include "game/utils/pair.h"
#include "game/board/slot.h"
#include "game/board/slot_generator.h"
#include "game/board/slot_gravity.h"
#include "game/board/slot_teleport.h"
#include "game/utils/utils.h"
#include "game/pieces/boosters/su_booster_button.h"
#include "game/pieces/chip.h"
#include "game/pieces/piece_kinds.h"
#include "game/profile/adverts.h"
#include "game/profile/project_parameters.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/page_names.h"

namespace Kestrel {
using Engine::GameObject;
using Engine::Vector3;

namespace {
// Sizes and distances used when placing things on the board; these defaults hold while there is no
// ProjectParameters. Unlike its neighbours, wall is not a scale but a distance from the cell's
// centre, measured in cell steps.
struct Scales {
    float slot_offset = 0.7f, chip = 0.89f, stone = 0.82f, bunny = 0.82f, biscuit = 0.82f, jam = 0.6f;
    float block = 1, chocolate = 1, bag = 1, candle = 1, keybox = 1, wall = 0.5f;
};

Scales CurrentScales() {
    Scales s;
    if (const ProjectParameters* p = ProjectParameters::main) {
        s.slot_offset = p->slot_offset;
        s.chip = p->chip_scale;
        s.stone = p->stone_scale;
        s.bunny = p->bunny_scale;
        s.biscuit = p->biscuit_scale;
        s.jam = p->jam_scale;
        s.block = p->block_scale;
        s.chocolate = p->chocolate_scale;
        s.bag = p->bag_scale;
        s.candle = p->candle_scale;
        s.keybox = p->keybox_scale;
        s.wall = p->wall_offset;
    }
    return s;
}

std::string Coord(int2 c) { return std::to_string(c.x) + "x" + std::to_string(c.y); }

// The id is clamped to 0..5, so -1 gives the first name and 9 the last instead of reading outside
// the table.
std::string ColourName(int id) { return std::string(Chip::chipTypes[static_cast<size_t>(std::clamp(id, 0, 5))]); }

// A decoration or layer instance placed at the centre of `cell`.
GameObject* AddAtCentre(std::string_view templateName, Slot* cell, std::string objectName, float angle = 0,
                        float scale = 1) {
    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    GameObject* go = content ? content->GetItem(templateName) : nullptr;
    if (!go) return nullptr;
    // The parent comes first so that the position, angle and scale set next are relative to the
    // cell.
    go->transform->SetParent(cell->transform, false);
    go->transform->localPosition = Vector3::zero();
    go->transform->localEulerAngles = {0, 0, angle};
    go->transform->localScale = Vector3::one() * scale;
    go->name = std::move(objectName);
    return go;
}

// What a cell of the level names but the game does not have, one line naming the key.
void WarnSkipped(int2 cell, const char* key, const std::string& what, const char* instead) {
    const LevelProfile* level = LevelProfile::main.get();
    Engine::Log::Warning("level " + std::to_string(level ? level->level : 0) + ": cell " + cell.ToString() + " \"" + key +
                         "\": no " + what + "; " + instead);
}

std::string Named(const std::string& name) { return "\"" + Engine::Printable(name, 40) + "\""; }

// The template of a chip-info entry, or "" when the name has no entry.
std::string TemplateOf(std::string_view pieceName, int colour, std::string* contentName = nullptr) {
    // Only kinds marked as coloured get the colour name added; the others use one template for
    // every colour. contentName receives the name without the colour, so callers can choose a
    // scale by kind.
    const SessionAssistant* session = SessionAssistant::main;
    const SessionAssistant::ChipInfo* info = session ? session->FindChipInfo(pieceName) : nullptr;
    if (!info) return "";
    if (contentName) *contentName = info->contentName;
    return info->color ? info->contentName + ColourName(colour) : info->contentName;
}

void SetUpStone(Chip* chip, int level) {
    // Does nothing for a null chip, so a factory can pass on the result of a failed MakePiece
    // unchecked. The level is set ahead of initialize, and a level of 1 or less skips the setter.
    const PieceKind* kind = PieceKinds::Find("Stone");
    if (!chip || !kind) return;
    if (level > 1 && kind->setLevel) kind->setLevel(*chip, level);
    if (kind->initialize) kind->initialize(*chip);
}
}  // namespace

void FieldAssistant::Awake() {
    main = this;
    episodeServer = EpisodeServer::FromContent();
    Level::RegisterAuthoredLevels();
}

void FieldAssistant::OnDestroy() {
    // Cleared only while it still points here, so that destroying an old assistant does not drop a
    // newer one that has taken its place.
    if (main == this) main = nullptr;
}

// ---- building -------------------------------------------------------------------------------------
bool FieldAssistant::CanBuild(const LevelProfile& profile, std::string* reason) {
    auto fail = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    // The checks run in order and only the first failure is reported. The caller may pass no
    // reason and use the result alone.
    const std::string range = " is outside 1.." + std::to_string(LevelProfile::maxSize);
    if (profile.width < 1 || profile.width > LevelProfile::maxSize)
        return fail("width " + std::to_string(profile.width) + range);
    if (profile.height < 1 || profile.height > LevelProfile::maxSize)
        return fail("height " + std::to_string(profile.height) + range);
    // Six is the size of the colour tables used by Field and of the range ColourName clamps to.
    if (profile.colorCount < 1 || profile.colorCount > 6)
        return fail("colour count " + std::to_string(profile.colorCount) + " is outside 1..6");
    if (profile.limit < 1 || profile.limit > LevelProfile::maxLimit)
        return fail("limit " + std::to_string(profile.limit) + " is outside 1.." + std::to_string(LevelProfile::maxLimit));
    if (profile.slots->empty()) return fail("the level has no cells (\"slot\")");
    // Both corners are part of the allowed area, so a board 9 wide takes x from 0 to 8. Null
    // entries are passed over here just as Field passes over them.
    for (const auto& s : *profile.slots)
        if (s && !s->position.IsItHit(0, 0, profile.width - 1, profile.height - 1))
            return fail("cell " + s->position.ToString() + " lies outside the " + std::to_string(profile.width) + " x " +
                        std::to_string(profile.height) + " board");
    // CreateField ignores the returned bool and goes by the text, where empty means the board can
    // be built, so success must wipe whatever was there.
    if (reason) reason->clear();
    return true;
}

Engine::Routine FieldAssistant::CreateField() {
    std::shared_ptr<LevelProfile> profile = LevelProfile::main;
    std::string reason = profile ? "" : "no level is selected";
    if (profile) CanBuild(*profile, &reason);
    if (!reason.empty()) {
        lastBuildError = reason;
        Engine::Log::Error("level " + std::to_string(profile ? profile->level : 0) + ": board not built: " + reason);
        co_return;
    }
    // StartLevelRoutine reads this string after waiting for the build, so an error from an earlier
    // attempt must not remain.
    lastBuildError.clear();
    const int goals = static_cast<int>(profile->target);

    // Step 0: settings with their starting colours, an empty root.
    RemoveField();
    // Constructing the Field also draws the starting colours, so BuildCell finds a final board
    // colour in each coloured cell's settings.
    field = std::make_shared<Field>(*profile);
    GameObject* root = gameObject->world->CreateGameObject("Slots");
    Slot::folder = root;
    // Positions of the previous board must go, or lookups by coordinate and the wall pass would
    // meet entries that do not belong to this level.
    Slot::all.Clear();
    const float offset = CurrentScales().slot_offset;
    // Distance between the centres of the first and last cells, half of which BuildCell subtracts
    // to centre the board. Nine columns at an offset of 0.7 span 5.6, so their centres run from
    // -2.8 to 2.8.
    const Vector3 extent = Vector3(static_cast<float>(field->width - 1), static_cast<float>(field->height - 1), 0) * offset;
    // Other code runs during each of these waits and may see a board that is only partly built.
    co_await Engine::NextFrame{};

    // Step 1: cells with everything on them, then their links.
    std::shared_ptr<Field> building = field;
    // The local shared pointer keeps the table being walked alive even if the field member is
    // replaced.
    for (auto& [position, s] : building->slots) BuildCell(*s, extent, goals);
    // Linking waits until the loop is done, because a cell's neighbours may not exist yet while
    // the cell itself is being built.
    Slot::Initialize();
    co_await Engine::NextFrame{};

    // Step 2: walls and markers.
    BuildWalls();
    co_await Engine::NextFrame{};

    // Step 3: which cells generators feed.
    SlotGravity::InitReshading();
    co_await Engine::NextFrame{};

    // Step 4: the equipped start boosters.
    SUBoosterButton::Generate(Slot::folder.get());
}

void FieldAssistant::BuildCell(const SlotSettings& s, Vector3 extent, int goalBits) {
    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    if (!content || !Slot::folder) return;
    const auto goals = static_cast<FieldTarget>(goalBits);
    const Scales scales = CurrentScales();
    const int2 c = s.position;
    const Vector3 p = Vector3(static_cast<float>(c.x), static_cast<float>(c.y), 0) * scales.slot_offset - extent / 2;

    // The two cell templates alternate like a chessboard: (0,0) takes SlotEmpty0, while (1,0) and
    // (0,1) take SlotEmpty1.
    Slot* slot = content->GetItem<Slot>("SlotEmpty" + std::to_string((c.x + c.y) % 2), p);
    if (!slot) {
        Engine::Log::Error("cell template \"SlotEmpty" + std::to_string((c.x + c.y) % 2) + "\" is missing");
        return;
    }
    slot->gameObject->name = "Slot_" + Coord(c);
    slot->transform->SetParent(Slot::folder->transform);
    slot->coord = c;
    Slot::all.Set(c, slot);

    if (s.generator) slot->gameObject->AddComponent<SlotGenerator>();
    // One angle serves both the teleport and the sugar drop markers, so both turn with the cell's
    // gravity.
    const float markerAngle = Utils::Utils::SideToAngle(s.gravity) + 90;
    // The teleport part stays only where the level names a target. Elsewhere the slot's reference
    // is cleared before the part is destroyed, so the slot is not left pointing at it.
    if (SlotTeleport* teleport = slot->GetComponent<SlotTeleport>()) {
        if (s.teleport != int2::Null) {
            teleport->target_postion = s.teleport;
            AddAtCentre("Warp", slot, "Teleport", markerAngle);
        } else {
            slot->slotTeleport = nullptr;
            gameObject->world->DestroyImmediate(teleport);
        }
    }
    if (slot->slotGravity) {
        // The direction goes in ahead of Wake, so that Wake runs with the level's value rather
        // than the template's.
        slot->slotGravity->gravityDirection = s.gravity;
        slot->slotGravity->Wake();
    }

    // Data belonging to a goal counts only when the level has that goal: a SugarDrop tag is
    // ignored in a level with other goals. Biscuits, glass and jam below follow the same rule.
    if (HasFlag(goals, FieldTarget::SugarDrop) && s.HasTag("SugarDrop")) {
        slot->sugarDropSlot = true;
        AddAtCentre("SugarDrop", slot, "SugarDrop", markerAngle);
    }

    if (!s.block_type.empty()) {
        const float scale = s.block_type == "Chocolate" ? scales.chocolate
                            : s.block_type == "Bag"     ? scales.bag
                            : s.block_type == "Candle"  ? scales.candle
                            : s.block_type == "KeyBox"  ? scales.keybox
                                                        : scales.block;
        if (!content->Has(s.block_type)) WarnSkipped(c, "block", "blocker " + Named(s.block_type), "the cell has none");
        if (GameObject* go = AddAtCentre(s.block_type, slot, s.block_type + "_" + Coord(c), 0, scale)) {
            if (IBlock* block = go->GetComponent<IBlock>()) {
                // Slot and block are tied to each other and the level is filled in before
                // Initialize, so all of them are in place when it runs.
                slot->block = block;
                block->slot = slot;
                block->level = s.block_level;
                block->Initialize();
            } else {
                // A template can exist under this name and still carry no IBlock. Its instance is
                // then removed again, so that no picture of a blocker stays on a cell that has
                // none.
                WarnSkipped(c, "block", "blocker " + Named(s.block_type), "the cell has none");
                gameObject->world->DestroyImmediate(go);
            }
        }
    }

    if (HasFlag(goals, FieldTarget::Biscuit) && s.biscuit_level > 0)
        if (GameObject* go = AddAtCentre("Biscuit", slot, "Biscuit_" + Coord(c), 0, scales.biscuit))
            if (IBiscuit* jelly = go->GetComponent<IBiscuit>()) {
                jelly->level = s.biscuit_level;
                slot->biscuit = jelly;
            }
    // Glass sits in the slot's biscuit field, so hits reach it through BiscuitCrush as they do a
    // biscuit.
    if (HasFlag(goals, FieldTarget::Glass) && s.glass_level > 0)
        if (GameObject* go = AddAtCentre("Glass", slot, "Glass_" + Coord(c), 0, scales.jam))
            if (IBiscuit* glass = go->GetComponent<IBiscuit>()) {
                glass->level = s.glass_level;
                slot->biscuit = glass;
                glass->slot = slot;
                glass->Initialize();
            }
    if (HasFlag(goals, FieldTarget::Jam) || HasFlag(goals, FieldTarget::Duel)) {
        // An empty name is ordinary and gives no warning, and JamIt is called for it all the same.
        if (!s.jam.empty() && !content->Has(s.jam)) WarnSkipped(c, "jam", "jam " + Named(s.jam), "the cell has none");
        Jam::JamIt(slot, s.jam);
    }

    // The blocker decides whether a piece may share its cell, which is why blockers are built
    // before pieces.
    if (!s.chip.empty() && (!slot->block || slot->block->CanItContainChip())) {
        std::string contentName;
        const std::string name = TemplateOf(s.chip, s.color_id, &contentName);
        Chip* chip = name.empty() ? nullptr : content->GetItem<Chip>(name);
        if (name.empty()) WarnSkipped(c, "chip", "piece kind " + Named(s.chip), "the cell starts empty");
        if (chip) {
            float scale = scales.chip;
            // The comparison uses contentName because name may end in a colour. Bombs are drawn a
            // tenth larger than simple pieces: a chip scale of 0.89 becomes 0.979.
            if (contentName == "UltraColorBomb" || contentName == "HLineBomb" || contentName == "VLineBomb" ||
                contentName == "SimpleBomb")
                scale = 1.1f * scales.chip;
            else if (contentName == "Stone")
                scale = scales.stone;
            else if (contentName == "Ladybird")
                scale = 1;
            else if (contentName == "BunnyChip")
                scale = scales.bunny;
            chip->transform->SetParent(slot->transform, false);
            chip->transform->localPosition = Vector3::zero();
            chip->transform->localScale = Vector3::one() * scale;
            chip->gameObject->name = name;
            slot->SetChip(chip);
            // Runs after SetChip, the same order as in GetNewStone, so the stone is already in its
            // cell when its level is set.
            if (contentName == "Stone") SetUpStone(chip, s.stone_level);
        }
    }
}

void FieldAssistant::BuildWalls() {
    // An entry here closes the left edge of its cell. The neighbour is fetched before SetWall,
    // because a walled side no longer yields one, and it needs the matching wall on its right. At
    // the board's edge there is no neighbour and only one side is set.
    for (int2 w : field->wall_vertical)
        if (Slot* cell = Slot::GetSlot(w)) {
            Slot* left = (*cell)[Side::Left];
            cell->SetWall(Side::Left);
            if (left) left->SetWall(Side::Right);
        }
    // Entries here close the bottom edge instead, with the cell below getting the matching wall on
    // its top.
    for (int2 w : field->wall_horizontal)
        if (Slot* cell = Slot::GetSlot(w)) {
            Slot* below = (*cell)[Side::Bottom];
            cell->SetWall(Side::Bottom);
            if (below) below->SetWall(Side::Top);
        }

    // One wall piece per open edge (wall, hole or board edge), drawn once per pair of positions.
    const Scales scales = CurrentScales();
    std::unordered_set<Utils::PairOf<int2>> drawn;
    for (auto& [position, ref] : Slot::all) {
        Slot* cell = ref.get();
        if (!cell) continue;
        for (Side side : Utils::Utils::straightSides) {
            // The neighbour test comes first, so a side that is still linked stops there and its
            // pair is never recorded as drawn.
            if ((*cell)[side] || !drawn.insert({position, position + side}).second) continue;
            // The wall art is a horizontal bar: the pieces beside the cell stand upright.
            const bool upright = side == Side::Left || side == Side::Right;
            GameObject* wall = AddAtCentre("Wall", cell, "Wall_" + Utils::EnumCommon::ToString(side), upright ? 90.f : 0.f);
            if (!wall) continue;
            const int2 o = Utils::Utils::SideOffset(side);
            // With the defaults the piece stands 0.5 * 0.7 = 0.35 from the cell's centre, halfway
            // to the next cell.
            wall->transform->localPosition = Vector3(static_cast<float>(o.x), static_cast<float>(o.y), 0) * (scales.wall * scales.slot_offset);
            wall->transform->localScale = {1, 0.98f, 1};
        }
    }

    // BuildCell marks a teleport's entrance, but its target might not have been built by then, so
    // the exits are marked here. The marker faces against the target's gravity; a target without
    // gravity is treated as falling to the bottom.
    for (auto& [position, ref] : Slot::all) {
        Slot* cell = ref.get();
        SlotTeleport* teleport = cell ? cell->slotTeleport.get() : nullptr;
        Slot* target = teleport ? teleport->target.get() : nullptr;
        if (!target) continue;
        const Side exit = target->slotGravity ? target->slotGravity->gravityDirection : Side::Bottom;
        AddAtCentre("Warp", target, "TTarget", Utils::Utils::SideToAngle(Utils::Utils::MirrorSide(exit)) + 90);
    }
}

// ---- level start ----------------------------------------------------------------------------------
Engine::RoutineHandle FieldAssistant::StartLevel() { return StartCoroutine(StartLevelRoutine()); }

Engine::Routine FieldAssistant::StartLevelRoutine() {
    auto settled = [] { return CPanel::uiAnimation == 0; };
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::Loading);
    // No panel may still be moving when the old board is taken away, so the switch happens behind
    // a settled loading page.
    co_await Utils::Utils::WaitFor(settled, 0);

    // The shared pointer keeps this profile alive over the waits below, even if another level
    // becomes the main one meanwhile.
    const std::shared_ptr<LevelProfile> profile = LevelProfile::main;
    if (IAdverts* adverts = Adverts::current()) adverts->ShowInterstitial(AdPlacement::Level_Start, false);
    SessionAssistant* session = SessionAssistant::main;
    // The session stays off while the board goes up over several frames and comes back on just
    // before StartSession.
    if (session) session->SetEnabled(false);
    SessionAssistant::Reset();
    co_await CreateField();
    // The build is a routine that returns no result, so its outcome is read from lastBuildError.
    if (!lastBuildError.empty() || !profile) {
        // Nothing to play: back to the map rather than a loading page that never ends.
        if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::LevelList);
        co_return;
    }

    // Play starts once an advert shown at the start has closed, as it would under a phone's
    // advert: the goals page is seen and a timed level's clock does not run under it.
    auto advertUp = [] { return Adverts::OnScreen(); };
    if (advertUp()) co_await Engine::WaitWhile(advertUp);
    // Looked up again rather than reused, since the session may have been replaced during the
    // waits.
    session = SessionAssistant::main;
    if (session) {
        session->SetEnabled(true);
        session->eventCount += 1;
        session->StartSession(profile->target, profile->limitation);
    }
    // A level that teaches opens on its tutorial once the tutorial part has installed itself into
    // the session; until then it opens on the board like any other.
    const bool teaches = profile->tutorial != TutorialType::NONE && session && session->hooks.tutorialRunning &&
                         session->hooks.storeTutorial;
    // The tutorial is handed over before its page is asked for, so it is already stored when the
    // page opens.
    if (teaches) session->hooks.storeTutorial(profile->tutorial);
    StartFieldRoutine(teaches ? Pages::Tutorial : Pages::Field);
}

Engine::RoutineHandle FieldAssistant::StartFieldRoutine(std::string page2) {
    return StartCoroutine(OnStartGoalRoutine(std::move(page2)));
}

// page2 is taken by value because the routine goes on after the caller has returned, when a
// reference to the caller's string could dangle.
Engine::Routine FieldAssistant::OnStartGoalRoutine(std::string page2) {
    const LevelProfile* level = LevelProfile::main.get();
    // With no level selected the moves page is used.
    const bool timed = level && level->limitation == Limitation::Time;
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(timed ? Pages::GoalTime : Pages::GoalMoves);
    auto settled = [] { return CPanel::uiAnimation == 0; };
    // The goals page finishes moving in before page2 takes its place.
    co_await Utils::Utils::WaitFor(settled, 0);
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(page2);
}

void FieldAssistant::RemoveField() {
    // At once: the next board's cells must not meet this board's cells in the scene.
    if (GameObject* root = Slot::folder.get()) root->world->DestroyImmediate(root);
    Slot::folder = nullptr;
}

// ---- piece factories ------------------------------------------------------------------------------
Chip* FieldAssistant::MakePiece(std::string_view templateName, std::string_view objectName, int2 coord, Vector3 position,
                                float scale) {
    // Common path of the piece factories. The cell is checked before anything is created, so a
    // wrong coordinate leaves no stray piece in the scene. Null means there is no content, no cell
    // or no such template.
    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    Slot* cell = Slot::GetSlot(coord);
    if (!content || !cell) return nullptr;
    Chip* chip = content->GetItem<Chip>(templateName);
    if (!chip) return nullptr;
    chip->transform->SetPosition(position);
    // A piece already in the cell passes its position on, overriding the one given by the caller.
    // It has to be read before SetChip, after which the cell holds the new piece.
    if (Chip* held = cell->chip()) chip->transform->SetPosition(held->transform->position());
    cell->SetChip(chip);
    chip->transform->localScale = Vector3::one() * scale;
    chip->gameObject->name = std::string(objectName);
    return chip;
}

Chip* FieldAssistant::GetNewSimpleGeneratorChip(int2 coord, Vector3 position, int generatorId) {
    if (!field) return nullptr;
    // The pick is a level colour, while counts and templates go by board colour, hence the
    // conversion. generatorId is the level colour left out: with four colours and 2 as the id, the
    // pick is among 0, 1 and 3.
    const int colour = field->BoardColor(field->GetNewChipId(generatorId));
    // Counted straight away, so that the next pick already weighs this colour less.
    field->IncChipsCount(colour);
    return GetNewSimpleChip(coord, position, colour);
}

Chip* FieldAssistant::GetNewBuddyGeneratorChip(int2 coord, Vector3 position, int generatorId) {
    if (!field) return nullptr;
    const int colour = field->BoardColor(field->GetNewChipId(generatorId));
    // Buddies go into the same counts as simple pieces, so both kinds share one colour balance.
    field->IncChipsCount(colour);
    return GetNewBunnyChip(coord, position, colour);
}

Chip* FieldAssistant::GetNewSimpleChip(int2 coord, Vector3 position, int id) {
    // The id is a board colour. Nothing is counted here, so a caller that wants the piece in the
    // colour balance must count it, as the generator version does.
    return MakePiece("SimpleChip" + ColourName(id), "Chip_" + ColourName(id), coord, position, CurrentScales().chip);
}

Chip* FieldAssistant::GetNewBunnyChip(int2 coord, Vector3 position, int id) {
    // The object is named Buddy_ although its template starts with BunnyChip, which matters to
    // code that looks objects up by name.
    return MakePiece("BunnyChip" + ColourName(id), "Buddy_" + ColourName(id), coord, position, CurrentScales().bunny);
}

Chip* FieldAssistant::GetSugarChip(int2 coord, Vector3 position) { return MakePiece("Sugar", "Sugar", coord, position, 1); }

Chip* FieldAssistant::GetNewStone(int2 coord, Vector3 position, int level) {
    Chip* stone = MakePiece("Stone", "Stone", coord, position, CurrentScales().stone);
    SetUpStone(stone, level);
    return stone;
}

Chip* FieldAssistant::GetNewCrossBomb(int2 coord, Vector3 position, int id) {
    // Goes straight to the template without a chip-info entry, and uses the scale of simple
    // pieces, not the larger one GetNewBomb gives.
    return MakePiece("CrossBomb" + ColourName(id), "CrossBomb_" + ColourName(id), coord, position, CurrentScales().chip);
}

Chip* FieldAssistant::GetNewBomb(int2 coord, std::string_view powerup, Vector3 position, int id) {
    std::string contentName;
    // powerup is a chip-info key and not a template name; a key with no entry ends in null.
    const std::string name = TemplateOf(powerup, std::clamp(id, 0, 5), &contentName);
    if (name.empty()) return nullptr;
    // A Ladybird keeps its full size of 1, while other powerups get the same enlarged scale that
    // BuildCell gives bombs.
    const float scale = contentName == "Ladybird" ? 1.f : 1.1f * CurrentScales().chip;
    return MakePiece(name, name, coord, position, scale);
}

Chip* FieldAssistant::AddPowerup(int2 coord, std::string_view powerup) {
    Slot* cell = Slot::GetSlot(coord);
    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    if (!cell || !content) return nullptr;
    Chip* old = cell->chip();
    // The powerup takes over the colour of the piece it replaces. An empty cell gets a random one
    // from 0 to 5, as the upper bound is left out.
    const int colour = old ? old->id : Engine::Random::Range(0, 6);
    // Nothing is taken off the board for a piece that cannot be made.
    if (!content->Has(TemplateOf(powerup, std::clamp(colour, 0, 5)))) return nullptr;
    // The colour had to be read earlier, because the old piece is gone after this line.
    if (old) gameObject->world->DestroyImmediate(old->gameObject);
    return GetNewBomb(coord, powerup, cell->transform->position(), colour);
}

Chip* FieldAssistant::AddPowerup(std::string_view powerup) {
    std::vector<Chip*> free;
    // Only simple pieces that are not busy qualify, so existing powerups, stones and pieces in the
    // middle of something are left alone.
    for (auto& [position, ref] : Slot::all)
        if (Slot* cell = ref.get())
            if (Chip* c = cell->chip(); c && c->chipType == "SimpleChip" && !c->busy()) free.push_back(c);
    Chip* pick = Utils::Utils::GetRandom(free);
    // Covers both having no piece to pick and a picked piece that is in no cell; the board then
    // stays as it was.
    if (!pick || !pick->slot) return nullptr;
    return AddPowerup(pick->slot->coord, powerup);
}

// ---- hits -------------------------------------------------------------------------------------------
void FieldAssistant::BlockCrush(int2 coord, bool radius, bool force) {
    // Neighbours are hit before the cell itself. Missing ones, at the board's edge or beside a
    // hole, are skipped.
    if (radius)
        for (Side side : Utils::Utils::straightSides) {
            Slot* n = Slot::GetSlot(coord + side);
            if (!n) continue;
            // A neighbour's block is asked whether a nearby hit counts. The stone test below is
            // separate, so a cell holding both a block and a stone can have both hit.
            if (IBlock* block = n->block.get(); block && block->CanBeCrushedByNearSlot()) block->BlockCrush(force);
            if (Chip* c = n->chip(); c && c->IsStone()) c->DestroyChip();
        }
    // This is a direct hit, so the block is not asked about nearby hits, and it happens whether or
    // not radius is set.
    if (Slot* cell = Slot::GetSlot(coord))
        if (IBlock* block = cell->block.get()) block->BlockCrush(force);
}

void FieldAssistant::BiscuitCrush(int2 coord) {
    Slot* cell = Slot::GetSlot(coord);
    // A block shields what lies under it: while the cell has one, its biscuit or glass takes no
    // hit.
    if (cell && cell->biscuit && !cell->block) cell->biscuit->BiscuitCrush();
}

}  // namespace Kestrel
