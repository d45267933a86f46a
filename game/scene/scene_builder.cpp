/*
 * Puts the main scene together by running the folders' install functions on one shared
 * SceneContext, which gathers the controllers and errors handed back at the end.
 */
#include "game/scene/scene_builder.h"

#include "engine/scene_context.h"
#include "game/board/install.h"
#include "game/duel/install.h"
#include "game/flow/install.h"
#include "game/hud/install.h"
#include "game/map/install.h"
#include "game/pieces/install.h"
#include "game/profile/install.h"
#include "game/services/install.h"
#include "game/rewards/install.h"
#include "game/session/install.h"
#include "game/session/session_assistant.h"
#include "game/shell/install.h"
#include "game/social/install.h"
#include "game/shop/install.h"
#include "game/tutorial/install.h"

namespace Kestrel {

MainScene BuildMainScene(Engine::World& world) {
    Engine::SceneContext scene(world);
    InstallProfile(scene);
    InstallShell(scene);
    // The order is fixed by what is passed on: InstallSession needs the camera from InstallBoard,
    // and InstallPieces needs the session's chipInfos.
    GameCamera& camera = InstallBoard(scene);
    SessionAssistant& session = InstallSession(scene, camera);
    InstallPieces(scene, session.chipInfos);
    InstallHud(scene);
    InstallRewards(scene);
    InstallDuel(scene);
    InstallTutorial(scene);
    InstallShop(scene);
    InstallSocial(scene);
    InstallMap(scene);
    InstallServices(scene);
    InstallFlow(scene);
    // Runs after the last install, and the controllers and errors are copied out only once it is
    // done.
    scene.Complete();
    return MainScene{scene.controllers, scene.errors};
}

}  // namespace Kestrel
