/*
 * Turns the command line and four environment variables into one ServeOptions and holds the usage
 * text. ParseServeOptions takes the storage URL and the pool id from the environment first, walks
 * the arguments left to right so that options overwrite them, and only then fills in the default
 * directory, reads the secrets and checks values that depend on each other. The first failure ends
 * parsing with a message in `error`. The options may be partly filled by then, so a caller must
 * not use them.
 */
#include "server/server_options.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "server/admin/tournament_turns.h"
#include "server/gateway/identity_api.h"

namespace Kestrel::Server {
namespace {

// Many editors end a file with a newline that would otherwise become part of the secret, so line
// ends and spaces are cut from the end. Leading spaces and any tabs stay. An empty file counts as
// read and gives an empty secret.
bool ReadSecretFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return true;
}

// stoll throws on text without a number and on overflow, which ends here as false. It also stops
// quietly at the first character that is no digit, so `used` must reach the end: "80x" reads 80
// with used 2 of 3 and is refused. `out` may hold the refused value afterwards.
bool Number(const std::string& text, long long lo, long long hi, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(text, &used);
        return used == text.size() && out >= lo && out <= hi;
    } catch (...) {
        return false;
    }
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A secret from `file` when one is given, else from the environment variable.
bool ReadSecret(const std::string& file, const char* envName, std::string& out, std::string& error) {
    if (file.empty()) {
        // An unset variable is no error here. It leaves `out` empty, and the caller decides
        // whether the secret is required.
        out = Env(envName);
        return true;
    }
    if (ReadSecretFile(file, out)) return true;
    error = "cannot read " + file;
    return false;
}
}  // namespace

// main prints this on --help and after a parse error. The defaults in it are plain text, so
// changing one elsewhere, such as `plumtide-data` below, means editing this text too.
const char* const kServeUsage =
    "usage: plumtide-server [serve] [options]\n"
    "       plumtide-server admin (--data DIR | --postgres URL) COMMAND   (see: plumtide-server admin)\n"
    "       plumtide-server --version\n"
    "storage:\n"
    "  --data DIR                 embedded SQLite in DIR (default ./plumtide-data)\n"
    "  --postgres URL             PostgreSQL instead (also PLUMTIDE_POSTGRES_URL)\n"
    "  --db-connections N         database connections of this process (default: SQLite twice the\n"
    "                             cores, 4 to 64; PostgreSQL the cores, 4 to 32)\n"
    "network:\n"
    "  --listen HOST              address to listen on (default 127.0.0.1)\n"
    "  --port N                   port (default 8080; 0 picks a free one)\n"
    "  --port-file FILE           write the bound port to FILE once listening\n"
    "  --public-url URL           how clients reach this server (links in social answers)\n"
    "  --threads N                request workers; the database calls run on them (default: as many\n"
    "                             as the database connections, 4 at least)\n"
    "  --io-threads N             threads that serve the connections (default: a third of the\n"
    "                             cores, 1 to 6)\n"
    "  --max-body BYTES           largest request body (default 1048576)\n"
    "  --request-timeout S        a whole request must arrive within S seconds (default 10)\n"
    "  --idle-timeout S           idle keep-alive connections are closed after S seconds (default 60)\n"
    "  --max-connections-per-address N   open connections of one client address (default 256; 0: no\n"
    "                             cap, e.g. behind a load balancer that connects from its own address)\n"
    "  --max-connections N        all open connections (default: the open-file limit less 256)\n"
    "  --rate-limit N             requests per second per client address (default 0: off)\n"
    "  --rate-burst N             burst allowance of the rate limit (default: the rate)\n"
    "  --access-log               one JSON line per request on standard error: method, route,\n"
    "                             status, milliseconds (never paths, bodies or keys)\n"
    "gateway:\n"
    "  --api-key-file FILE        the game's API key (or PLUMTIDE_API_KEY); required\n"
    "  --identity-pool-id ID      the identity pool syncs must name (or PLUMTIDE_IDENTITY_POOL_ID)\n"
    "  --max-batch-keys N         keys one batch read may carry (default 1000)\n"
    "  --content DIR              episode files, served as /games/<title>/episode/<file>\n"
    "                             from DIR/<title>/episode/<file>\n"
    "social network:\n"
    "  --dev-social               serve the development social network under /social/\n"
    "  --social-app-id ID         application id of the social network (default plumtide-dev)\n"
    "  --social-app-secret-file F its secret (or PLUMTIDE_SOCIAL_APP_SECRET)\n"
    "  --social-url URL           check access tokens with URL/debug_token instead of the stand-in\n"
    "  --token-cache-seconds S    how long a token check of --social-url is trusted (default 60: a\n"
    "                             token revoked there works here for up to S seconds; 0 checks\n"
    "                             every request). The stand-in's tokens are checked every time.\n"
    "  --seed FILE                apply a seed file (users, friendships, version items) at start\n"
    "tournament:\n"
    "  --tournament-every PERIOD  start the friends' tournament's next turn whenever one ends, each\n"
    "                             ending PERIOD after the last (3600, 90m, 12h, 7d, 1w, hourly,\n"
    "                             daily, weekly); any number of servers may share the store\n"
    "  --tournament-game T/P      the version item whose turns these are (default plumtide/LinuxPlayer)\n"
    "  --tournament-time S        seconds of play of a new turn (default: the last turn's, else 60)\n";

