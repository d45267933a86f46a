#pragma once
// What the rest of the game may ask about the social sign-in. The social subsystem
// (SocialAssistant) implements it and installs itself; until then nobody is signed in.
#include <functional>
#include <string>

namespace Kestrel {

class ISocialState {
public:
    virtual ~ISocialState() = default;
    // The social network's layer is ready to answer.
    virtual bool IsInitialized() const = 0;
    virtual bool IsLoggedIn() const = 0;
    // The signed-in user's social id.
    virtual std::string FbId() const = 0;
    // The access token of the sign-in (sent to our backend as a bearer token).
    virtual std::string AccessToken() const = 0;
    virtual std::string UserName() const = 0;
    virtual std::string Email() const = 0;
    // Signs in with the read permissions; `done` is called once, with whether someone is signed
    // in afterwards. A layer that cannot sign in answers false at once.
    virtual void LogIn(std::function<void(bool signedIn)> done) { done(false); }
};

class SocialState {
public:
    static ISocialState* current() { return current_; }
    static void Install(ISocialState* s) { current_ = s; }
    static void Uninstall(ISocialState* s) {
        if (current_ == s) current_ = nullptr;
    }
    // Without a social layer there is nothing to wait for: it counts as ready, nobody signed in.
    static bool IsInitialized() { return !current_ || current_->IsInitialized(); }
    static bool IsLoggedIn() { return current_ && current_->IsLoggedIn(); }
    // The signed-in user's id, or "Guest".
    static std::string GetFbId() { return IsLoggedIn() ? current_->FbId() : std::string("Guest"); }
    static std::string GetAccessToken() { return IsLoggedIn() ? current_->AccessToken() : std::string(); }
    static void LogIn(std::function<void(bool signedIn)> done) {
        if (current_)
            current_->LogIn(std::move(done));
        else
            done(false);
    }

private:
    static inline ISocialState* current_ = nullptr;
};

}  // namespace Kestrel
