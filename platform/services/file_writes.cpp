/*
 * Repeats write(2) on the unwritten rest until nothing remains or a call fails.
 */
#include "platform/services/file_writes.h"

#include <unistd.h>

#include <cerrno>

namespace Kestrel::Platform {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // Zero also ends the loop, since retrying without progress could spin forever.
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

}  // namespace Kestrel::Platform
