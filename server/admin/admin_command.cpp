/*
 * Carries out the operator's admin commands on the store. RunAdmin takes the storage options off
 * the front, opens the store and hands the rest to RunAdminCommand, which picks the command by its
 * leading words and splits what follows where the command takes options. Version items are JSON
 * texts kept under a title and a platform; PutVersion merges into them for single changes and
 * replaces them for seeds. Helpers report bad input by throwing, and RunAdminCommand turns that
 * into a message and an exit status.
 */
#include "server/admin/admin_command.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "engine/json_full.h"
#include "server/admin/episode_publisher.h"
#include "server/admin/tournament_turns.h"
#include "server/content/episode_files.h"
#include "server/devsocial/dev_social.h"
#include "server/store/store.h"

namespace Kestrel::Server {
namespace {
using Engine::Json;

const char* kVersionTable = "VersionData";

// Binary mode keeps the bytes as they are. A file that cannot be opened throws with its path,
// which RunAdminCommand reports with status 2.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Options of the form --name value after the positional arguments.
struct Args {
    std::vector<std::string> positional;
    // Names keep their leading dashes, so look-ups must ask for "--ttl", not "ttl".
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> flags;

    // Gives null when the option is absent, which differs from an option given with empty text.
    // The first of several wins: "--ttl 60 --ttl 90" gives 60. The pointer leads into this Args
    // and is good only while it lives and its options do not change.
    const std::string* Option(const std::string& name) const {
        for (const auto& [k, v] : options)
            if (k == name) return &v;
        return nullptr;
    }
    bool Flag(const std::string& name) const {
        for (const auto& f : flags)
            if (f == name) return true;
        return false;
    }
};

// Sorts the words from index from onwards. Only names in flagNames stand alone; any other word
// starting with "--" takes the next word as its value, whatever that looks like. So "--name
// --email x" gives the name "--email" and leaves x as a positional.
Args Split(const std::vector<std::string>& args, size_t from, std::initializer_list<const char*> flagNames) {
    Args a;
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& s = args[i];
        // Searching backwards from position 0 can match only at the start, so "a--b" stays
        // positional.
        if (s.rfind("--", 0) == 0) {
            bool isFlag = false;
            for (auto f : flagNames) isFlag = isFlag || s == f;
            if (isFlag) {
                a.flags.push_back(s);
            } else {
                if (i + 1 >= args.size()) throw std::runtime_error(s + " needs a value");
                a.options.emplace_back(s, args[++i]);
            }
        } else {
            a.positional.push_back(s);
        }
    }
    return a;
}

// Writes one version item. Without replace, stored members that are not named here survive:
// {"A":"1","B":"2"} given A as "3" becomes {"A":"3","B":"2"}. With replace, only the given members
// and the key remain.
void PutVersion(Store& store, const std::string& title, const std::string& platform, const Json& members,
                bool replace) {
    if (title.empty() || platform.empty()) throw std::runtime_error("a version item needs a title and a platform");
    Json item = Json::object();
    if (!replace)
        if (auto old = store.GetItem(kVersionTable, {title, platform})) Engine::ParseJson(*old, item);
    // Stored text that parses to a list or a number has no members to merge into, so the item
    // starts over as an object.
    if (!item.is_object()) item = Json::object();
    item["Title"] = title;
    item["Platform"] = platform;
    for (auto it = members.begin(); it != members.end(); ++it) {
        // The key comes from the arguments. Skipping these two keeps a file or seed from storing
        // an item whose own Title or Platform disagrees with the key it lies under.
        if (it.key() == "Title" || it.key() == "Platform") continue;
        // This throws before PutItem is reached, so one bad member leaves the stored item as it
        // was.
        if (!it.value().is_string())
            throw std::runtime_error("version member " + it.key() + " must be a text (the game reads texts)");
        item[it.key()] = it.value();
    }
    store.PutItem(kVersionTable, {title, platform}, Engine::ToCompactJson(item));
}

// Reads a whole number between least and INT32_MAX. The wider type lets a value such as 3000000000
// be compared and refused instead of being cut down by the cast.
int IntOption(const std::string& text, const char* name, int least) {
    size_t used = 0;
    long long n = 0;
    try {
        n = std::stoll(text, &used);
    } catch (...) {
        // Text without a number and a number too large for long long both end here; 0 marks them
        // as failed for the test below.
        used = 0;
    }
    // stoll stops at the first character it cannot use, so the whole text must have been consumed:
    // "12x" uses 2 of 3 characters and is refused.
    if (used == 0 || used != text.size() || n < least || n > INT32_MAX)
        throw std::runtime_error(std::string(name) + " needs a whole number from " + std::to_string(least));
    return static_cast<int>(n);
}

// Empty text passes; only a missing member or another type throws. The where text only serves the
// message.
std::string RequireString(const Json& obj, const char* member, const std::string& where) {
    auto it = obj.find(member);
    if (it == obj.end() || !it->is_string()) throw std::runtime_error(where + ": '" + member + "' must be a text");
    return it->get<std::string>();
}

// Absent and null both read as empty, but a value of another type still throws, so a number given
// as a name is reported and not dropped.
std::string OptionalString(const Json& obj, const char* member, const std::string& where) {
    auto it = obj.find(member);
    if (it == obj.end() || it->is_null()) return {};
    if (!it->is_string()) throw std::runtime_error(where + ": '" + member + "' must be a text");
    return it->get<std::string>();
}
}  // namespace

