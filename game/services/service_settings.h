#pragma once
// The addresses the services open and the ids they report under: content/config/services.json.
// They belong to the publisher's accounts, so they are build settings rather than code.
//
//   {"storeLinkPrefix": {"android": "...", "amazon": "...", "ios": "...", "desktop": "..."},
//    "amazonStore": false, "applicationId": "com.example.game",
//    "fanPage": "https://...", "helpDesk": "https://...", "policyBase": "https://...",
//    "shareLink": "https://...", "leaderboardId": "..."}
#include <string>

namespace Kestrel {

struct ServiceSettings {
    // Store pages are the prefix followed by the game's id in that store; "" where the game is
    // not sold, and such links are not opened.
    std::string storePrefixAndroid;
    std::string storePrefixAmazon;
    std::string storePrefixIos;
    std::string storePrefixDesktop;
    bool amazonStore = false;  // an Android build for the Amazon store
    std::string applicationId;
    std::string fanPage;
    std::string helpDesk;
    // Privacy and terms pages are found under it, at /policy/privacy.html and /policy/terms.html.
    std::string policyBase;
    std::string shareLink;
    std::string leaderboardId;

    // Applies the members present in the text; false with the reason when it is not such an
    // object or a member has the wrong type (nothing is applied then).
    bool Read(const std::string& text, std::string* error);
};

}  // namespace Kestrel
