#pragma once
// The sign-in kept between runs: one small JSON file in the data folder that only the user may
// read (0600), replaced atomically. It holds the access token, so nothing of it is ever logged.
#include <optional>
#include <string>

#include "engine/services/social_network.h"

namespace Kestrel::Platform {

struct StoredSignIn {
    Engine::SocialAccessToken token;
    std::string name;
    std::string email;
};

class TokenFile {
public:
    explicit TokenFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // None when there is no file or it cannot be read (a line in the log says which, without
    // its contents).
    std::optional<StoredSignIn> Load() const;
    bool Save(const StoredSignIn& signIn) const;
    void Remove() const;

private:
    std::string path_;
};

}  // namespace Kestrel::Platform
