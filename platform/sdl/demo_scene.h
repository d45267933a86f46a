#pragma once
// Sample scenes made only of engine components, for reviewing the art, checking the renderer
// and timing frames. The game builds its own scenes; nothing here is part of it.
#include <string>
#include <vector>

#include "engine/math.h"

namespace Kestrel::Engine {
class World;
class GameObject;
class Camera;
}  // namespace Kestrel::Engine

namespace Kestrel::Platform::Demo {

// The stand-in skeletons of every piece with the clips the game plays ("basic", "drop",
// "hint", "death", "collect", "wing_jump", "hit", "basic2"), art `size` world units across.
void RegisterPieceSkeletons(float size);

struct Board {
    Engine::Camera* camera = nullptr;
    Engine::GameObject* root = nullptr;
    std::vector<Engine::GameObject*> cells;
    std::vector<Engine::GameObject*> pieces;
    int columns = 0, rows = 0;
    float cell = 0.7f;
    Engine::Vector3 CellPosition(int x, int y) const;  // (0, 0) is the bottom-left cell
};

// A board from rows of tokens, top row first, separated by spaces:
//   R O Y G B P  plain chips        R- R| R+  line and cross bombs   R*  area bomb
//   R@ colour bomb   RL Ladybird   RB bunny   U rainbow   S  S2 stone   s sugar
//   .  empty cell    #  no cell
// The camera frames nine columns across a portrait screen, as the game's camera does.
Board BuildBoard(Engine::World& world, const std::vector<std::string>& rows, float cell = 0.7f);

// Pieces keep falling through the board and start again at the top, some pulse, pop or flap,
// lightning bolts and line blasts move across it: a frame like one of a long cascade.
void AddCascade(Engine::World& world, Board& board, unsigned seed = 1);

}  // namespace Kestrel::Platform::Demo