const char* const kAdminUsage =
    "usage: plumtide-server admin (--data DIR | --postgres URL) COMMAND\n"
    "  user add ID --name NAME [--email E] [--picture URL] [--password-stdin]\n"
    "  friend add A B | friend remove A B\n"
    "  token issue ID [--ttl SECONDS] [--scopes a,b,c]   prints a new access token\n"
    "  tokens purge                                       removes expired tokens\n"
    "  version set TITLE PLATFORM [Member=Value ...] [--file ITEM.json]\n"
    "  version show TITLE PLATFORM\n"
    "  tournament set TITLE PLATFORM --turn N (--end yyyy-MM-ddTHH:mm:ss.fffZ | --ends-in PERIOD) [--time S]\n"
    "                     announces turn N of the friends' tournament, ending then, with S seconds\n"
    "                     of play (default: the last turn's, else 60)\n"
    "  tournament advance TITLE PLATFORM --every PERIOD [--time S]\n"
    "                     starts the next turn when the current one has ended, ending on the\n"
    "                     schedule (PERIOD: 3600, 90m, 12h, 7d, 1w, hourly, daily, weekly)\n"
    "  episode publish FILE.ep --content DIR [--title plumtide] [--platform LinuxPlayer]\n"
    "                     copies an episode made by plumtide-levels pack into DIR/TITLE/episode/\n"
    "                     and announces its version in the version item's Episode member\n"
    "  seed FILE.json\n";

void ApplySeed(Store& store, const std::string& text) {
    Json j;
    std::string error;
    if (!Engine::ParseJson(text, j, &error) || !j.is_object()) throw std::runtime_error("seed is not a JSON object: " + error);
    struct User {
        std::string id, name, email, picture, password;
    };
    std::vector<User> users;
    std::vector<std::pair<std::string, std::string>> friends;
    std::vector<Json> versions;
    // Everything is checked before anything is written.
    if (auto it = j.find("users"); it != j.end()) {
        if (!it->is_array()) throw std::runtime_error("seed: 'users' must be a list");
        for (const auto& u : *it) {
            if (!u.is_object()) throw std::runtime_error("seed: each user is an object");
            // The fields are filled by position, so these calls must stay in the order in which
            // User declares its members.
            User x{RequireString(u, "id", "seed user"), OptionalString(u, "name", "seed user"),
                   OptionalString(u, "email", "seed user"), OptionalString(u, "picture", "seed user"),
                   OptionalString(u, "password", "seed user")};
            if (x.id.size() > 64 || !PlainSegment(x.id))
                throw std::runtime_error("seed: user id '" + x.id + "' is not 1 to 64 letters, digits, '_', '-' or '.'");
            // An absent, null or empty name falls back to the id, much as "user add" does without
            // --name.
            if (x.name.empty()) x.name = x.id;
            users.push_back(std::move(x));
        }
    }
    if (auto it = j.find("friends"); it != j.end()) {
        if (!it->is_array()) throw std::runtime_error("seed: 'friends' must be a list of pairs");
        for (const auto& f : *it) {
            if (!f.is_array() || f.size() != 2 || !f[0].is_string() || !f[1].is_string())
                throw std::runtime_error("seed: each friendship is a pair of ids");
            friends.emplace_back(f[0].get<std::string>(), f[1].get<std::string>());
        }
    }
    if (auto it = j.find("versions"); it != j.end()) {
        if (!it->is_array()) throw std::runtime_error("seed: 'versions' must be a list");
        for (const auto& v : *it) {
            if (!v.is_object()) throw std::runtime_error("seed: each version item is an object");
            // The results are dropped: these two calls only make sure that both members are texts,
            // which the write at the end takes for granted.
            RequireString(v, "Title", "seed version");
            RequireString(v, "Platform", "seed version");
            versions.push_back(v);
        }
    }
    // Users of this same seed count as known although they are not stored yet, so one file can
    // bring in two users and their friendship. Other ids are looked up in the store.
    auto known = [&](const std::string& id) {
        for (const auto& u : users)
            if (u.id == id) return true;
        return store.GetSocialUser(id).has_value();
    };
    for (const auto& [a, b] : friends)
        if (a == b || !known(a) || !known(b))
            throw std::runtime_error("seed: friendship " + a + " / " + b + " names an unknown user or the same one twice");
    // Users go in first, so that both ends of a friendship exist by the time it is set.
    for (const auto& u : users) DevSocial::CreateUser(store, u.id, u.name, u.email, u.picture, u.password);
    for (const auto& [a, b] : friends) store.SetFriendship(a, b, true);
    // Replacing means that a seeded version item loses any stored member the seed does not name.
    for (const auto& v : versions) PutVersion(store, v["Title"].get<std::string>(), v["Platform"].get<std::string>(), v, true);
}

