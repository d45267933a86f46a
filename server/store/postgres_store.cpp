// Shared storage for many gateway processes: PostgreSQL through libpq. Statements are prepared
// once per connection; keys compare bytewise (COLLATE "C") like the embedded store.
#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <tuple>
#include <utility>
#include <thread>
#include <vector>

#include "server/store/connection_pool.h"
#include "server/store/sql_statements.h"
#include "server/store/store.h"

namespace Kestrel::Server {
namespace {

// Run at every start, so each statement has to pass when its object exists. IF NOT EXISTS only
// looks at the name: a column changed in this text does not reach a table that is already there.
// PQexec runs the whole text as one implicit transaction, so a failing statement leaves none of
// the others behind. The UNIQUE on social_id keeps two identities from holding the same social id.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS items (
  tbl text COLLATE "C" NOT NULL, pk text COLLATE "C" NOT NULL, sk text COLLATE "C" NOT NULL, doc text NOT NULL,
  PRIMARY KEY (tbl, pk, sk));
CREATE TABLE IF NOT EXISTS identities (
  identity_id text PRIMARY KEY, pool_id text NOT NULL, social_id text UNIQUE, created_ms bigint NOT NULL);
CREATE TABLE IF NOT EXISTS datasets (
  identity_id text NOT NULL, name text NOT NULL, sync_count bigint NOT NULL, modified_ms bigint NOT NULL,
  PRIMARY KEY (identity_id, name));
CREATE TABLE IF NOT EXISTS dataset_records (
  identity_id text NOT NULL, name text NOT NULL, key text COLLATE "C" NOT NULL, value text NOT NULL,
  sync_count bigint NOT NULL, modified_ms bigint NOT NULL,
  PRIMARY KEY (identity_id, name, key));
CREATE TABLE IF NOT EXISTS sync_rejections (
  identity_id text NOT NULL, name text NOT NULL, key text COLLATE "C" NOT NULL, value text NOT NULL,
  client_sync_count bigint NOT NULL, server_sync_count bigint NOT NULL, at_ms bigint NOT NULL,
  PRIMARY KEY (identity_id, name, key, client_sync_count, server_sync_count));
CREATE TABLE IF NOT EXISTS social_users (
  id text PRIMARY KEY, name text NOT NULL, email text NOT NULL, picture_url text NOT NULL,
  password_hash text NOT NULL, created_ms bigint NOT NULL);
CREATE TABLE IF NOT EXISTS social_friends (
  user_id text COLLATE "C" NOT NULL, friend_id text COLLATE "C" NOT NULL, PRIMARY KEY (user_id, friend_id));
CREATE TABLE IF NOT EXISTS social_tokens (
  token_hash text PRIMARY KEY, user_id text NOT NULL, scopes text NOT NULL, expires_ms bigint NOT NULL,
  created_ms bigint NOT NULL);
CREATE INDEX IF NOT EXISTS social_tokens_by_expiry ON social_tokens (expires_ms);
CREATE TABLE IF NOT EXISTS social_requests (
  id text PRIMARY KEY, from_id text NOT NULL, to_id text NOT NULL, message text NOT NULL,
  action_type text NOT NULL, object_id text NOT NULL, data text NOT NULL, created_ms bigint NOT NULL);
CREATE INDEX IF NOT EXISTS social_requests_by_receiver ON social_requests (to_id, created_ms);
)sql";

// Serialises schema creation between processes starting at the same time.
constexpr const char* kSchemaLock = "SELECT pg_advisory_lock(7301142253)";
// An advisory lock taken this way belongs to the session, not to a transaction, so the same
// connection must release it with the same number. A pooled connection that kept it would hold up
// other processes at their start.
constexpr const char* kSchemaUnlock = "SELECT pg_advisory_unlock(7301142253)";

