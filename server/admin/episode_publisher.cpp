/*
 * Checks an episode file and copies it into the folder of served content. Publish takes episode
 * and version from the file name, unpacks the text to look inside, and goes on only if the inner
 * version agrees and no higher one is announced. The file is copied in its stored form, not the
 * unpacked one. The new Episode member is returned, and storing it is left to the caller.
 */
#include "server/admin/episode_publisher.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "engine/codec.h"
#include "engine/json_full.h"
#include "engine/key_value_store.h"
#include "server/content/episode_files.h"

namespace Kestrel::Server {
namespace {
using Engine::Json;
namespace fs = std::filesystem;

constexpr size_t kMaxEpisodeJsonDepth = 64;

// The whole text must be a number that fits an int: "04" gives 4, while "4a", "+4" and empty text
// give nothing. A minus sign does get through, so ParseName tests the range itself.
std::optional<int> Digits(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// The key an episode is announced under: "ep_0002".
std::string EpisodeKey(int episode) {
    // Room for any int: "ep_", at most 11 characters and the closing null make 15.
    char key[16];
    std::snprintf(key, sizeof key, "ep_%04d", episode);
    return key;
}

// "ep_0002_v04.ep" gives 2 and 4, in the names the game asks for.
bool ParseName(const std::string& name, int& episode, int& version) {
    if (!name.starts_with("ep_") || !name.ends_with(".ep")) return false;
    // Prefix and suffix cannot overlap, so a name that has both is at least 6 characters long and
    // the subtraction does not wrap.
    const std::string_view middle = std::string_view(name).substr(3, name.size() - 6);
    const size_t v = middle.find("_v");
    // Asks for four or more episode digits and two or more version digits. In "0002_v04" v is 4
    // and 8 - 4 - 2 leaves 2, which just passes.
    if (v == std::string_view::npos || v < 4 || middle.size() - v - 2 < 2) return false;
    auto e = Digits(middle.substr(0, v)), n = Digits(middle.substr(v + 2));
    if (!e || !n || *e < 1 || *e > 9999 || *n < 0) return false;
    episode = *e;
    version = *n;
    // Only the very name the game asks for: "ep_00002_v4.ep" would be announced as episode 2,
    // version 4, and the game would look for "ep_0002_v04.ep" in vain.
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "_v%02d.ep", version);
    return name == EpisodeKey(episode) + suffix;
}

// The episode text as the game reads it: Base64 of a little-endian length and a bzip2 stream, or
// plain JSON.
std::string EpisodeJson(const std::string& stored) {
    std::string bytes;
    // '{' is no Base64 character, so it marks plain JSON. Text that does not decode, or gives
    // under 4 bytes, is returned as it is and left to the JSON parser to refuse.
    if (!stored.empty() && stored.front() != '{' && Engine::Base64Decode(stored, bytes) && bytes.size() >= 4) {
        uint32_t n = 0;
        // The lowest byte comes first: 16, 1, 0, 0 give 16 + 256 = 272. Going through uint8_t
        // keeps a byte above 127 from spreading its sign into the higher bits.
        for (int i = 0; i < 4; ++i) n |= uint32_t(uint8_t(bytes[size_t(i)])) << (8 * i);
        // The claimed length is bounded before it is passed on as the limit for unpacking.
        if (n > EpisodeFiles::kMaxFileBytes * 8) throw std::runtime_error("the packed text claims " + std::to_string(n) + " bytes");
        std::string out;
        Engine::Bzip2Result r = Engine::Bzip2Decompress(std::string_view(bytes).substr(4), out, n);
        if (r != Engine::Bzip2Result::Ok) throw std::runtime_error(std::string("the packed text does not unpack: ") + Engine::Bzip2ResultText(r));
        if (out.size() != n) throw std::runtime_error("the packed text is not as long as it says");
        return out;
    }
    return stored;
}

// An integer from a JSON number or the text of one, as the game reads versions.
std::optional<int> IntegerOf(const Json& v) {
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_string()) return Digits(v.get<std::string>());
    return std::nullopt;
}

// Empty or damaged text counts as an empty object, so Announced finds nothing in it and Announce
// starts a new one.
Json EpisodeObject(const std::string& member) {
    Json j;
    if (member.empty() || !Engine::ParseJson(member, j) || !j.is_object()) return Json::object();
    return j;
}
}  // namespace

