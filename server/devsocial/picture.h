#pragma once
// The default profile picture of the development social network: a PNG of a square in a colour
// derived from the user id, with a lighter silhouette.
#include <string>
#include <string_view>

namespace Kestrel::Server {

std::string DefaultPicturePng(std::string_view userId, int width, int height);

}  // namespace Kestrel::Server
