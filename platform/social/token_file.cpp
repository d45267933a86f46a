/*
 * Keeps one social sign-in on disk as a JSON object and reads it back. Save writes the member
 * names that Load looks up, so the two must change together. Load gives a record only when user
 * id, token and expiry are all usable; name, email and permissions may be missing. Times cross the
 * file as whole Unix seconds, converted by the two helpers.
 */
#include "platform/social/token_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/json_full.h"
#include "engine/key_value_store.h"
#include "engine/log.h"

namespace Kestrel::Platform {
namespace {
constexpr size_t kMaxFileBytes = 64 * 1024;

Engine::DateTime FromUnixSeconds(int64_t seconds) {
    const int64_t limit = (Engine::DateTime::MaxTicks - Engine::DateTime::UnixEpochTicks) / Engine::TimeSpan::TicksPerSecond;
    // Clamped before the multiplication, so the product cannot overflow and the result stays
    // within MaxTicks: a stored -5 becomes 0, the epoch itself.
    seconds = std::clamp<int64_t>(seconds, 0, limit);
    return {Engine::DateTime::UnixEpochTicks + seconds * Engine::TimeSpan::TicksPerSecond, Engine::DateTimeKind::Utc};
}

int64_t ToUnixSeconds(const Engine::DateTime& t) {
    // The division drops the fraction, so a time saved at 10.9 s reads back as 10 s.
    return (t.ToUniversalTime().Ticks() - Engine::DateTime::UnixEpochTicks) / Engine::TimeSpan::TicksPerSecond;
}
}  // namespace

std::optional<StoredSignIn> TokenFile::Load() const {
    std::string text, why;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return std::nullopt;  // never signed in here
    if (!Engine::ReadWholeFile(path_, text, kMaxFileBytes, &why)) {
        Engine::Log::Warning("social sign-in file cannot be read (" + why + "); signed out");
        return std::nullopt;
    }
    // A copy that others could read is made private again: it holds a secret.
    if ((st.st_mode & 077) != 0 && ::chmod(path_.c_str(), 0600) != 0)
        Engine::Log::Warning(std::string("social sign-in file: cannot make it private: ") + std::strerror(errno));
    Engine::Json j;
    // The last argument bounds the nesting; Save needs only an object with one list in it.
    if (!Engine::ParseJson(text, j, nullptr, 4) || !j.is_object()) {
        Engine::Log::Warning("social sign-in file is damaged; signed out");
        return std::nullopt;
    }
    // An absent member and one of another type both read as empty text, which the check below
    // refuses for the id and the token.
    auto text_of = [&j](const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    StoredSignIn s;
    s.token.userId = text_of("user_id");
    s.token.tokenString = text_of("access_token");
    s.name = text_of("name");
    s.email = text_of("email");
    auto expires = j.find("expires_at");
    // An expiry that has already passed is not refused here; the caller gets it in expirationTime.
    if (s.token.userId.empty() || s.token.tokenString.empty() || expires == j.end() || !expires->is_number_integer()) {
        Engine::Log::Warning("social sign-in file is incomplete; signed out");
        return std::nullopt;
    }
    s.token.expirationTime = FromUnixSeconds(expires->get<int64_t>());
    if (auto p = j.find("permissions"); p != j.end() && p->is_array())
        for (const auto& e : *p)
            if (e.is_string()) s.token.permissions.push_back(e.get<std::string>());
    return s;
}

bool TokenFile::Save(const StoredSignIn& s) const {
    Engine::Json j = Engine::Json::object();
    j["user_id"] = s.token.userId;
    j["access_token"] = s.token.tokenString;
    j["expires_at"] = ToUnixSeconds(s.token.expirationTime);
    j["permissions"] = s.token.permissions;
    j["name"] = s.name;
    j["email"] = s.email;
    std::string why;
    // Written with mode 0600 from the start: the token is never readable by others, not even for
    // a moment.
    if (!Engine::WriteFileAtomically(path_, Engine::ToCompactJson(j), &why)) {
        Engine::Log::Warning("social sign-in not kept for the next run: " + why);
        return false;
    }
    ::chmod(path_.c_str(), 0600);
    return true;
}

void TokenFile::Remove() const {
    // A file that is already gone counts as removed, so a second call is silent.
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
        Engine::Log::Warning(std::string("social sign-in file not removed: ") + std::strerror(errno));
}

}  // namespace Kestrel::Platform