// "?N" placeholders to "$M", numbering the used ones 1, 2, ... in ascending N.
std::string ToDollar(const std::string& sql, std::vector<int>* used) {
    // PostgreSQL cannot infer a type for a parameter number that the statement skips, so gaps are
    // closed. `pk=?1 AND sk=?3` has ns = {1, 3} and becomes `pk=$1 AND sk=$2`; ExecPrepared then
    // uses `used` to send the first and third value. A number used twice maps to the same `$M`.
    // Only one digit is read, so numbers stay below 10.
    std::vector<int> ns;
    for (size_t i = 0; i < sql.size(); ++i)
        if (sql[i] == '?' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])))
            ns.push_back(sql[i + 1] - '0');
    std::sort(ns.begin(), ns.end());
    ns.erase(std::unique(ns.begin(), ns.end()), ns.end());
    std::string out;
    for (size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == '?' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
            int n = sql[i + 1] - '0';
            out += '$';
            out += std::to_string(std::find(ns.begin(), ns.end(), n) - ns.begin() + 1);
            ++i;
        } else {
            out += sql[i];
        }
    }
    if (used) *used = ns;
    return out;
}

class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    // The source is left with null, which PQclear ignores, so returning a Result from a function
    // frees nothing twice.
    Result(Result&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
    Result(const Result&) = delete;
    PGresult* raw() const { return r_; }
    int Rows() const { return PQntuples(r_); }
    // An SQL NULL comes back as an empty string, so callers cannot tell the two apart; ColInt
    // gives 0 for it.
    std::string Col(int row, int col) const {
        return std::string(PQgetvalue(r_, row, col), static_cast<size_t>(PQgetlength(r_, row, col)));
    }
    int64_t ColInt(int row, int col) const { return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10); }
    int Affected() const {
        const char* t = PQcmdTuples(r_);
        return t && *t ? std::atoi(t) : 0;
    }

private:
    PGresult* r_;
};

// One libpq connection with the statements prepared on it. Prepared statements live in the server
// session, so the record of what is prepared is kept per connection and starts empty for each new
// one. The pool lends a Conn to one borrower at a time, so it has no lock of its own.
class Conn {
public:
    explicit Conn(const std::string& url) {
        conn_ = PQconnectdb(url.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            // libpq hands back an object even for a failed attempt. Its message has to be copied
            // before PQfinish frees it.
            std::string msg = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw StoreError("postgres: cannot connect: " + msg);
        }
        // Silences the notices that CREATE TABLE IF NOT EXISTS raises for tables that already
        // exist.
        Exec("SET client_min_messages = warning");
    }
    ~Conn() { PQfinish(conn_); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    // Reads the state libpq last saw and sends nothing, so a server that went away shows only
    // after an exchange with it has failed. The pool asks this when a lease ends and closes the
    // connection on false.
    bool Healthy() const { return PQstatus(conn_) == CONNECTION_OK; }

    void Exec(const char* sql) {
        Result r(PQexec(conn_, sql));
        Check(r, sql);
    }

    // Thrown by Check for a unique violation. It is no StoreError, so callers that expect a
    // duplicate can catch it alone and turn it into a plain false.
    struct Constraint {};

    // Runs a prepared statement; `params` hold the values of ?1, ?2, ... (unused ones ignored).
    Result Fixed(Sql::Id id, std::initializer_list<std::string_view> params) {
        std::string name = "f" + std::to_string(id);
        // Prepared on first use. The flag is set after Prepare has returned, so a failed attempt
        // is repeated on the next call.
        if (!fixedPrepared_[id]) {
            Prepare(name, ToDollar(std::string(Sql::kFixed[id]), &fixedUsed_[id]));
            fixedPrepared_[id] = true;
        }
        return ExecPrepared(name, fixedUsed_[id], params);
    }
    Result Query(int index, std::initializer_list<std::string_view> params) {
        std::string name = "q" + std::to_string(index);
        if (!queryPrepared_[index]) {
            Prepare(name, ToDollar(Sql::QueryText(index), &queryUsed_[index]));
            queryPrepared_[index] = true;
        }
        return ExecPrepared(name, queryUsed_[index], params);
    }

private:
    void Prepare(const std::string& name, const std::string& sql) {
        Result r(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr));
        Check(r, "prepare");
    }

