#pragma once
// Where episode updates are downloaded from. The base URL comes from
// content/config/content_server.json ("baseUrl"); PLUMTIDE_CONTENT_URL overrides it per
// deployment, as the gateway's settings are overridden.
#include <string>
#include <string_view>

namespace Kestrel {

struct EpisodeServer {
    // Ends in '/' once read; "" when no server is configured (nothing is downloaded);
    // "embedded/" for the backend the game starts itself (nothing while it does not run).
    std::string baseUrl;
    // The address downloads go to now; "" when there is none.
    std::string Base() const;

    // Applies a settings object; false, with the reason, when the text is not one.
    bool Apply(std::string_view jsonText, std::string* error = nullptr);
    // The file of the content folder (when present), then the environment.
    static EpisodeServer FromContent();
    // Base() + "games/plumtide/episode/" + the episode's file name for that version ("" without
    // a server).
    std::string EpisodeUrl(int episode, int version) const;
};

}  // namespace Kestrel
