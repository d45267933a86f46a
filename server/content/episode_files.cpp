/*
 * Answers a title and a file name with the text of one file below a fixed root folder. The
 * constructor resolves the root once; Serve then vets both names, resolves the joined path,
 * requires the result to lie below the root and reads it through a single descriptor. An empty
 * root_ stands for "nothing to serve", whether none was given or it could not be resolved.
 */
#include "server/content/episode_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/log.h"

namespace Kestrel::Server {

bool PlainSegment(std::string_view s) {
    // The leading-dot test is what rejects "..", since dots are allowed further on.
    if (s.empty() || s.size() > 128 || s.front() == '.') return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

EpisodeFiles::EpisodeFiles(std::string root) {
    if (root.empty()) return;
    char buf[PATH_MAX];
    if (::realpath(root.c_str(), buf))
        root_ = buf;
    else
        Engine::Log::Warning("episode folder " + root + " not found: no episode files are served");
}

Reply EpisodeFiles::Serve(std::string_view title, std::string_view file) const {
    if (root_.empty() || !PlainSegment(title) || !PlainSegment(file)) return MessageReply(404, "Not Found");
    std::string path = root_ + "/" + std::string(title) + "/episode/" + std::string(file);
    // The folder may hold links the operator placed; whatever they resolve to must stay inside.
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) return MessageReply(404, "Not Found");
    std::string resolved = buf;
    // The slash belongs to the compared prefix: with root /srv/ep, the path /srv/ep2/x matches
    // seven characters and fails at the eighth.
    if (resolved.compare(0, root_.size() + 1, root_ + "/") != 0) return MessageReply(404, "Not Found");
    int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return MessageReply(404, "Not Found");
    struct stat st {};
    // Type and size are taken from the open descriptor, so they describe the very file that is
    // read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return MessageReply(404, "Not Found");
    }
    if (static_cast<size_t>(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        return MessageReply(500, "Internal server error");
    }
    Reply r;
    r.contentType = "text/plain; charset=utf-8";
    r.body.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < r.body.size()) {
        ssize_t n = ::read(fd, r.body.data() + got, r.body.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // A failed read, or a file cut short while being replaced, is never served as the whole file.
    if (got != r.body.size()) return MessageReply(500, "Internal server error");
    r.headers.emplace_back("Cache-Control", "public, max-age=300");
    return r;
}

}  // namespace Kestrel::Server
