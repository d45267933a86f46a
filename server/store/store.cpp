#include "server/store/store.h"

#include <chrono>

namespace Kestrel::Server {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::unique_ptr<Store> OpenStore(const StoreOptions& options) {
    if (!options.postgresUrl.empty()) return OpenPostgresStore(options.postgresUrl, options.connections);
    if (options.sqliteDir.empty()) throw StoreError("no storage given: --data DIR or --postgres URL");
    return OpenSqliteStore(options.sqliteDir, options.connections);
}

}  // namespace Kestrel::Server