// Tries the commands one after the other; the branch that matches does its work and returns.
// Status 0 means done, 1 a store failure or a version item that is not there, 2 a wrong command or
// input.
int RunAdminCommand(Store& store, const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                    std::ostream& err) {
    // Compares only the leading words, so the count of the rest is checked in each branch. The
    // size test comes first and keeps the indexing below within args.
    auto is = [&](std::initializer_list<const char*> words) {
        if (args.size() < words.size()) return false;
        size_t i = 0;
        for (auto w : words)
            if (args[i++] != w) return false;
        return true;
    };
    try {
        if (is({"user", "add"})) {
            Args a = Split(args, 2, {"--password-stdin"});
            if (a.positional.size() != 1) throw std::runtime_error("user add ID --name NAME");
            const std::string* name = a.Option("--name");
            std::string password;
            // Takes one line, without its line end, so the password need not appear among the
            // command's arguments. Without the flag it stays empty.
            if (a.Flag("--password-stdin")) std::getline(in, password);
            DevSocial::CreateUser(store, a.positional[0], name ? *name : a.positional[0],
                                  a.Option("--email") ? *a.Option("--email") : "",
                                  a.Option("--picture") ? *a.Option("--picture") : "", password);
            out << "user " << a.positional[0] << " saved\n";
            return 0;
        }
        if (is({"friend", "add"}) || is({"friend", "remove"})) {
            if (args.size() != 4) throw std::runtime_error("friend add|remove A B");
            bool add = args[1] == "add";
            // Only adding asks for both accounts; a removal goes to the store even if one of the
            // ids has no account.
            if (add && (!store.GetSocialUser(args[2]) || !store.GetSocialUser(args[3])))
                throw std::runtime_error("both users must exist");
            if (args[2] == args[3]) throw std::runtime_error("a user cannot befriend himself");
            store.SetFriendship(args[2], args[3], add);
            out << (add ? "friends: " : "no longer friends: ") << args[2] << " " << args[3] << "\n";
            return 0;
        }
        if (is({"token", "issue"})) {
            Args a = Split(args, 2, {});
            if (a.positional.size() != 1) throw std::runtime_error("token issue ID");
            if (!store.GetSocialUser(a.positional[0])) throw std::runtime_error("unknown user " + a.positional[0]);
            // Without --ttl a token lasts 60 days, which is 5184000 seconds.
            int64_t ttl = 60LL * 24 * 3600;
            if (const std::string* t = a.Option("--ttl")) ttl = std::stoll(*t);
            if (ttl <= 0) throw std::runtime_error("--ttl must be positive");
            const std::string* scopes = a.Option("--scopes");
            out << DevSocial::IssueToken(store, a.positional[0], ttl, scopes ? *scopes : DevSocial::kAllScopes) << "\n";
            return 0;
        }
        if (is({"tokens", "purge"})) {
            out << store.DeleteExpiredTokens(NowMs()) << " expired tokens removed\n";
            return 0;
        }
        if (is({"version", "set"})) {
            Args a = Split(args, 2, {});
            if (a.positional.size() < 2) throw std::runtime_error("version set TITLE PLATFORM [Member=Value ...]");
            Json members = Json::object();
            // The file is read before the Member=Value words are applied, so a word wins over the
            // file: A as "1" in the file and "A=2" on the command line store "2".
            if (const std::string* file = a.Option("--file")) {
                if (!Engine::ParseJson(ReadFile(*file), members) || !members.is_object())
                    throw std::runtime_error(*file + " is not a JSON object");
            }
            for (size_t i = 2; i < a.positional.size(); ++i) {
                // Cut at the first '=', so later ones belong to the value: "Link=a=b" sets Link to
                // "a=b". "A=" sets an empty text, while "=x" has no member name and is refused.
                size_t eq = a.positional[i].find('=');
                if (eq == std::string::npos || eq == 0) throw std::runtime_error("expected Member=Value: " + a.positional[i]);
                members[a.positional[i].substr(0, eq)] = a.positional[i].substr(eq + 1);
            }
            PutVersion(store, a.positional[0], a.positional[1], members, false);
            // Read back from the store, so the output shows the merged item and not just the
            // members given here.
            out << *store.GetItem(kVersionTable, {a.positional[0], a.positional[1]}) << "\n";
            return 0;
        }
        if (is({"version", "show"})) {
            if (args.size() != 4) throw std::runtime_error("version show TITLE PLATFORM");
            auto item = store.GetItem(kVersionTable, {args[2], args[3]});
            if (!item) {
                err << "no version item for " << args[2] << " / " << args[3] << "\n";
                return 1;
            }
            out << *item << "\n";
            return 0;
        }
        if (is({"tournament", "set"})) {
            Args a = Split(args, 2, {});
            if (a.positional.size() != 2) throw std::runtime_error("tournament set TITLE PLATFORM --turn N --end UTC");
            const std::string* turnText = a.Option("--turn");
            const std::string* end = a.Option("--end");
            const std::string* endsIn = a.Option("--ends-in");
            // The two negations are equal when both ends are given or neither is, so exactly one
            // must be present.
            if (!turnText || (!end == !endsIn)) throw std::runtime_error("tournament set needs --turn and one of --end, --ends-in");
            TournamentTurn t;
            t.turn = IntOption(*turnText, "--turn", 0);
            std::optional<int64_t> endMs;
            if (end) {
                endMs = ParseUtcMs(*end);
                if (!endMs) throw std::runtime_error("--end must look like 2026-03-12T00:00:00.000Z");
            } else {
                const std::optional<int64_t> period = ParsePeriodMs(*endsIn);
                if (!period) throw std::runtime_error("--ends-in must be a period such as 3600, 12h or 7d");
                // The period counts from the moment the command runs, not from the end of the turn
                // stored before.
                endMs = NowMs() + *period;
            }
            t.endMs = *endMs;
            const std::optional<TournamentTurn> old = ReadTournament(store, a.positional[0], a.positional[1]);
            // The play time comes from --time, else from the stored turn, else it is 60. With a
            // stored turn of 90 seconds and no --time, the new turn gets 90 too. The old turn has
            // to be read before WriteTournament puts the new one in its place.
            t.time = a.Option("--time") ? IntOption(*a.Option("--time"), "--time", 1) : old ? old->time : 60;
            WriteTournament(store, a.positional[0], a.positional[1], t);
            out << *store.GetItem(kVersionTable, {a.positional[0], a.positional[1]}) << "\n";
            return 0;
        }
        if (is({"tournament", "advance"})) {
            Args a = Split(args, 2, {});
            if (a.positional.size() != 2) throw std::runtime_error("tournament advance TITLE PLATFORM --every PERIOD");
            const std::string* every = a.Option("--every");
            // A missing --every and one that cannot be read both end as an empty period, so one
            // message covers them.
            const std::optional<int64_t> period = every ? ParsePeriodMs(*every) : std::nullopt;
            if (!period) throw std::runtime_error("tournament advance needs --every PERIOD (3600, 12h, 7d, weekly ...)");
            // -1 stands for "not given". IntOption refuses anything below 1, so the operator
            // cannot enter it.
            const int time = a.Option("--time") ? IntOption(*a.Option("--time"), "--time", 1) : -1;
            const bool advanced = AdvanceTournament(store, a.positional[0], a.positional[1], *period, time, NowMs());
            // A turn that still runs is no error: the status stays 0, so a scheduled job can call
            // this more often than turns end.
            if (!advanced) out << "the current turn still runs\n";
            // Here the item may be absent, unlike after the commands that have just written it,
            // hence the test before printing.
            if (auto item = store.GetItem(kVersionTable, {a.positional[0], a.positional[1]})) out << *item << "\n";
            return 0;
        }
        if (is({"episode", "publish"})) {
            Args a = Split(args, 2, {});
            if (a.positional.size() != 1) throw std::runtime_error("episode publish FILE.ep --content DIR");
            const std::string* content = a.Option("--content");
            const std::string title = a.Option("--title") ? *a.Option("--title") : "plumtide";
            const std::string platform = a.Option("--platform") ? *a.Option("--platform") : "LinuxPlayer";
            std::string member;
            // The Episode member is a text that itself holds JSON, the announced version of each
            // episode. An absent or unreadable one leaves member empty, which Publish takes as
            // nothing announced.
            if (auto old = store.GetItem(kVersionTable, {title, platform})) {
                Json item;
                if (Engine::ParseJson(*old, item) && item.is_object() && item.contains("Episode") && item["Episode"].is_string())
                    member = item["Episode"].get<std::string>();
            }
            // The file must be in place before the version item names it, or games could be told
            // of an episode that is not there. If the store write below fails, the same command
            // can be run again: Publish finds the identical file, reports it as unchanged, and the
            // announcement is then made.
            PublishedEpisode done =
                EpisodePublisher::Publish(a.positional[0], content ? *content : std::string(), title, member);
            Json members = Json::object();
            members["Episode"] = done.episodeMember;
            // Merged, not replaced, so the item's other members, such as the tournament's, stay.
            PutVersion(store, title, platform, members, false);
            out << (done.unchanged ? "already published: " : "published: ") << done.path << "\n"
                << *store.GetItem(kVersionTable, {title, platform}) << "\n";
            return 0;
        }
        if (is({"seed"})) {
            if (args.size() != 2) throw std::runtime_error("seed FILE.json");
            ApplySeed(store, ReadFile(args[1]));
            out << "seed applied\n";
            return 0;
        }
        // Reached only when no command matched.
        err << kAdminUsage;
        return 2;
    } catch (const StoreError& e) {
        // A store failure ends with 1 and the other exceptions below with 2, so a script can tell
        // the two apart.
        err << "plumtide-server admin: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "plumtide-server admin: " << e.what() << "\n";
        return 2;
    }
}

