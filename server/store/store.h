#pragma once
// Storage of the backend behind one interface: document items of the gateway tables, cloud
// identities and their data sets, and the accounts of the development social network.
//
// Every method may be called from many threads at once. A failure of the database itself
// (connection lost, disk full, corrupt file) throws StoreError; everything else is a result.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrel::Server {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Conditional writes found items they must not replace; nothing of their group was written.
class ConditionFailed : public std::runtime_error {
public:
    explicit ConditionFailed(std::vector<size_t> indices)
        : std::runtime_error("the conditional request failed"), indices_(std::move(indices)) {}
    // Of the failed writes in their WriteItems call, ascending.
    const std::vector<size_t>& indices() const { return indices_; }

private:
    std::vector<size_t> indices_;
};

// ---- documents --------------------------------------------------------------------------------
struct ItemKey {
    std::string pk;
    std::string sk;  // "" for tables without a sort key
    bool operator==(const ItemKey&) const = default;
};

struct ItemWrite {
    std::string table;
    ItemKey key;
    std::optional<std::string> doc;  // JSON text to put; none deletes
    // A put that never replaces a different item: it fails when the key holds another text (the
    // same text again is a retry and succeeds).
    bool keepDifferent = false;
};

// Condition on the sort key of a query, compared as UTF-8 bytes.
struct SortCondition {
    enum class Op { None, Eq, Lt, Le, Gt, Ge, Between, BeginsWith } op = Op::None;
    std::string a, b;
};

// Called per row in key order; returning false stops the scan.
using RowVisitor = std::function<bool(const std::string& sk, const std::string& doc)>;

// ---- identities and data sets -----------------------------------------------------------------
struct IdentityRecord {
    std::string identityId;
    std::string poolId;
    std::string socialId;  // "" while not linked to a social account
    int64_t createdMs = 0;
};

struct DatasetRecord {
    std::string key;
    std::string value;
    int64_t syncCount = 0;  // data-set count at which the value last changed
    int64_t modifiedMs = 0;
};

struct DatasetState {
    bool exists = false;
    int64_t syncCount = 0;
    std::vector<DatasetRecord> records;  // ordered by key
};

// A client text the merge did not take, kept so an operator can restore it.
struct SyncRejection {
    std::string key;
    std::string value;
    int64_t clientSyncCount = 0;
    int64_t serverRecordSyncCount = 0;
};

struct DatasetChange {
    int64_t newSyncCount = 0;
    std::vector<DatasetRecord> changed;  // records to write (new or replaced)
    std::vector<SyncRejection> rejected;
};
// Computes the change from the state read inside the transaction. May be called more than once
// (when a read-only attempt has to be repeated with the write lock), so it must be pure.
using DatasetMerge = std::function<DatasetChange(const DatasetState&)>;
// The state after `change` was committed: changed records replace or join the others in key
// order, and the sync count moves only when a record changed.
DatasetState ApplyDatasetChange(DatasetState state, const DatasetChange& change);

// ---- development social network --------------------------------------------------------------
struct SocialUser {
    std::string id;
    std::string name;
    std::string email;
    std::string pictureUrl;    // "" gives the generated default picture
    std::string passwordHash;  // "" means no password sign-in
    int64_t createdMs = 0;
};

struct TokenRecord {
    std::string tokenHash;  // SHA-256 of the token, hex; the token itself is never stored
    std::string userId;
    std::string scopes;     // comma list
    int64_t expiresMs = 0;
    int64_t createdMs = 0;
};

struct AppRequestRecord {
    std::string id;
    std::string fromId;
    std::string toId;
    std::string message;
    std::string actionType;
    std::string objectId;
    std::string data;
    int64_t createdMs = 0;
};

class Store {
public:
    virtual ~Store() = default;
    // "sqlite <path>" or "postgres <host/db>" (never with a password).
    virtual std::string Describe() const = 0;
    // How many calls can be under way at once (its connections); 0 when it does not say. The
    // request workers are as many, so that none of them waits for a connection.
    virtual size_t concurrency() const { return 0; }

