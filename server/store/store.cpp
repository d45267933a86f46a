/*
 * Backend-independent parts of the store: replaying a data-set change in memory, reading the
 * clock, and picking the database backend from the options.
 */
#include "server/store/store.h"

#include <algorithm>
#include <chrono>

namespace Kestrel::Server {

DatasetState ApplyDatasetChange(DatasetState state, const DatasetChange& change) {
    // Even an empty change marks the data set as existing.
    state.exists = true;
    if (!change.changed.empty()) state.syncCount = change.newSyncCount;
    for (const auto& rec : change.changed) {
        // The search relies on records being sorted by key, and inserting at its result keeps them
        // so: with keys a and c, b lands before c, while another c overwrites the old one.
        auto it = std::lower_bound(state.records.begin(), state.records.end(), rec.key,
                                   [](const DatasetRecord& a, const std::string& k) { return a.key < k; });
        if (it != state.records.end() && it->key == rec.key)
            *it = rec;
        else
            state.records.insert(it, rec);
    }
    return state;
}

int64_t NowMs() {
    using namespace std::chrono;
    // Wall-clock time, which can step backwards when the system clock is adjusted.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::unique_ptr<Store> OpenStore(const StoreOptions& options) {
    if (!options.postgresUrl.empty()) return OpenPostgresStore(options.postgresUrl, options.connections);
    if (options.sqliteDir.empty()) throw StoreError("no storage given: --data DIR or --postgres URL");
    return OpenSqliteStore(options.sqliteDir, options.connections);
}

}  // namespace Kestrel::Server
