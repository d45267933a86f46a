#pragma once
// Shows the phrase of a key on the element's text, and shows it again when the language changes
// while the element is on screen (a hidden element looks again when it is next shown). Without
// the localization controller the text keeps what the page file wrote.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

class LocalizedText : public Engine::Component {
public:
    std::string key;
    Engine::Ref<Engine::Text> text;

    void OnEnable() override { Apply(); }
    void LateUpdate() override;
    void Apply();

    // Puts `key` on the element's text (the element must carry one); returns the component.
    static LocalizedText* Attach(Engine::GameObject& element, std::string key);

private:
    uint64_t seen_ = 0;
};

}  // namespace Kestrel