// Options are branches of one chain: `value` or `number` fetches the argument, if the option has
// one. A new option needs a branch here and a line in kServeUsage. A repeated option overwrites
// its earlier value.
bool ParseServeOptions(const std::vector<std::string>& argsIn, ServeOptions& o, std::string& error) {
    std::vector<std::string> args = argsIn;
    if (!args.empty() && args[0] == "serve") args.erase(args.begin());
    std::string apiKeyFile, secretFile;
    o.store.postgresUrl = Env("PLUMTIDE_POSTGRES_URL");
    o.gateway.identityPoolId = Env("PLUMTIDE_IDENTITY_POOL_ID");
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it stands, even one that begins with dashes, and steps `i`
        // onto it so that the loop does not read it as an option. `a` still refers to the option's
        // own name, which the messages use.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // Both ends of the range are allowed, and the message names them. `out` must only be used
        // after a true result.
        auto number = [&](long long lo, long long hi, long long& out) {
            std::string v;
            if (!value(v)) return false;
            if (!Number(v, lo, hi, out)) {
                error = a + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi);
                return false;
            }
            return true;
        };
        long long n = 0;
        std::string s;
        if (a == "--data") {
            if (!value(o.store.sqliteDir)) return false;
            // Drops a URL that came from PLUMTIDE_POSTGRES_URL or an earlier --postgres, so that
            // the directory named here is the only storage choice left.
            o.store.postgresUrl.clear();
        } else if (a == "--postgres") {
            if (!value(o.store.postgresUrl)) return false;
        } else if (a == "--db-connections") {
            if (!number(1, 1024, n)) return false;
            o.store.connections = static_cast<size_t>(n);
        } else if (a == "--listen") {
            if (!value(o.http.host)) return false;
        } else if (a == "--port") {
            if (!number(0, 65535, n)) return false;
            o.http.port = static_cast<int>(n);
        } else if (a == "--port-file") {
            if (!value(o.portFile)) return false;
        } else if (a == "--public-url") {
            if (!value(o.gateway.social.publicUrl)) return false;
        } else if (a == "--threads") {
            if (!number(1, 100000, n)) return false;
            o.http.threads = static_cast<size_t>(n);
        } else if (a == "--io-threads") {
            if (!number(1, 256, n)) return false;
            o.http.ioThreads = static_cast<size_t>(n);
        } else if (a == "--request-timeout") {
            if (!number(1, 3600, n)) return false;
            // The upper bound keeps the product inside an int: 3600 s is 3600000 ms, and 86400 s
            // for the idle timeout is 86400000 ms.
            o.http.requestTimeoutMs = static_cast<int>(n * 1000);
        } else if (a == "--idle-timeout") {
            if (!number(1, 86400, n)) return false;
            o.http.idleTimeoutMs = static_cast<int>(n * 1000);
        } else if (a == "--max-connections-per-address") {
            if (!number(0, 10'000'000, n)) return false;
            o.http.maxConnectionsPerAddress = static_cast<size_t>(n);
        } else if (a == "--max-connections") {
            if (!number(1, 10'000'000, n)) return false;
            o.http.maxConnections = static_cast<size_t>(n);
        } else if (a == "--token-cache-seconds") {
            if (!number(0, 86400, n)) return false;
            o.gateway.tokenCacheMs = n * 1000;
        } else if (a == "--max-batch-keys") {
            if (!number(1, 100000, n)) return false;
            o.gateway.maxBatchGetKeys = static_cast<size_t>(n);
        } else if (a == "--max-body") {
            // From 1 KiB to 64 MiB, as 64 << 20 is 67108864 bytes.
            if (!number(1024, 64LL << 20, n)) return false;
            o.http.maxBodyBytes = o.gateway.maxBodyBytes = static_cast<size_t>(n);
        } else if (a == "--rate-limit") {
            if (!number(0, 10'000'000, n)) return false;
            o.gateway.rateLimit = static_cast<double>(n);
        } else if (a == "--rate-burst") {
            if (!number(1, 10'000'000, n)) return false;
            o.gateway.rateBurst = static_cast<double>(n);
        } else if (a == "--access-log") {
            o.http.accessLog = true;
        } else if (a == "--api-key-file") {
            if (!value(apiKeyFile)) return false;
        } else if (a == "--identity-pool-id") {
            if (!value(o.gateway.identityPoolId)) return false;
        } else if (a == "--content") {
            if (!value(o.gateway.contentDir)) return false;
        } else if (a == "--dev-social") {
            o.gateway.devSocial = true;
        } else if (a == "--social-app-id") {
            if (!value(o.gateway.social.appId)) return false;
        } else if (a == "--social-app-secret-file") {
            if (!value(secretFile)) return false;
        } else if (a == "--social-url") {
            if (!value(o.socialUrl)) return false;
        } else if (a == "--tournament-every") {
            if (!value(s)) return false;
            const std::optional<int64_t> period = ParsePeriodMs(s);
            if (!period) {
                error = "--tournament-every needs a period such as 3600, 12h, 7d or weekly";
                return false;
            }
            o.tournament.periodMs = *period;
        } else if (a == "--tournament-game") {
            if (!value(s)) return false;
            const size_t slash = s.find('/');
            // The first slash splits the name, and both sides must have text.
            // `plumtide/LinuxPlayer` has it at 8 and gives `plumtide` and `LinuxPlayer`; `/x`,
            // `x/` and `x` are refused, while `a/b/c` gives `a` and `b/c`.
            if (slash == std::string::npos || slash == 0 || slash + 1 == s.size()) {
                error = "--tournament-game needs TITLE/PLATFORM";
                return false;
            }
            o.tournament.title = s.substr(0, slash);
            o.tournament.platform = s.substr(slash + 1);
        } else if (a == "--tournament-time") {
            // Starts at 1 because a negative value stands for the last turn's time in
            // TournamentSchedule.
            if (!number(1, 86400, n)) return false;
            o.tournament.time = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!value(o.seedFile)) return false;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // The default directory is used only when neither the environment nor an option chose a
    // storage, so this has to wait until the arguments are read.
    if (o.store.postgresUrl.empty() && o.store.sqliteDir.empty()) o.store.sqliteDir = "plumtide-data";
    // Secrets are read after the loop, when it is known whether a file was named; a named file
    // wins over the environment variable. An empty API key stops the start, while an empty social
    // secret is let through.
    if (!ReadSecret(apiKeyFile, "PLUMTIDE_API_KEY", o.gateway.apiKey, error)) return false;
    if (o.gateway.apiKey.empty()) {
        error = "no API key: give --api-key-file FILE or set PLUMTIDE_API_KEY";
        return false;
    }
    if (!ReadSecret(secretFile, "PLUMTIDE_SOCIAL_APP_SECRET", o.gateway.social.appSecret, error)) return false;
    // Checked here since the id can come from the environment or from an option. An empty id
    // passes and leaves the pool unset.
    if (!o.gateway.identityPoolId.empty() && !WellFormedPoolId(o.gateway.identityPoolId)) {
        error = "--identity-pool-id must look like region:uuid";
        return false;
    }
    // Tested after the loop, so --rate-burst may stand before --rate-limit. A --rate-limit of 0
    // means off and is refused together with a burst.
    if (o.gateway.rateBurst > 0 && o.gateway.rateLimit <= 0) {
        error = "--rate-burst needs --rate-limit";
        return false;
    }
    // Without --max-body the two limits would keep their separate defaults; the gateway's value is
    // the one that counts.
    o.http.maxBodyBytes = o.gateway.maxBodyBytes;
    return true;
}

}  // namespace Kestrel::Server
