#pragma once
// The five start boosters.
#include "game/pieces/boosters/su_booster.h"

namespace Kestrel {

// One idle plain chip becomes a bomb of `powerup`, waiting on the board for the player.
class SUBoosterPowerup : public SUBooster {
public:
    std::string powerup;

protected:
    bool Apply() override;
};

class SUBoosterBombs : public SUBoosterPowerup {
public:
    SUBoosterBombs() {
        id = "bombs";
        powerup = "SimpleBomb";
        waitSeconds = 0.2f;
    }
};

class SUBoosterRainbow : public SUBoosterPowerup {
public:
    SUBoosterRainbow() {
        id = "rainbow";
        powerup = "UltraColorBomb";
        waitSeconds = 0.3f;
    }
};

class SUBoosterLadybird : public SUBoosterPowerup {
public:
    SUBoosterLadybird() {
        id = "ladybird";
        powerup = "Ladybird";
        waitSeconds = 0.25f;
    }
};

// Three more moves.
class SUBoosterMove : public SUBooster {
public:
    SUBoosterMove() {
        id = "move";
        waitSeconds = 0.3f;
    }

protected:
    bool Apply() override;
};

// Five more seconds (also on a level limited by moves, where they change nothing).
class SUBoosterTime : public SUBooster {
public:
    SUBoosterTime() {
        id = "time";
        waitSeconds = 0;
    }

protected:
    bool Apply() override;
};

}  // namespace Kestrel
