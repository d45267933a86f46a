/*
 * Runs a text field: the field holding the shared focus takes the typed characters, and Redraw
 * writes the value, a mask or the placeholder to the label. Typed and assigned text both pass
 * through Printable and are cut to maxLength, which counts characters, not bytes. Focus belongs to
 * one field at a time and is given up when that field is disabled or destroyed.
 */
#include "game/social/text_entry.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "game/shell/localization_assistant.h"
#include "game/shell/behaviour_params.h"

namespace Kestrel {
namespace {
constexpr float kBlinkSeconds = 0.5f;
const Engine::Color kTyped{0.2f, 0.12f, 0.28f, 1};
const Engine::Color kHint{0.55f, 0.5f, 0.6f, 1};
}  // namespace

// Keeps well-formed UTF-8 sequences and drops ASCII control characters, so a backspace or line
// break in the input never enters the value. A broken sequence loses one byte and scanning resumes
// at the next: C3 41 leaves "A".
std::string TextEntry::Printable(const std::string& typed) {
    std::string out;
    for (size_t i = 0; i < typed.size();) {
        const unsigned char c = static_cast<unsigned char>(typed[i]);
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool whole = len > 0 && i + len <= typed.size();
        for (size_t k = 1; whole && k < len; ++k) whole = (static_cast<unsigned char>(typed[i + k]) >> 6) == 2;
        if (!whole) {
            ++i;
            continue;
        }
        if (len > 1 || (c >= 0x20 && c != 0x7f)) out.append(typed, i, len);
        i += len;
    }
    return out;
}

// Steps back over continuation bytes to the lead byte, so a character is never cut in half: 61 C3
// A9 ("aé") becomes 61.
void TextEntry::RemoveLastCharacter(std::string& text) {
    if (text.empty()) return;
    size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) >> 6) == 2) --end;
    text.erase(end);
}

size_t TextEntry::CharacterCount(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c >> 6) != 2 ? 1 : 0;
    return n;
}

void TextEntry::Focus() {
    focused = this;
    // Restarting the blink makes the caret visible at once.
    blinkStart_ = Engine::Time::unscaledTime;
    Redraw();
}

void TextEntry::SetValue(std::string text) {
    value = Printable(text);
    while (CharacterCount(value) > maxLength) RemoveLastCharacter(value);
    Redraw();
}

void TextEntry::OnPointerClick() {
    if (IsInteractable()) Focus();
}

void TextEntry::OnDisable() {
    // Only this field's own focus is released; another field may have taken it since.
    if (focused == this) focused = nullptr;
}

void TextEntry::OnDestroy() {
    if (focused == this) focused = nullptr;
}

void TextEntry::Update() {
    if (focused != this) {
        // Removes the caret left behind when focus moved away; Redraw clears caretShown_, so this
        // runs once.
        if (caretShown_) Redraw();
        return;
    }
    bool changed = false;
    if (const std::string& typed = Engine::Input::inputString(); !typed.empty()) {
        for (char c : Printable(typed)) {
            value += c;
            changed = true;
        }
        while (CharacterCount(value) > maxLength) RemoveLastCharacter(value);
    }
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Backspace) && !value.empty()) {
        RemoveLastCharacter(value);
        changed = true;
    }
    // The caret shows for the first half of each one-second cycle: visible at 0.3 s, hidden at 0.7
    // s, visible again at 1.2 s.
    const bool caret = std::fmod(Engine::Time::unscaledTime - blinkStart_, 2 * kBlinkSeconds) < kBlinkSeconds;
    // Must precede Redraw, which works out the caret again from the new start and so shows it
    // right after an edit.
    if (changed) blinkStart_ = Engine::Time::unscaledTime;
    if (changed || caret != caretShown_) Redraw();
    // Comes last so that onSubmit sees characters typed in the same frame.
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Return) && onSubmit) onSubmit();
}

void TextEntry::Redraw() {
    Engine::Text* text = label.get();
    if (!text) return;
    const bool hasKeyboard = focused == this;
    caretShown_ = hasKeyboard && std::fmod(Engine::Time::unscaledTime - blinkStart_, 2 * kBlinkSeconds) < kBlinkSeconds;
    std::string shown;
    // One mark per character, not per byte, so the mask matches what was typed.
    if (password)
        for (size_t i = 0; i < CharacterCount(value); ++i) shown += "\xE2\x80\xA2";
    else
        shown = value;
    // The placeholder shows only without focus; a focused empty field shows just the caret.
    if (shown.empty() && !hasKeyboard) {
        text->text = placeholderKey.empty() ? placeholder : LocalizationAssistant::Text(placeholderKey);
        text->color = kHint;
        return;
    }
    text->text = shown + (caretShown_ ? "|" : "");
    text->color = kTyped;
}

bool TextEntry::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::Text* label = nullptr;
    std::string placeholder, entry_placeholderKey;
    bool password = false;
    int maxLength = 64;
    if (!p.ChildComponent("label", label) || !p.Text("placeholder", placeholder) ||
        !p.Text("placeholderKey", entry_placeholderKey) || !p.Bool("password", password) ||
        !p.Int("maxLength", maxLength))
        return false;
    if (!label) return p.Fail("needs the \"label\" that shows the text");
    // Checked before the component is added, so a rejected element gets no TextEntry.
    if (maxLength < 1 || maxLength > 1024) return p.Fail("\"maxLength\" must be 1 to 1024");
    auto* entry = element.AddComponent<TextEntry>();
    entry->label = label;
    entry->placeholder = placeholder;
    entry->placeholderKey = entry_placeholderKey;
    entry->password = password;
    entry->maxLength = static_cast<size_t>(maxLength);
    entry->targetGraphic = element.GetComponent<Engine::Graphic>();
    entry->Redraw();
    return true;
}

}  // namespace Kestrel
