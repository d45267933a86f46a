#pragma once
// The board builder: turns the selected level profile into a live board (cells, decorations,
// layers, blockers, starting pieces, walls, shadow map), owns the piece factories that every
// subsystem uses to put a new piece on a cell, routes hits to blockers and layers, reads level
// objects from episode files and keeps the episode store that fills the level registry.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "game/board/episode_server.h"
#include "game/utils/int2.h"

namespace Kestrel {

class Chip;
class Field;
class LevelProfile;
class SlotSettings;

class FieldAssistant : public Engine::Component {
public:
    static inline FieldAssistant* main = nullptr;

    std::shared_ptr<Field> field;

    // ---- level file ---------------------------------------------------------------------------
    // One level object of an episode file. An unreadable object gives none and, in `error`, the
    // key and the reason.
    static std::shared_ptr<LevelProfile> JsonToLevelProfile(const Engine::Json& episode, std::string* error = nullptr);
    // The same without raising onNeedsUpdate or logging (for readers off the main thread): a goal
    // that cannot be read sets `needsUpdate`, and the warnings about skipped parts go to
    // `warnings` (logged at once when none is given).
    static std::shared_ptr<LevelProfile> ReadLevelProfile(const Engine::Json& episode, std::string* error, bool* needsUpdate,
                                                          std::vector<std::string>* warnings = nullptr);
    // An integer read as level files read them, through the value's text form (9 and "9" alike).
    static bool JsonToInteger(const Engine::Json& value, int32_t& out);
    // Raised when a level names a goal this version cannot read: a newer version is needed. The
    // sync service listens here.
    static inline std::function<void()> onNeedsUpdate;
    // Raised when a stage load has put its levels into the registry: the companions' scores are
    // drawn for the levels then loaded (the social part listens here).
    static inline std::function<void()> onStageLoaded;

    // ---- episode store (episode_store.cpp) ------------------------------------------------------
    // Episodes are numbered from 1; stage s holds episodes 3s+1 .. 3s+3 (45 levels). A stage is
    // loaded from the cached copy of each episode, else the packaged one, else a download, and an
    // episode is downloaded again when the remote configuration announces a newer version.
    static constexpr int32_t countEpisodePerStage = 3;
    static constexpr int32_t countLevelsPerEpisode = 15;
    using OnDonwloadComplete = std::function<void(bool bsuccess)>;

    // Episodes of the current stage loaded (or given up) so far.
    int32_t countLoadedEpisodes = 0;
    // An episode of the stage is neither stored nor announced: no later stage exists yet.
    bool lastStage = false;
    // The stage whose levels are in Level::all; it changes only when a load ends.
    int32_t currentStage = -1;
    // Announced version per episode key ("ep_0001"), from the remote configuration.
    std::map<std::string, int32_t, std::less<>> episodever;
    // Where downloads come from; read from the content folder when the assistant wakes.
    EpisodeServer episodeServer;

    // Refills `episodever` from the text of a JSON object of episode keys and versions; any other
    // text leaves it as it is.
    void UpdateEpisodeVer(std::string_view data);
    // The cached copy of episode `ep` in the persistent data folder.
    static std::string GetEpisodePDPath(int32_t ep);
    // The episode text of the cache (decompressed when it is compressed), or of the package when
    // there is no cached copy, or "".
    static std::string LoadEpisodeFromLocal(int32_t ep);
    // Downloads version `version` of episode `ep`, replaces the cached copy with it, and calls
    // `callback` with whether that worked.
    Engine::Routine DownLoadEpisode(int32_t ep, int32_t version, OnDonwloadComplete callback);
    // Loads `stage` into Level::all (a lower one when it does not exist yet); callers wait on the
    // handle.
    Engine::RoutineHandle LoadEpisode(int32_t stage);
    Engine::Routine OnLoadEpisode(int32_t stage);
    // The same behind the loading page, then the level map.
    Engine::RoutineHandle LoadEpisodeGateway(int32_t stage);
    Engine::Routine OnLoadEpisodeGateway(int32_t stage);

    // ---- board ----------------------------------------------------------------------------------
    // Whether a profile describes a board that can be built: size within 1..maxSize, 1..6 colours,
    // every cell inside the width x height rectangle. `reason` says what is wrong.
    static bool CanBuild(const LevelProfile& profile, std::string* reason = nullptr);
    // Builds the board of LevelProfile::main in five frame-separated steps. A profile that cannot
    // be built is refused with a log line, and the current board stays as it is.
    Engine::Routine CreateField();
    // Destroys the board's root with every cell, piece, blocker and layer on it.
    void RemoveField();
    // Why the last CreateField refused its profile ("" when it built the board).
    std::string lastBuildError;

    // ---- level start ----------------------------------------------------------------------------
    // Starts LevelProfile::main as a player starts it: the loading page, a fresh session, the
    // board, the session's routines, then the goal page and the play (or tutorial) page.
    Engine::RoutineHandle StartLevel();
    Engine::Routine StartLevelRoutine();
    // Shows the goal page of the level's limit, waits for the interface to settle, then `page2`.
    Engine::RoutineHandle StartFieldRoutine(std::string page2);
    Engine::Routine OnStartGoalRoutine(std::string page2);

    // ---- piece factories ----------------------------------------------------------------------
    // Each makes the piece at `position` (world; at the cell's current piece if it has one), makes
    // it the cell's piece and sets its scale. None when the cell or the template does not exist.
    Chip* GetNewSimpleGeneratorChip(Utils::int2 coord, Engine::Vector3 position, int generatorId);
    Chip* GetNewBuddyGeneratorChip(Utils::int2 coord, Engine::Vector3 position, int generatorId);
    Chip* GetNewSimpleChip(Utils::int2 coord, Engine::Vector3 position, int id);
    Chip* GetNewBunnyChip(Utils::int2 coord, Engine::Vector3 position, int id);
    Chip* GetSugarChip(Utils::int2 coord, Engine::Vector3 position);
    Chip* GetNewStone(Utils::int2 coord, Engine::Vector3 position, int level);
    Chip* GetNewCrossBomb(Utils::int2 coord, Engine::Vector3 position, int id);
    Chip* GetNewBomb(Utils::int2 coord, std::string_view powerup, Engine::Vector3 position, int id);
    // Replaces the cell's piece by a special piece of its colour (a random one on an empty cell).
    Chip* AddPowerup(Utils::int2 coord, std::string_view powerup);
    // The same on a random simple piece that is not busy; none when there is no such piece.
    Chip* AddPowerup(std::string_view powerup);

    // ---- hits -----------------------------------------------------------------------------------
    void BlockCrush(Utils::int2 coord, bool radius, bool force);
    void BiscuitCrush(Utils::int2 coord);

    void Awake() override;
    void OnDestroy() override;

private:
    Chip* MakePiece(std::string_view templateName, std::string_view objectName, Utils::int2 coord,
                    Engine::Vector3 position, float scale);
    void BuildCell(const SlotSettings& s, Engine::Vector3 extent, int goals);
    void BuildWalls();
};

}  // namespace Kestrel
