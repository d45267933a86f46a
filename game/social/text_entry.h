#pragma once
// A one-line text field of a page: pressed, it takes what the keyboard types (Backspace takes
// the last character back, Return submits); a password field shows dots. One field at a time
// has the keyboard.
#include <cstddef>
#include <functional>
#include <string>

#include "engine/json.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

class TextEntry : public Engine::Selectable {
public:
    static inline TextEntry* focused = nullptr;

    std::string value;
    std::string placeholder;
    std::string placeholderKey;  // when set, the placeholder is this phrase in the language in use
    bool password = false;
    size_t maxLength = 64;  // characters
    Engine::Ref<Engine::Text> label;
    // Return pressed while this field has the keyboard.
    std::function<void()> onSubmit;

    void Focus();
    void SetValue(std::string text);
    void OnPointerClick() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Typed text as it may enter a field: control characters and broken UTF-8 dropped.
    static std::string Printable(const std::string& typed);
    // `text` without its last character (a whole UTF-8 sequence).
    static void RemoveLastCharacter(std::string& text);
    static size_t CharacterCount(const std::string& text);

    // {"type": "TextEntry", "label": "Text", "placeholder": "Account name", "placeholderKey": "...", "password": false,
    //  "maxLength": 64}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    void Redraw();
    float blinkStart_ = 0;
    bool caretShown_ = false;
};

}  // namespace Kestrel
