#pragma once
// A label of the level pages that follows one number of the session: the moves left, the seconds
// left (as m:ss), the score, or the level's number, written into a format whose "{0}" stands for
// the number.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

class SessionLabel : public Engine::Component {
public:
    enum class Value { Moves, Time, Score, Level, Limit };
    Value value = Value::Moves;
    std::string format = "{0}";
    // When set, `format` is this phrase in the language in use (and follows it).
    std::string formatKey;
    Engine::Ref<Engine::Text> text;

    // The label's text for the session's present state.
    std::string Current() const;

    void OnEnable() override;
    void LateUpdate() override;

    // {"type": "SessionLabel", "value": "Moves|Time|Score|Level|Limit", "format": "Level {0}",
    //  "formatKey": "level_number"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    int shown_ = -1;
    uint64_t formatSeen_ = 0;
    // The last text made, and what it was made from: a label asks every frame, the number
    // changes now and then.
    bool made_ = false;
    Value madeValue_ = Value::Moves;
    int madeNumber_ = 0;
    std::string madeFormat_;
    std::string madeText_;

    int Number() const;
    std::string TextFor(int number) const;
};

// Shows its children only on levels that match: {"type": "LevelCondition", "limitation":
// "Moves|Time"} or {"type": "LevelCondition", "target": "Duel", "not": true}.
class LevelCondition : public Engine::Component {
public:
    bool anyLimitation = true;
    int limitation = 0;
    int target = 0;  // goal flags that must all be set (0: any level)
    bool negate = false;

    bool Holds() const;
    void OnEnable() override;

    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
