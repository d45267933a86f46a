#pragma once
// Moves the profile record to and from the local key-value store, one text entry per field.
// The cloud data set carries these same entries.
#include <functional>

#include "game/profile/user_profile.h"

namespace Kestrel {

class UserProfileUtils {
public:
    // Writes every stored field and flushes the store. Empty maps are not written, so their
    // previously stored text stays. Sets profile.lastSave to now after storing the previous one.
    static void WriteProfileOnDevice(UserProfile& profile);
    // Always returns a record: absent keys leave the defaults, and a value that cannot be read
    // keeps its default (with a log line naming the key) while everything else loads.
    static UserProfile ReadProfileFromDevice();

    // Raised by a write whose day of the month differs from the previous save's. The
    // achievements service installs the handler that counts the attendance.
    static inline std::function<void()> onAttendance;
};

}  // namespace Kestrel
