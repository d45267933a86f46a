#pragma once
// Writing to a file descriptor through short writes and interrupted calls.
#include <string_view>

namespace Kestrel::Platform {

// False once a write fails (errno tells why); a part may have been written by then.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace Kestrel::Platform
