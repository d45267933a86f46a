#pragma once
// Full JSON library for .cpp files that read or build values.
#include <nlohmann/json.hpp>

#include "engine/json.h"
