#pragma once
// Episode files for download: GET /games/<title>/episode/<file> answers <root>/<title>/episode/<file>.
#include <string>
#include <string_view>

#include "server/gateway/api_error.h"

namespace Kestrel::Server {

class EpisodeFiles {
public:
    // `root` empty serves nothing (every request is 404).
    explicit EpisodeFiles(std::string root);
    Reply Serve(std::string_view title, std::string_view file) const;

    static constexpr size_t kMaxFileBytes = 32u << 20;

private:
    std::string root_;  // resolved, without a trailing slash
};

// A single path segment made of letters, digits, '_', '-' and '.', not starting with '.'.
bool PlainSegment(std::string_view s);

}  // namespace Kestrel::Server