// Opens the store that the leading options name and runs the command on it. Storage options count
// only in front of the command; after it they are ordinary words of that command.
int RunAdmin(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    StoreOptions so;
    size_t i = 0;
    // Stops at the first word that is not a storage option, or when no value follows. With "--data
    // d tokens purge" i ends at 2, the index of "tokens". A repeated option keeps its last value.
    while (i + 1 < args.size() && (args[i] == "--data" || args[i] == "--postgres")) {
        (args[i] == "--data" ? so.sqliteDir : so.postgresUrl) = args[i + 1];
        i += 2;
    }
    if (so.sqliteDir.empty() && so.postgresUrl.empty()) {
        // The environment is asked only when the options named no store, so an explicit --data is
        // not overridden by it.
        if (const char* env = std::getenv("PLUMTIDE_POSTGRES_URL")) so.postgresUrl = env;
    }
    if (so.sqliteDir.empty() && so.postgresUrl.empty()) {
        err << kAdminUsage;
        return 2;
    }
    so.connections = 2;
    std::unique_ptr<Store> store;
    try {
        // Opening has its own handler, because RunAdminCommand's handlers cover only what happens
        // once a store is there.
        store = OpenStore(so);
    } catch (const std::exception& e) {
        err << "plumtide-server admin: " << e.what() << "\n";
        return 1;
    }
    return RunAdminCommand(*store, std::vector<std::string>(args.begin() + static_cast<long>(i), args.end()), in, out, err);
}

}  // namespace Kestrel::Server