    // `used` lists which of `params` the statement wants, in the order of $1, $2 and so on: with
    // used = {1, 3} the first and third are sent. A number beyond the given params sends an empty
    // string.
    Result ExecPrepared(const std::string& name, const std::vector<int>& used,
                        std::initializer_list<std::string_view> params) {
        std::vector<std::string> copies;  // libpq wants NUL-terminated text
        copies.reserve(used.size());
        for (int n : used)
            copies.emplace_back(n <= static_cast<int>(params.size()) ? *(params.begin() + (n - 1)) : std::string_view());
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (const auto& c : copies) {
            values.push_back(c.c_str());
            lengths.push_back(static_cast<int>(c.size()));
        }
        // No format array and a 0 for the result format: values travel as text both ways, which is
        // why numbers go through Num and ColInt.
        Result r(PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(), lengths.data(),
                                nullptr, 0));
        Check(r, name.c_str());
        return r;
    }

    void Check(const Result& r, const char* what) {
        PGresult* raw = r.raw();
        ExecStatusType st = PQresultStatus(raw);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return;
        const char* state = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
        if (state && std::strcmp(state, "23505") == 0) throw Constraint{};
        std::string msg = PQresultErrorMessage(raw);
        // A null result, as after running out of memory or losing the connection, has no message
        // of its own; the connection's is used instead.
        if (msg.empty()) msg = PQerrorMessage(conn_);
        throw StoreError(std::string("postgres: ") + what + ": " + msg);
    }

    PGconn* conn_ = nullptr;
    std::array<bool, Sql::FixedCount> fixedPrepared_{};
    std::array<std::vector<int>, Sql::FixedCount> fixedUsed_;
    std::array<bool, Sql::kQueryVariants> queryPrepared_{};
    std::array<std::vector<int>, Sql::kQueryVariants> queryUsed_;
};

// Rolls back unless Commit succeeded. Declare it after the lease, so that it is destroyed first
// and the connection goes back to the pool without an open transaction.
class Transaction {
public:
    explicit Transaction(Conn& c) : c_(c) { c_.Exec("BEGIN"); }
    ~Transaction() {
        // On a broken connection there is nothing to send; the server drops the transaction with
        // the session. Errors are swallowed because this may run while another exception unwinds,
        // and a second one would end the process.
        if (!done_ && c_.Healthy()) {
            try {
                c_.Exec("ROLLBACK");
            } catch (...) {
            }
        }
    }
    void Commit() {
        c_.Exec("COMMIT");
        done_ = true;
    }

private:
    Conn& c_;
    bool done_ = false;
};

std::string Num(int64_t v) { return std::to_string(v); }

// A text[] parameter: {"a","b\\"c"}. The texts travel as data, quoted for the array syntax.
std::string ArrayLiteral(const std::vector<std::string>& items) {
    // Quoting the elements keeps commas, braces, empty texts and the word NULL as plain data;
    // inside quotes only the quote and the backslash need an escape. An empty list gives `{}`.
    std::string s = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) s += ',';
        s += '"';
        for (char ch : items[i]) {
            if (ch == '"' || ch == '\\') s += '\\';
            s += ch;
        }
        s += '"';
    }
    s += '}';
    return s;
}

// GetSocialUser and ListFriends both read through this, so their statements must select the same
// six columns in the same order.
SocialUser ReadUser(const Result& r, int i) {
    return {r.Col(i, 0), r.Col(i, 1), r.Col(i, 2), r.Col(i, 3), r.Col(i, 4), r.ColInt(i, 5)};
}

// Host and database of a connection string, for logs (never the password).
std::string DescribeUrl(const std::string& url) {
    // `host=db1 port=5433 dbname=game` gives `postgres db1:5433/game`; without host and port it is
    // `postgres localhost/game`. Text that libpq cannot parse gives just `postgres`, so the raw
    // string, which may hold a password, is not shown.
    PQconninfoOption* opts = PQconninfoParse(url.c_str(), nullptr);
    if (!opts) return "postgres";
    std::string host, db, port;
    for (auto* o = opts; o->keyword; ++o) {
        if (!o->val) continue;
        if (std::strcmp(o->keyword, "host") == 0) host = o->val;
        if (std::strcmp(o->keyword, "dbname") == 0) db = o->val;
        if (std::strcmp(o->keyword, "port") == 0) port = o->val;
    }
    PQconninfoFree(opts);
    return "postgres " + (host.empty() ? std::string("localhost") : host) + (port.empty() ? "" : ":" + port) + "/" + db;
}

