/*
 * Holds the installed network's pointer and looks up a token's permissions.
 */
#include "engine/services/social_network.h"

#include <algorithm>

namespace Kestrel::Engine {
namespace {
SocialNetwork* g_installed = nullptr;
}

bool SocialAccessToken::HasPermission(const std::string& permission) const {
    return std::find(permissions.begin(), permissions.end(), permission) != permissions.end();
}

SocialNetwork* SocialNetwork::installed() { return g_installed; }

void SocialNetwork::Install(SocialNetwork* network) { g_installed = network; }

}  // namespace Kestrel::Engine
