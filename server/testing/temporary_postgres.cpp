/*
 * Sets up and takes down a private PostgreSQL cluster for as long as one object lives. Start finds
 * the server programs, picks the user to run them as, lets initdb finish in a new temporary
 * folder, appends its settings and then polls the server until it answers. The object records the
 * folder and the server's process id as soon as they exist, so the destructor can undo a start
 * that threw halfway. FreshSchemaUrl and DropSchema need no such object: they open a short
 * connection of their own to whatever base URL they get.
 */
#include "server/testing/temporary_postgres.h"

#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Kestrel::Server::Testing {
namespace {

// The environment variable wins and is returned unchecked. Otherwise the highest installed version
// from 30 down to 10 that has both programs is used.
std::string BinDir() {
    if (const char* env = std::getenv("PLUMTIDE_PG_BINDIR")) return env;
    // Debian keeps the server programs per major version.
    for (int v = 30; v >= 10; --v) {
        std::string dir = "/usr/lib/postgresql/" + std::to_string(v) + "/bin";
        if (::access((dir + "/initdb").c_str(), X_OK) == 0 && ::access((dir + "/postgres").c_str(), X_OK) == 0)
            return dir;
    }
    for (const char* dir : {"/usr/local/pgsql/bin", "/usr/bin"})
        if (::access((std::string(dir) + "/initdb").c_str(), X_OK) == 0) return dir;
    throw std::runtime_error("PostgreSQL server programs (initdb, postgres) not found; install the postgresql "
                             "package (scripts/install-deps does) or set PLUMTIDE_PG_BINDIR or "
                             "PLUMTIDE_TEST_POSTGRES_URL");
}

struct RunAs {
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Without root, `drop` stays false and Spawn leaves the credentials alone, since only root could
// change them.
RunAs Unprivileged() {
    RunAs r;
    if (::geteuid() != 0) return r;
    for (const char* name : {"postgres", "nobody"}) {
        if (passwd* pw = ::getpwnam(name)) {
            r.drop = true;
            r.uid = pw->pw_uid;
            r.gid = pw->pw_gid;
            return r;
        }
    }
    throw std::runtime_error("running as root and neither a 'postgres' nor a 'nobody' user exists for initdb");
}

// Starts `argv` as the unprivileged user with output to `log`; with `tiedToUs` it gets SIGQUIT
// when this process dies.
pid_t Spawn(const std::vector<std::string>& argv, const RunAs& as, const std::string& log, bool tiedToUs) {
    // Built before the fork, so the child has nothing to allocate. The pointers borrow from
    // `argv`, and execv needs the closing null.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Opened with the caller's rights, before the change of user; the descriptor stays usable
        // afterwards. Appending lets initdb and the server share one log.
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        // Groups go first and the user last: once root is given up, the process may no longer
        // change its groups.
        if (as.drop && (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0)) _exit(126);
        // After the change of user: a change of credentials clears the parent-death signal.
        if (tiedToUs) {
            ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
            // The parent may have died between the fork and the prctl call, and then no signal
            // would ever come. A changed parent id reveals that.
            if (::getppid() != parent) _exit(125);
        }
        ::execv(args[0], args.data());
        // Reached only when execv fails. Wait hands the code on, so "initdb failed (127)" means
        // that the program never ran.
        _exit(127);
    }
    return pid;
}

// Retries when a signal interrupts the wait. Death by a signal is reported as 128 plus its number,
// so SIGKILL (9) gives 137.
int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Keeps the last 1500 bytes, where the reason for a failure usually stands: a log of 2000 bytes
// loses its first 500. A file that cannot be opened gives an empty string.
std::string Tail(const std::string& path) {
    std::ifstream f(path);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return all.size() > 1500 ? all.substr(all.size() - 1500) : all;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void RemoveTree(const std::string& dir) {
    // FTW_DEPTH visits a folder's contents before the folder, which remove can delete only when
    // empty. FTW_PHYS keeps the walk from following symbolic links out of the tree.
    if (!dir.empty()) ::nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void Exec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    // Copied before PQclear, which frees the result together with its message.
    std::string msg = ok ? "" : PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw std::runtime_error("postgres: " + msg);
}

PGconn* Connect(const std::string& url) {
    PGconn* c = PQconnectdb(url.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        // Even a failed connection must go through PQfinish, and the message has to be copied
        // first because it belongs to the connection.
        std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("postgres: cannot connect: " + msg);
    }
    return c;
}

// The name goes into SQL and connection strings without quoting, so only lower-case letters,
// digits and underscores pass, with a letter first: "t_1" is accepted, "1t" and "T1" are not.
bool SafeSchemaName(const std::string& s) {
    if (s.empty() || s.size() > 48) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return s[0] >= 'a' && s[0] <= 'z';
}
}  // namespace

std::unique_ptr<TemporaryPostgres> TemporaryPostgres::Start(bool durable) {
    std::string bin = BinDir();
    RunAs as = Unprivileged();
    char tmpl[] = "/tmp/plumtide-pg-XXXXXX";
    if (!::mkdtemp(tmpl)) throw std::runtime_error("cannot create a temporary folder");
    std::unique_ptr<TemporaryPostgres> pg(new TemporaryPostgres);
    // Recorded before the next step that can throw, so the destructor removes the folder on every
    // later failure.
    pg->dir_ = tmpl;
    if (as.drop && ::chown(pg->dir_.c_str(), as.uid, as.gid) != 0) throw std::runtime_error("cannot hand the folder over");
    std::string data = pg->dir_ + "/data", log = pg->dir_ + "/log";

    int rc = Wait(Spawn({bin + "/initdb", "-D", data, "-U", "postgres", "-A", "trust", "-E", "UTF8", "--locale=C",
                         "--no-sync"},
                        as, log, false));
    if (rc != 0) throw std::runtime_error("initdb failed (" + std::to_string(rc) + "): " + Tail(log));
    {
        // Appended, because the last value of a repeated setting counts. The block closes the
        // stream, and so writes it out, before the server reads the file.
        std::ofstream conf(data + "/postgresql.conf", std::ios::app);
        conf << "\nlisten_addresses = ''\nunix_socket_directories = '" << pg->dir_ << "'\nport = 5432\n"
             << "max_connections = 300\nshared_buffers = 128MB\n";
        if (!durable) conf << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
    }
    pg->postmaster_ = Spawn({bin + "/postgres", "-D", data}, as, log, true);
    // A host that is a path makes libpq use the Unix socket in that folder. The port only names
    // the socket file there, so clusters side by side can all use 5432.
    pg->url_ = "host=" + pg->dir_ + " port=5432 user=postgres dbname=postgres";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (PQping(pg->url_.c_str()) != PQPING_OK) {
        int status = 0;
        // Notices a server that exited without waiting out the 60 seconds. The process is reaped
        // by this call, so its id is cleared to keep the destructor from signalling it.
        if (::waitpid(pg->postmaster_, &status, WNOHANG) == pg->postmaster_) {
            pg->postmaster_ = -1;
            throw std::runtime_error("postgres exited at start: " + Tail(log));
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("postgres did not start within 60 s: " + Tail(log));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pg;
}

TemporaryPostgres::~TemporaryPostgres() {
    if (postmaster_ > 0) {
        ::kill(postmaster_, SIGINT);  // fast shutdown: disconnects clients and stops
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = 0;
        // waitpid returns 0 while the server still runs. It gets 20 seconds to stop before it is
        // killed, and the folder is removed only after that.
        while (::waitpid(postmaster_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(postmaster_, SIGKILL);
                ::waitpid(postmaster_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    RemoveTree(dir_);
}

std::string FreshSchemaUrl(const std::string& baseUrl, const std::string& schema) {
    if (!SafeSchemaName(schema)) throw std::runtime_error("bad schema name " + schema);
    PGconn* c = Connect(baseUrl);
    try {
        // Hides the notices that DROP SCHEMA sends about a missing schema or the objects it takes
        // along.
        Exec(c, "SET client_min_messages = warning");
        Exec(c, "DROP SCHEMA IF EXISTS " + schema + " CASCADE");
        Exec(c, "CREATE SCHEMA " + schema);
    } catch (...) {
        PQfinish(c);
        throw;
    }
    PQfinish(c);
    // In the URL form the inner equals sign is written %3D: for schema t1, a base without '?' gets
    // "?options=-csearch_path%3Dt1", one with '?' gets the same after "&". The key-value form
    // quotes the option instead.
    if (baseUrl.rfind("postgres://", 0) == 0 || baseUrl.rfind("postgresql://", 0) == 0)
        return baseUrl + (baseUrl.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
    return baseUrl + " options='-csearch_path=" + schema + "'";
}

// Lenient where FreshSchemaUrl is strict: a name that one refuses is ignored here, and a failing
// statement is swallowed. A failed connection still throws, as Connect stands outside the try.
void DropSchema(const std::string& baseUrl, const std::string& schema) {
    if (!SafeSchemaName(schema)) return;
    PGconn* c = Connect(baseUrl);
    try {
        Exec(c, "SET client_min_messages = warning");
        Exec(c, "DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    } catch (...) {
    }
    PQfinish(c);
}

}  // namespace Kestrel::Server::Testing