    virtual std::optional<std::string> GetItem(const std::string& table, const ItemKey& key) = 0;
    // One answer per key, in order; none for absent items.
    virtual std::vector<std::optional<std::string>> GetItems(const std::string& table,
                                                             const std::vector<ItemKey>& keys) = 0;
    virtual void PutItem(const std::string& table, const ItemKey& key, const std::string& doc) = 0;
    virtual void DeleteItem(const std::string& table, const ItemKey& key) = 0;
    // All writes or none; throws ConditionFailed when a keepDifferent put meets another item.
    virtual void WriteItems(const std::vector<ItemWrite>& writes) = 0;
    // Rows of one partition in sort-key order (descending when !forward), strictly after
    // `startAfter` in that order when given, at most `maxRows`.
    virtual void QueryItems(const std::string& table, const std::string& pk, const SortCondition& cond, bool forward,
                            const std::optional<std::string>& startAfter, size_t maxRows, const RowVisitor& visit) = 0;

    virtual std::optional<IdentityRecord> FindIdentity(const std::string& identityId) = 0;
    virtual std::optional<IdentityRecord> FindIdentityBySocialId(const std::string& socialId) = 0;
    // False when the id, or the social id it links, is taken already.
    virtual bool InsertIdentity(const IdentityRecord& identity) = 0;
    // Links an unlinked identity; false when it is linked already or the social id has one.
    virtual bool LinkIdentity(const std::string& identityId, const std::string& socialId) = 0;
    // Reads the data set, applies `merge` and stores the outcome in one transaction; returns the
    // state after it. Concurrent syncs of one data set run one after the other.
    virtual DatasetState SyncDataset(const std::string& identityId, const std::string& name,
                                     const DatasetMerge& merge) = 0;
    virtual DatasetState ReadDataset(const std::string& identityId, const std::string& name) = 0;
    virtual std::vector<SyncRejection> ListRejections(const std::string& identityId, const std::string& name) = 0;

    // Inserts or replaces the account.
    virtual void PutSocialUser(const SocialUser& user) = 0;
    virtual std::optional<SocialUser> GetSocialUser(const std::string& id) = 0;
    // Friendship is symmetric; both directions are written at once.
    virtual void SetFriendship(const std::string& a, const std::string& b, bool friends) = 0;
    virtual bool AreFriends(const std::string& a, const std::string& b) = 0;
    // Friends ordered by id, strictly after `afterId`.
    virtual std::vector<SocialUser> ListFriends(const std::string& userId, const std::string& afterId,
                                                size_t limit) = 0;
    virtual size_t CountFriends(const std::string& userId) = 0;
    virtual void PutToken(const TokenRecord& token) = 0;
    virtual std::optional<TokenRecord> FindToken(const std::string& tokenHash) = 0;
    virtual void DeleteToken(const std::string& tokenHash) = 0;
    virtual size_t DeleteExpiredTokens(int64_t nowMs) = 0;
    virtual void InsertAppRequest(const AppRequestRecord& request) = 0;
    // Newest first.
    virtual std::vector<AppRequestRecord> ListAppRequests(const std::string& toId, size_t limit) = 0;
    virtual bool DeleteAppRequest(const std::string& id, const std::string& toId) = 0;
};

struct StoreOptions {
    std::string sqliteDir;    // --data DIR: the database file lives in it
    std::string postgresUrl;  // --postgres URL (takes precedence)
    size_t connections = 0;   // pool size; 0 picks one from the machine
};

// Opens (creating the schema when needed) the store the options name. Throws StoreError.
std::unique_ptr<Store> OpenStore(const StoreOptions& options);
std::unique_ptr<Store> OpenSqliteStore(const std::string& directory, size_t connections = 0);
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, size_t connections = 0);

int64_t NowMs();

}  // namespace Kestrel::Server
