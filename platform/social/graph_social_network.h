#pragma once
// The desktop's social network: a graph-shaped HTTP service (by default the development social
// service of plumtide-server) reached at a base URL. Sign-in asks the player for an account name
// and a password through the game's own page, or makes a new account; the access token it gets
// is kept in a private file in the data folder, so the next run starts signed in, and signing
// out revokes it and deletes the file. The token travels only in the Authorization header and is
// never logged.
#include <memory>
#include <string>

#include "engine/services/social_network.h"

namespace Kestrel::Platform {

struct GraphSocialOptions {
    // Base of the graph paths, e.g. "http://127.0.0.1:8080/social/".
    std::string baseUrl;
    // "" keeps the sign-in in <data folder>/social_signin.json.
    std::string tokenFile;
    // A CA bundle to trust instead of the system's.
    std::string caFile;
    float timeoutSeconds = 10;
};

class GraphSocialNetwork final : public Engine::SocialNetwork {
public:
    explicit GraphSocialNetwork(GraphSocialOptions options);
    ~GraphSocialNetwork() override;
    GraphSocialNetwork(const GraphSocialNetwork&) = delete;
    GraphSocialNetwork& operator=(const GraphSocialNetwork&) = delete;

    // The embedded backend knows its address only once it runs.
    void SetBaseUrl(std::string baseUrl);
    const std::string& baseUrl() const;
    const std::string& tokenFilePath() const;

    void Init(InitCallback onInit, HideCallback onHide) override;
    bool IsInitialized() const override;
    void ActivateApp() override;
    bool IsLoggedIn() const override;
    std::optional<Engine::SocialAccessToken> CurrentAccessToken() const override;
    std::string UserName() const override;
    std::string Email() const override;
    void LogInWithReadPermissions(std::vector<std::string> permissions, LoginCallback done) override;
    void LogInWithPublishPermissions(std::vector<std::string> permissions, LoginCallback done) override;
    void LogOut() override;
    void SetCredentialsPrompt(CredentialsPrompt prompt) override;
    void SubmitCredentials(Engine::SocialCredentials credentials) override;
    void CancelCredentials() override;
    bool AwaitingCredentials() const override;
    void API(std::string query, GraphCallback done) override;
    void AppRequest(Engine::SocialAppRequest request, AppRequestCallback done) override;
    void LogAppEvent(std::string name, std::map<std::string, std::string> parameters) override;
    void SetDataProcessingOptions(std::vector<std::string> options) override;
    void AddFriend(std::string idOrName, GraphCallback done) override;

    // Form encoding of one value (application/x-www-form-urlencoded).
    static std::string FormEncode(const std::string& value);
    // The message of a graph error answer ({"error": {"message": ...}}), else `fallback`.
    static std::string GraphErrorMessage(const std::string& body, const std::string& fallback);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace Kestrel::Platform