class PostgresStore final : public Store {
public:
    PostgresStore(std::string url, size_t connections)
        : url_(std::move(url)), pool_(connections, [this] { return std::make_unique<Conn>(url_); }) {
        // The pool opens connections on demand; this first one makes an unreachable database fail
        // at construction rather than at the first request.
        auto c = pool_.Acquire();
        c->Exec(kSchemaLock);
        try {
            c->Exec(kSchema);
        } catch (...) {
            c->Exec(kSchemaUnlock);
            throw;
        }
        c->Exec(kSchemaUnlock);
    }

    std::string Describe() const override { return DescribeUrl(url_); }
    size_t concurrency() const override { return pool_.size(); }

    std::optional<std::string> GetItem(const std::string& table, const ItemKey& key) override {
        auto c = pool_.Acquire();
        Result r = c->Fixed(Sql::GetItem, {table, key.pk, key.sk});
        if (r.Rows() == 0) return std::nullopt;
        return r.Col(0, 0);
    }

    std::vector<std::optional<std::string>> GetItems(const std::string& table,
                                                     const std::vector<ItemKey>& keys) override {
        std::vector<std::optional<std::string>> out(keys.size());
        if (keys.empty()) return out;
        std::vector<std::string> pks, sks;
        for (const auto& k : keys) {
            pks.push_back(k.pk);
            sks.push_back(k.sk);
        }
        auto c = pool_.Acquire();
        Result r = c->Fixed(Sql::GetItemsByArrays, {table, ArrayLiteral(pks), ArrayLiteral(sks)});
        // Rows need not come in the order of `keys`, and absent items bring no row, so each row is
        // matched by key. For keys A, B, A where only A is stored, positions 0 and 2 get the
        // document and 1 stays empty. The work grows with rows times keys.
        for (int i = 0; i < r.Rows(); ++i) {
            ItemKey k{r.Col(i, 0), r.Col(i, 1)};
            for (size_t j = 0; j < keys.size(); ++j)
                if (keys[j] == k && !out[j]) out[j] = r.Col(i, 2);
        }
        return out;
    }

    void PutItem(const std::string& table, const ItemKey& key, const std::string& doc) override {
        auto c = pool_.Acquire();
        c->Fixed(Sql::PutItem, {table, key.pk, key.sk, doc});
    }

    void DeleteItem(const std::string& table, const ItemKey& key) override {
        auto c = pool_.Acquire();
        c->Fixed(Sql::DeleteItem, {table, key.pk, key.sk});
    }

