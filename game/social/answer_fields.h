#pragma once
// Reading the members of backend answers, which carry numbers as decimal texts.
#include <optional>

#include "engine/json.h"

namespace Kestrel::AnswerFields {

// A decimal integer written as text (or, leniently, as a JSON integer) within 32 bits; none
// for anything else.
std::optional<int> IntegerOf(const Engine::Json& v);

}  // namespace Kestrel::AnswerFields
