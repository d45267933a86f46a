#pragma once
// Publishing an episode update: the file made by `plumtide-levels pack` goes into the folder the
// server serves, and only then is its version announced in the version item, so a game that
// hears of a version always finds its file.
#include <optional>
#include <string>

namespace Kestrel::Server {

struct PublishedEpisode {
    std::string key;      // "ep_0002", as the version item's Episode member names it
    int version = 0;
    std::string path;     // where the file now lies
    bool unchanged = false;  // the same file was published before
    std::string episodeMember;  // the version item's Episode member announcing it
};

class EpisodePublisher {
public:
    // Checks `file` (named ep_NNNN_vVV.ep; plain or compressed episode text whose "version" is VV
    // and that has levels) and copies it to <contentDir>/<title>/episode/; `episodeMember` is the
    // version item's Episode member as it stands. Refuses a version below the one announced
    // there (games that hold the newer one would never come back to it) and a different file
    // under a name already published (games that have that version would never fetch the new
    // one). Throws std::runtime_error saying why, having copied nothing.
    static PublishedEpisode Publish(const std::string& file, const std::string& contentDir, const std::string& title,
                                    const std::string& episodeMember);
    // The version announced for `key` in the text of an Episode member; none when it is absent
    // or the text is not an object.
    static std::optional<int> Announced(const std::string& episodeMember, const std::string& key);
    // The Episode member text with `key` announced at `version` (other episodes kept).
    static std::string Announce(const std::string& episodeMember, const std::string& key, int version);
};

}  // namespace Kestrel::Server
