#pragma once
// A throwaway PostgreSQL cluster for tests and benchmarks: initdb into a temporary folder and a
// postmaster on a Unix socket inside it (no TCP port), run as an unprivileged user when the caller
// is root (initdb refuses root). The postmaster is a child of this process that dies with it, and
// the destructor stops it and removes the folder.
#include <sys/types.h>

#include <memory>
#include <string>

namespace Kestrel::Server::Testing {

class TemporaryPostgres {
public:
    // `durable` keeps fsync on (benchmarks); tests run without it. Throws std::runtime_error
    // saying what is missing when no cluster can be started.
    static std::unique_ptr<TemporaryPostgres> Start(bool durable = false);
    ~TemporaryPostgres();
    TemporaryPostgres(const TemporaryPostgres&) = delete;
    TemporaryPostgres& operator=(const TemporaryPostgres&) = delete;

    // libpq connection string of the cluster's "postgres" database.
    const std::string& url() const { return url_; }

private:
    TemporaryPostgres() = default;
    std::string dir_, url_;
    pid_t postmaster_ = -1;
};

// A connection string for the database at `baseUrl` whose search path is `schema`, created fresh
// (dropped first if it exists). Throws std::runtime_error.
std::string FreshSchemaUrl(const std::string& baseUrl, const std::string& schema);
void DropSchema(const std::string& baseUrl, const std::string& schema);

}  // namespace Kestrel::Server::Testing