    void WriteItems(const std::vector<ItemWrite>& writes) override {
        auto c = pool_.Acquire();
        // Rows are taken in key order, so that two batches over the same keys (from any process)
        // queue behind each other instead of deadlocking.
        std::vector<size_t> order(writes.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const ItemWrite &x = writes[a], &y = writes[b];
            return std::tie(x.table, x.key.pk, x.key.sk) < std::tie(y.table, y.key.pk, y.key.sk);
        });
        Transaction t(*c);
        std::vector<size_t> failed;
        // The loop goes on after a write failed its condition, so that the exception can name all
        // the conflicts of the batch.
        for (size_t i : order) {
            const ItemWrite& w = writes[i];
            if (w.doc && w.keepDifferent) {
                // A concurrent insert of the same key (another process) makes this one wait for
                // its commit and then insert nothing; the read after it sees the winner.
                if (c->Fixed(Sql::InsertItemIfAbsent, {w.table, w.key.pk, w.key.sk, *w.doc}).Affected() == 1) continue;
                // An equal document already stored counts as success, so a repeated batch passes.
                // A row that vanished between the two statements counts as failed.
                Result r = c->Fixed(Sql::GetItem, {w.table, w.key.pk, w.key.sk});
                if (r.Rows() == 0 || r.Col(0, 0) != *w.doc) failed.push_back(i);
            } else if (w.doc)
                c->Fixed(Sql::PutItem, {w.table, w.key.pk, w.key.sk, *w.doc});
            else
                c->Fixed(Sql::DeleteItem, {w.table, w.key.pk, w.key.sk});
        }
        if (!failed.empty()) {
            // The positions were collected in key order: writes for keys b and a that both fail
            // give {1, 0}, sorted to {0, 1} here.
            std::sort(failed.begin(), failed.end());
            throw ConditionFailed(std::move(failed));  // rolled back with the transaction
        }
        t.Commit();
    }

    void QueryItems(const std::string& table, const std::string& pk, const SortCondition& cond, bool forward,
                    const std::optional<std::string>& startAfter, size_t maxRows, const RowVisitor& visit) override {
        // The statement depends on operator, direction and whether there is a start key. The call
        // passes a value for each possible placeholder; ExecPrepared drops those the chosen text
        // does not mention.
        int index = Sql::QueryIndex(cond.op, forward, startAfter.has_value());
        // The largest size_t would turn negative as int64_t, so the limit is capped first.
        std::string limit = Num(static_cast<int64_t>(std::min<size_t>(maxRows, INT64_MAX)));
        auto c = pool_.Acquire();
        Result r = c->Query(index, {table, pk, cond.a, cond.b, startAfter ? *startAfter : std::string(), limit});
        // libpq has read all the rows by now, so a visitor returning false saves the calls but not
        // the reading. The connection stays borrowed meanwhile; a visitor that calls this store
        // needs a second one.
        for (int i = 0; i < r.Rows(); ++i)
            if (!visit(r.Col(i, 0), r.Col(i, 1))) break;
    }

    std::optional<IdentityRecord> FindIdentity(const std::string& identityId) override {
        return Identity(Sql::FindIdentity, identityId);
    }
    std::optional<IdentityRecord> FindIdentityBySocialId(const std::string& socialId) override {
        return Identity(Sql::FindIdentityBySocial, socialId);
    }

    bool InsertIdentity(const IdentityRecord& id) override {
        auto c = pool_.Acquire();
        try {
            // False covers both ways of losing: the insert touched no row, or it broke a unique
            // rule. No transaction is open, so the failed statement leaves nothing to roll back.
            return c->Fixed(Sql::InsertIdentity, {id.identityId, id.poolId, id.socialId, Num(id.createdMs)})
                       .Affected() == 1;
        } catch (const Conn::Constraint&) {
            return false;
        }
    }

    bool LinkIdentity(const std::string& identityId, const std::string& socialId) override {
        auto c = pool_.Acquire();
        try {
            return c->Fixed(Sql::LinkIdentity, {identityId, socialId}).Affected() == 1;
        } catch (const Conn::Constraint&) {
            return false;
        }
    }

    DatasetState SyncDataset(const std::string& identityId, const std::string& name,
                             const DatasetMerge& merge) override {
        // `merge` can run twice, first on an unlocked snapshot and, if it wants to write, again on
        // the locked state. It must work from the state it is given and have no side effects. One
        // connection serves both passes.
        auto c = pool_.Acquire();
        {
            // Answer syncs that change nothing from a plain snapshot, without locking.
            c->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
            DatasetState state;
            try {
                state = Read(*c, identityId, name, false);
                c->Exec("COMMIT");
            } catch (...) {
                if (c->Healthy()) c->Exec("ROLLBACK");
                throw;
            }
            DatasetChange change = merge(state);
            // Rejections are stored too, so a sync with nothing but rejections still goes on to
            // the locked pass.
            if (change.changed.empty() && change.rejected.empty()) return state;
        }
        Transaction t(*c);
        int64_t now = NowMs();
        // The data-set row is the lock that makes concurrent syncs of one data set take turns.
        c->Fixed(Sql::EnsureDataset, {identityId, name, "0", Num(now)});
        // With `true` the count is read by the locking statement, before the records, so that
        // another sync cannot change them between this read and the commit.
        DatasetState state = Read(*c, identityId, name, true);
        // The change from the first pass is not reused: another process may have synced since the
        // snapshot.
        DatasetChange change = merge(state);
        for (const auto& rec : change.changed)
            c->Fixed(Sql::UpsertRecord,
                     {identityId, name, rec.key, rec.value, Num(rec.syncCount), Num(rec.modifiedMs)});
        for (const auto& rej : change.rejected)
            c->Fixed(Sql::InsertRejection, {identityId, name, rej.key, rej.value, Num(rej.clientSyncCount),
                                            Num(rej.serverRecordSyncCount), Num(now)});
        // A sync that only had rejections leaves the stored sync count as it was.
        if (!change.changed.empty())
            c->Fixed(Sql::UpsertDataset, {identityId, name, Num(change.newSyncCount), Num(now)});
        t.Commit();
        return ApplyDatasetChange(std::move(state), change);
    }

    DatasetState ReadDataset(const std::string& identityId, const std::string& name) override {
        auto c = pool_.Acquire();
        // Count and records are two statements; REPEATABLE READ makes both see the same moment, so
        // the count fits the records.
        c->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        try {
            DatasetState s = Read(*c, identityId, name, false);
            c->Exec("COMMIT");
            return s;
        } catch (...) {
            // An error leaves the transaction open while the connection goes back to the pool;
            // without this the next borrower would start inside it.
            if (c->Healthy()) c->Exec("ROLLBACK");
            throw;
        }
    }

    std::vector<SyncRejection> ListRejections(const std::string& identityId, const std::string& name) override {
        auto c = pool_.Acquire();
        Result r = c->Fixed(Sql::ListRejections, {identityId, name});
        std::vector<SyncRejection> out;
        for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Col(i, 0), r.Col(i, 1), r.ColInt(i, 2), r.ColInt(i, 3)});
        return out;
    }

    void PutSocialUser(const SocialUser& u) override {
        auto c = pool_.Acquire();
        c->Fixed(Sql::PutSocialUser, {u.id, u.name, u.email, u.pictureUrl, u.passwordHash, Num(u.createdMs)});
    }

    std::optional<SocialUser> GetSocialUser(const std::string& id) override {
        auto c = pool_.Acquire();
        Result r = c->Fixed(Sql::GetSocialUser, {id});
        if (!r.Rows()) return std::nullopt;
        return ReadUser(r, 0);
    }

    void SetFriendship(const std::string& a, const std::string& b, bool friends) override {
        auto c = pool_.Acquire();
        // A friendship is stored once for each direction, and both are written or neither;
        // AreFriends can therefore ask for one direction only.
        Transaction t(*c);
        c->Fixed(friends ? Sql::AddFriend : Sql::RemoveFriend, {a, b});
        c->Fixed(friends ? Sql::AddFriend : Sql::RemoveFriend, {b, a});
        t.Commit();
    }

    bool AreFriends(const std::string& a, const std::string& b) override {
        auto c = pool_.Acquire();
        return c->Fixed(Sql::AreFriends, {a, b}).Rows() > 0;
    }

    std::vector<SocialUser> ListFriends(const std::string& userId, const std::string& afterId, size_t limit) override {
        auto c = pool_.Acquire();
        Result r = c->Fixed(Sql::ListFriends, {userId, afterId, Num(static_cast<int64_t>(limit))});
        std::vector<SocialUser> out;
        for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadUser(r, i));
        return out;
    }

    size_t CountFriends(const std::string& userId) override {
        auto c = pool_.Acquire();
        Result r = c->Fixed(Sql::CountFriends, {userId});
        return r.Rows() ? static_cast<size_t>(r.ColInt(0, 0)) : 0;
    }

    void PutToken(const TokenRecord& t) override {
        auto c = pool_.Acquire();
        c->Fixed(Sql::PutToken, {t.tokenHash, t.userId, t.scopes, Num(t.expiresMs), Num(t.createdMs)});
    }

    std::optional<TokenRecord> FindToken(const std::string& tokenHash) override {
        auto c = pool_.Acquire();
        Result r = c->Fixed(Sql::FindToken, {tokenHash});
        if (!r.Rows()) return std::nullopt;
        return TokenRecord{r.Col(0, 0), r.Col(0, 1), r.Col(0, 2), r.ColInt(0, 3), r.ColInt(0, 4)};
    }

    void DeleteToken(const std::string& tokenHash) override {
        auto c = pool_.Acquire();
        c->Fixed(Sql::DeleteToken, {tokenHash});
    }

    size_t DeleteExpiredTokens(int64_t nowMs) override {
        auto c = pool_.Acquire();
        return static_cast<size_t>(c->Fixed(Sql::DeleteExpiredTokens, {Num(nowMs)}).Affected());
    }

    void InsertAppRequest(const AppRequestRecord& a) override {
        auto c = pool_.Acquire();
        c->Fixed(Sql::InsertAppRequest,
                 {a.id, a.fromId, a.toId, a.message, a.actionType, a.objectId, a.data, Num(a.createdMs)});
    }

    std::vector<AppRequestRecord> ListAppRequests(const std::string& toId, size_t limit) override {
        auto c = pool_.Acquire();
        Result r = c->Fixed(Sql::ListAppRequests, {toId, Num(static_cast<int64_t>(limit))});
        std::vector<AppRequestRecord> out;
        for (int i = 0; i < r.Rows(); ++i)
            out.push_back({r.Col(i, 0), r.Col(i, 1), r.Col(i, 2), r.Col(i, 3), r.Col(i, 4), r.Col(i, 5), r.Col(i, 6),
                           r.ColInt(i, 7)});
        return out;
    }

    bool DeleteAppRequest(const std::string& id, const std::string& toId) override {
        auto c = pool_.Acquire();
        return c->Fixed(Sql::DeleteAppRequest, {id, toId}).Affected() > 0;
    }