// All checks come before the folder is made, so a refused file leaves the content folder as it
// was.
PublishedEpisode EpisodePublisher::Publish(const std::string& file, const std::string& contentDir,
                                           const std::string& title, const std::string& episodeMember) {
    if (contentDir.empty()) throw std::runtime_error("episode publish needs --content DIR (the folder the server serves)");
    // The title becomes a folder name in the path below, so it has to be a single plain segment.
    if (!PlainSegment(title)) throw std::runtime_error("'" + title + "' is not a plain title");
    const std::string name = fs::path(file).filename().string();
    int episode = 0, version = 0;
    if (!ParseName(name, episode, version))
        throw std::runtime_error(name + " is not named ep_NNNN_vVV.ep (as plumtide-levels pack names it)");
    std::string stored, why;
    if (!Engine::ReadWholeFile(file, stored, EpisodeFiles::kMaxFileBytes, &why)) throw std::runtime_error(why);

    Json doc;
    std::string error;
    if (!Engine::ParseJson(EpisodeJson(stored), doc, &error, kMaxEpisodeJsonDepth) || !doc.is_object())
        throw std::runtime_error(name + " is not an episode: " + (error.empty() ? "not a JSON object" : error));
    auto levels = doc.find("levels");
    if (levels == doc.end() || !levels->is_array() || levels->empty()) throw std::runtime_error(name + " has no levels");
    auto inner = doc.find("version");
    // A missing or unreadable version stays empty, which compares unequal to any number and is
    // refused below.
    std::optional<int> innerVersion = inner == doc.end() ? std::nullopt : IntegerOf(*inner);
    // A game keeps downloading a file whose own version is below the one announced.
    if (innerVersion != version)
        throw std::runtime_error(name + " holds version " + (innerVersion ? std::to_string(*innerVersion) : "none") +
                                 ", not the " + std::to_string(version) + " of its name");

    PublishedEpisode out;
    out.key = EpisodeKey(episode);
    out.version = version;
    out.episodeMember = Announce(episodeMember, out.key, version);
    // An equal version passes, so a publication can be repeated: with 4 announced, 4 and 5 go on
    // and 3 is refused.
    if (std::optional<int> announced = Announced(episodeMember, out.key); announced && *announced > version)
        throw std::runtime_error("version " + std::to_string(*announced) + " of " + out.key +
                                 " is announced already; publish a higher one");
    const fs::path folder = fs::path(contentDir) / title / "episode";
    out.path = (folder / name).string();
    std::string existing;
    std::error_code ec;
    if (fs::exists(out.path, ec)) {
        if (!Engine::ReadWholeFile(out.path, existing, EpisodeFiles::kMaxFileBytes, &why)) throw std::runtime_error(why);
        // The stored bytes are compared, so the same levels packed differently also count as other
        // content.
        if (existing != stored)
            throw std::runtime_error(out.path + " exists with other levels; games that have version " +
                                     std::to_string(version) + " would never fetch them: publish a higher version");
        out.unchanged = true;
        return out;
    }
    fs::create_directories(folder, ec);
    if (ec) throw std::runtime_error("cannot create " + folder.string() + ": " + ec.message());
    if (!Engine::WriteFileAtomically(out.path, stored, &why)) throw std::runtime_error(why);
    return out;
}

std::optional<int> EpisodePublisher::Announced(const std::string& episodeMember, const std::string& key) {
    Json j = EpisodeObject(episodeMember);
    auto it = j.find(key);
    return it == j.end() ? std::nullopt : IntegerOf(*it);
}

// Sets one key and keeps the rest: {"ep_0001":3} with "ep_0002" and 4 becomes
// {"ep_0001":3,"ep_0002":4}. It would also lower a version; the check in Publish prevents that.
std::string EpisodePublisher::Announce(const std::string& episodeMember, const std::string& key, int version) {
    Json j = EpisodeObject(episodeMember);
    j[key] = version;
    return Engine::ToCompactJson(j);
}

}  // namespace Kestrel::Server
