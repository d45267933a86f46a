/*
 * Carries what the player types to the installed social network. Prompt stores the message and
 * opens the panel, Submit packs the fields into one SocialCredentials, and Update closes the panel
 * once the network stops waiting for credentials. The static main lets Prompt and the registered
 * actions reach the page, and the static problem keeps the message until a page can show it. sent_
 * allows one submission per prompt, and closing_ allows one close per showing.
 */
#include "game/social/sign_in_page.h"

#include "engine/game_object.h"
#include "engine/services/social_network.h"
#include "engine/ui/graphic.h"
#include "game/shell/behaviour_params.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"
#include "game/social/text_entry.h"

namespace Kestrel {

void SignInPage::Prompt(const std::string& why) {
    problem = why;
    // A page that is already up gets no new OnEnable, so its fields are reset here. Clearing sent_
    // is what lets the player try again after a refusal.
    if (SignInPage* page = main; page && page->gameObject->activeInHierarchy()) {
        page->sent_ = false;
        if (Engine::Text* t = page->problemText.get()) t->text = problem;
        if (TextEntry* field = page->password.get()) field->SetValue("");
    }
    if (UIAssistant* ui = UIAssistant::main) ui->SetPanelVisible(Pages::SignIn, true);
}

void SignInPage::Awake() { main = this; }

void SignInPage::OnDestroy() {
    // Another page may have taken over main by now, and its pointer must stay.
    if (main == this) main = nullptr;
}

void SignInPage::OnEnable() {
    main = this;
    sent_ = false;
    closing_ = false;
    if (Engine::Text* t = problemText.get()) t->text = problem;
    if (TextEntry* field = password.get()) field->SetValue("");
    if (TextEntry* field = account.get()) field->Focus();
}

void SignInPage::Submit(bool createAccount) {
    Engine::SocialNetwork* network = Engine::SocialNetwork::installed();
    if (!network || !network->AwaitingCredentials() || sent_) return;
    Engine::SocialCredentials c;
    if (TextEntry* field = account.get()) c.account = field->value;
    if (TextEntry* field = password.get()) {
        c.password = field->value;
        field->SetValue("");
    }
    if (TextEntry* field = displayName.get()) c.displayName = field->value;
    c.createAccount = createAccount;
    // Set before the network is called: should it answer from within the call through Prompt, the
    // false written there is the value that remains.
    sent_ = true;
    if (Engine::Text* t = problemText.get()) t->text = "";
    network->SubmitCredentials(std::move(c));
}

void SignInPage::Cancel() {
    // The panel is not closed here; Update does that when it sees that the wait has ended.
    if (Engine::SocialNetwork* network = Engine::SocialNetwork::installed()) network->CancelCredentials();
}

void SignInPage::Update() {
    // A refused attempt comes back through Prompt; an accepted or cancelled one ends the wait.
    Engine::SocialNetwork* network = Engine::SocialNetwork::installed();
    // A missing network counts as an ended wait, so the panel does not stay up without one.
    if (closing_ || (network && network->AwaitingCredentials())) return;
    closing_ = true;
    if (UIAssistant* ui = UIAssistant::main) ui->SetPanelVisible(Pages::SignIn, false);
}

bool SignInPage::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    TextEntry *account = nullptr, *password = nullptr, *name = nullptr;
    Engine::Text* problem = nullptr;
    if (!p.ChildComponent("account", account) || !p.ChildComponent("password", password) || !p.ChildComponent("name", name) ||
        !p.ChildComponent("problem", problem))
        return false;
    // The name field and the problem text may be missing, since their uses test for null.
    if (!account || !password) return p.Fail("needs the \"account\" and \"password\" fields");
    auto* page = element.AddComponent<SignInPage>();
    page->account = account;
    page->password = password;
    page->displayName = name;
    page->problemText = problem;
    const Engine::Ref<SignInPage> self(page);
    // Submitting the account field moves on to the password, and submitting the password signs in
    // to an existing account. Both handlers hold references, so they do nothing once their target
    // is gone.
    const Engine::Ref<TextEntry> next(password);
    account->onSubmit = [next] {
        if (TextEntry* field = next.get()) field->Focus();
    };
    password->onSubmit = [self] {
        if (SignInPage* s = self.get()) s->Submit(false);
    };
    return true;
}

void SignInPage::RegisterActions() {
    // The actions look up main when they run, so they can be registered before a page exists.
    UIElements::RegisterAction("SignInSubmit", [](const std::string&) {
        if (SignInPage* page = main) page->Submit(false);
    });
    UIElements::RegisterAction("SignInCreate", [](const std::string&) {
        if (SignInPage* page = main) page->Submit(true);
    });
    UIElements::RegisterAction("SignInCancel", [](const std::string&) {
        if (SignInPage* page = main) page->Cancel();
    });
}

}  // namespace Kestrel