private:
    // Both lookups must select the same four columns in this order. A NULL social_id comes back as
    // an empty string.
    std::optional<IdentityRecord> Identity(Sql::Id which, const std::string& value) {
        auto c = pool_.Acquire();
        Result r = c->Fixed(which, {value});
        if (!r.Rows()) return std::nullopt;
        return IdentityRecord{r.Col(0, 0), r.Col(0, 1), r.Col(0, 2), r.ColInt(0, 3)};
    }

    // Runs on the caller's connection and inside its transaction, which is what makes the two
    // statements agree: callers use either a REPEATABLE READ snapshot or the row lock. Without a
    // data-set row the state keeps its defaults and no records are read.
    static DatasetState Read(Conn& c, const std::string& identityId, const std::string& name, bool lock) {
        DatasetState s;
        Result count = c.Fixed(lock ? Sql::LockDatasetCount : Sql::ReadDatasetCount, {identityId, name});
        if (count.Rows() == 0) return s;
        s.exists = true;
        s.syncCount = count.ColInt(0, 0);
        Result r = c.Fixed(Sql::ReadDatasetRecords, {identityId, name});
        for (int i = 0; i < r.Rows(); ++i) s.records.push_back({r.Col(i, 0), r.Col(i, 1), r.ColInt(i, 2), r.ColInt(i, 3)});
        return s;
    }

    // The pool's factory reads this each time it opens a connection. Declared before pool_, it is
    // destroyed after it.
    std::string url_;
    ConnectionPool<Conn> pool_;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url, size_t connections) {
    // 0 means choose by cores: 2 give 4, 12 give 12, 64 give 32. hardware_concurrency may return 0
    // when the number is unknown, which also gives 4. The result becomes concurrency(), from which
    // ServerApp sizes its workers by default.
    if (connections == 0) connections = std::clamp<size_t>(std::thread::hardware_concurrency(), 4, 32);
    return std::make_unique<PostgresStore>(url, connections);
}

}  // namespace Kestrel::Server
