#pragma once
// Shows one notification on the desktop at once.
#include <string>

namespace Kestrel::Platform {

class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // False (with the reason) when the desktop did not take it.
    virtual bool Show(const std::string& title, const std::string& text, const std::string& icon, std::string* error) = 0;
};

}  // namespace Kestrel::Platform
