#pragma once
// The sign-in panel: shown over the current page when the social network needs the player's
// account name and password (or a new account), it hands them to the network and goes when the
// sign-in has ended one way or another. What was typed is forgotten as soon as it is sent.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine
class TextEntry;

class SignInPage : public Engine::Component {
public:
    static inline SignInPage* main = nullptr;
    // What the network said about the last attempt, shown when the panel comes up.
    static inline std::string problem;

    Engine::Ref<TextEntry> account;
    Engine::Ref<TextEntry> password;
    Engine::Ref<TextEntry> displayName;
    Engine::Ref<Engine::Text> problemText;

    // The network asks for the player's credentials.
    static void Prompt(const std::string& why);
    void Submit(bool createAccount);
    void Cancel();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    // {"type": "SignInPage", "account": "Account", "password": "Password", "name": "Name",
    //  "problem": "Problem"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
    static void RegisterActions();

private:
    bool sent_ = false;
    bool closing_ = false;
};

}  // namespace Kestrel
