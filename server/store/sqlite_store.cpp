// Embedded storage: one SQLite file in the data folder, WAL journal with synchronous=FULL so a
// committed write survives a power cut, one connection per concurrent operation.
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "server/store/connection_pool.h"
#include "server/store/sql_statements.h"
#include "server/store/store.h"

namespace Kestrel::Server {
namespace {

// Runs at each start: IF NOT EXISTS makes a repeat harmless, but it also means that editing a
// table here does not alter one that already exists in a file. WITHOUT ROWID stores rows in
// primary key order, so the items of one partition lie together, sorted by sk, and a query can
// read them as one range. Both sync counts are part of the key of sync_rejections, so a replayed
// rejection hits the same row and is ignored.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS items (
  tbl TEXT NOT NULL, pk TEXT NOT NULL, sk TEXT NOT NULL, doc TEXT NOT NULL,
  PRIMARY KEY (tbl, pk, sk)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS identities (
  identity_id TEXT PRIMARY KEY, pool_id TEXT NOT NULL, social_id TEXT UNIQUE, created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS datasets (
  identity_id TEXT NOT NULL, name TEXT NOT NULL, sync_count INTEGER NOT NULL, modified_ms INTEGER NOT NULL,
  PRIMARY KEY (identity_id, name)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS dataset_records (
  identity_id TEXT NOT NULL, name TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
  sync_count INTEGER NOT NULL, modified_ms INTEGER NOT NULL,
  PRIMARY KEY (identity_id, name, key)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS sync_rejections (
  identity_id TEXT NOT NULL, name TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
  client_sync_count INTEGER NOT NULL, server_sync_count INTEGER NOT NULL, at_ms INTEGER NOT NULL,
  PRIMARY KEY (identity_id, name, key, client_sync_count, server_sync_count)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS social_users (
  id TEXT PRIMARY KEY, name TEXT NOT NULL, email TEXT NOT NULL, picture_url TEXT NOT NULL,
  password_hash TEXT NOT NULL, created_ms INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS social_friends (
  user_id TEXT NOT NULL, friend_id TEXT NOT NULL, PRIMARY KEY (user_id, friend_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS social_tokens (
  token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, scopes TEXT NOT NULL, expires_ms INTEGER NOT NULL,
  created_ms INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS social_tokens_by_expiry ON social_tokens (expires_ms);
CREATE TABLE IF NOT EXISTS social_requests (
  id TEXT PRIMARY KEY, from_id TEXT NOT NULL, to_id TEXT NOT NULL, message TEXT NOT NULL,
  action_type TEXT NOT NULL, object_id TEXT NOT NULL, data TEXT NOT NULL, created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS social_requests_by_receiver ON social_requests (to_id, created_ms);
PRAGMA user_version = 1;
)sql";

// Call it straight after the failing call, because SQLite keeps only the latest error of a
// connection. A null handle means SQLite could not even allocate one.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw StoreError("sqlite: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One database handle with the statements prepared on it. It is opened without SQLite's own mutex,
// so only one thread may use it at a time. Statements belong to the handle and cannot be shared
// between connections.
class Conn {
public:
    explicit Conn(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        // A failed open can still return a handle that carries the message, so the text is copied
        // before the handle is closed. The close has to happen here, since the destructor does not
        // run when a constructor throws.
        if (rc != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("sqlite: cannot open " + path + ": " + msg);
        }
        // With extended codes the low byte still holds the primary code, which is why Step masks
        // the result before comparing it.
        sqlite3_extended_result_codes(db_, 1);
        // Writers queue behind each other instead of failing at once.
        sqlite3_busy_timeout(db_, 15000);
        // Comes after the busy timeout because switching the journal mode may have to wait for a
        // lock held by another connection.
        Exec("PRAGMA journal_mode = WAL");
        Exec("PRAGMA synchronous = FULL");
        Exec("PRAGMA foreign_keys = OFF");
        // Prepare takes a null slot to mean "not prepared yet", and the arrays have no initialiser
        // of their own.
        queries_.fill(nullptr);
        fixed_.fill(nullptr);
    }
    ~Conn() {
        // Statements must go first, since sqlite3_close refuses to close a handle that still has
        // some. Slots that were never used are null, which sqlite3_finalize accepts.
        for (auto* s : fixed_) sqlite3_finalize(s);
        for (auto* s : queries_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    sqlite3* db() const { return db_; }
    bool Healthy() const { return true; }

    void Exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            throw StoreError(std::string("sqlite: ") + msg);
        }
    }

    // The cached statement is shared by all users of this connection, so finish one Run on an id
    // before starting another on the same id.
    sqlite3_stmt* Fixed(Sql::Id id) { return Prepare(fixed_[id], std::string(Sql::kFixed[id])); }
    sqlite3_stmt* Query(int index) { return Prepare(queries_[index], Sql::QueryText(index)); }

private:
    // Compiles on first use and fills the slot through the reference; later calls return the same
    // statement. Working lazily also means that the PostgreSQL-only texts are never parsed here
    // unless somebody asks for them. A failed prepare leaves the slot null, so the next call tries
    // again.
    sqlite3_stmt* Prepare(sqlite3_stmt*& slot, const std::string& sql) {
        if (!slot && sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK)
            Fail(db_, "prepare");
        return slot;
    }

    sqlite3* db_ = nullptr;
    std::array<sqlite3_stmt*, Sql::FixedCount> fixed_;
    std::array<sqlite3_stmt*, Sql::kQueryVariants> queries_;
};

// One execution of a prepared statement; resets it when done.
class Run {
public:
    Run(Conn& c, sqlite3_stmt* s) : conn_(c), s_(s) {}
    // Without the reset a half-read SELECT would keep its read transaction open and the cached
    // statement could not be bound again. Declare a Run after the connection it uses, so that it
    // is destroyed before the connection is given back.
    ~Run() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    // Parameters count from 1, columns in Col from 0. SQLITE_TRANSIENT makes SQLite take its own
    // copy, so the caller's string need not outlive the call.
    Run& Text(int i, std::string_view v) {
        if (sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            Fail(conn_.db(), "bind");
        return *this;
    }
    Run& Int(int i, int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    // True when a row is available.
    bool Step() {
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // A unique violation arrives as 2067, and 2067 & 0xff is 19, the plain constraint code. It
        // gets a type of its own so that ChangeOneRow can tell it from real failures.
        if ((rc & 0xff) == SQLITE_CONSTRAINT) throw ConstraintError();
        Fail(conn_.db(), "step");
    }
    // Runs the statement to its end and discards any rows. Changes is meaningful only after this.
    void Done() {
        while (Step()) {
        }
    }
    // Copies the value, because SQLite's buffer is valid only until the next step or reset. The
    // length comes from column_bytes, so embedded zero bytes survive, and NULL reads as an empty
    // string.
    std::string Col(int i) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, i))) : std::string();
    }
    int64_t ColInt(int i) const { return sqlite3_column_int64(s_, i); }
    // Counts rows of the latest completed insert, update or delete on the connection, so read it
    // before running another write. An insert skipped by ON CONFLICT DO NOTHING gives 0.
    int Changes() const { return sqlite3_changes(conn_.db()); }

    struct ConstraintError {};

private:
    Conn& conn_;
    sqlite3_stmt* s_;
};

// BEGIN … COMMIT, rolled back when left by an exception.
class Transaction {
public:
    // An immediate transaction takes the write lock at once, so what it reads cannot become
    // outdated before it writes. A plain BEGIN takes no lock, and its snapshot starts with the
    // first read.
    Transaction(Conn& c, bool immediate) : c_(c) { c_.Exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN"); }
    ~Transaction() {
        // Calls SQLite directly because Exec throws and a destructor must not. The result is
        // ignored: SQLite may already have rolled back by itself, which makes this statement fail
        // harmlessly.
        if (!done_) sqlite3_exec(c_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        c_.Exec("COMMIT");
        // Set only after COMMIT succeeded, so a failed commit still gets rolled back by the
        // destructor.
        done_ = true;
    }

private:
    Conn& c_;
    bool done_ = false;
};

// Expects the column order id, name, email, picture_url, password_hash, created_ms, which the
// queries for a single user and for a friend list both select.
SocialUser ReadUser(const Run& r) {
    return {r.Col(0), r.Col(1), r.Col(2), r.Col(3), r.Col(4), r.ColInt(5)};
}

// Reads borrow a connection and run on the calling thread. Changes are passed as a function to
// Write, which may run them on another thread together with other callers' changes. Those
// functions capture by reference, which works because Write does not return before its job has
// finished.
class SqliteStore final : public Store {
public:
    SqliteStore(std::string path, size_t connections)
        : path_(std::move(path)),
          pool_(connections, [this] { return std::make_unique<Conn>(path_); }) {
        // The schema has to exist before any statement is prepared, as preparing against a missing
        // table fails.
        auto c = pool_.Acquire();
        c->Exec(kSchema);
    }

    std::string Describe() const override { return "sqlite " + path_; }
    size_t concurrency() const override { return pool_.size(); }

    std::optional<std::string> GetItem(const std::string& table, const ItemKey& key) override {
        auto c = pool_.Acquire();
        Run r(*c, c->Fixed(Sql::GetItem));
        r.Text(1, table).Text(2, key.pk).Text(3, key.sk);
        // No row gives nullopt, which keeps a missing item apart from one whose document is empty.
        if (!r.Step()) return std::nullopt;
        return r.Col(0);
    }

    std::vector<std::optional<std::string>> GetItems(const std::string& table,
                                                     const std::vector<ItemKey>& keys) override {
        std::vector<std::optional<std::string>> out;
        out.reserve(keys.size());
        auto c = pool_.Acquire();
        // One read transaction: the answer is one consistent snapshot.
        Transaction t(*c, false);
        // Answers keep the order of the keys, with nullopt for a missing one, so out[i] belongs to
        // keys[i] even when a key is repeated.
        for (const auto& k : keys) {
            // Scoped to one pass of the loop, so the shared statement is reset before the next key
            // is bound.
            Run r(*c, c->Fixed(Sql::GetItem));
            r.Text(1, table).Text(2, k.pk).Text(3, k.sk);
            if (r.Step())
                out.emplace_back(r.Col(0));
            else
                out.emplace_back(std::nullopt);
        }
        t.Commit();
        return out;
    }

    void PutItem(const std::string& table, const ItemKey& key, const std::string& doc) override {
        Write([&](Conn& c) {
            Run r(c, c.Fixed(Sql::PutItem));
            r.Text(1, table).Text(2, key.pk).Text(3, key.sk).Text(4, doc).Done();
        });
    }

    void DeleteItem(const std::string& table, const ItemKey& key) override {
        Write([&](Conn& c) {
            Run r(c, c.Fixed(Sql::DeleteItem));
            r.Text(1, table).Text(2, key.pk).Text(3, key.sk).Done();
        });
    }

    // Applies the writes in order as one job, so either all of them take effect or none does. A
    // write without a document deletes the item. With keepDifferent, a document is stored only if
    // the key is free, and an existing different document counts as a failure.
    void WriteItems(const std::vector<ItemWrite>& writes) override {
        Write([&](Conn& c) {
            std::vector<size_t> failed;
            for (size_t i = 0; i < writes.size(); ++i) {
                const ItemWrite& w = writes[i];
                if (w.doc && w.keepDifferent) {
                    bool inserted = false;
                    {
                        Run r(c, c.Fixed(Sql::InsertItemIfAbsent));
                        r.Text(1, w.table).Text(2, w.key.pk).Text(3, w.key.sk).Text(4, *w.doc).Done();
                        // Zero changes means the key is already taken, and the stored document
                        // then decides.
                        inserted = r.Changes() == 1;
                    }
                    if (inserted) continue;
                    Run r(c, c.Fixed(Sql::GetItem));
                    r.Text(1, w.table).Text(2, w.key.pk).Text(3, w.key.sk);
                    // With "A" stored, writing "A" again passes and writing "B" records this
                    // index. The loop goes on after a failure so that the exception can list every
                    // conflicting write.
                    if (!r.Step() || r.Col(0) != *w.doc) failed.push_back(i);
                } else if (w.doc) {
                    Run r(c, c.Fixed(Sql::PutItem));
                    r.Text(1, w.table).Text(2, w.key.pk).Text(3, w.key.sk).Text(4, *w.doc).Done();
                } else {
                    Run r(c, c.Fixed(Sql::DeleteItem));
                    r.Text(1, w.table).Text(2, w.key.pk).Text(3, w.key.sk).Done();
                }
            }
            if (!failed.empty()) throw ConditionFailed(std::move(failed));  // the savepoint undoes the rest
        });
    }

    // The connection and the open statement are held while the visitor runs, so a visitor that
    // calls back into the store needs a second connection. Returning false from the visitor ends
    // the scan early.
    void QueryItems(const std::string& table, const std::string& pk, const SortCondition& cond, bool forward,
                    const std::optional<std::string>& startAfter, size_t maxRows, const RowVisitor& visit) override {
        int index = Sql::QueryIndex(cond.op, forward, startAfter.has_value());
        auto c = pool_.Acquire();
        Run r(*c, c->Query(index));
        r.Text(1, table).Text(2, pk);
        if (Sql::QueryUses(index, 3)) r.Text(3, cond.a);
        if (Sql::QueryUses(index, 4)) r.Text(4, cond.b);
        if (startAfter) r.Text(5, *startAfter);
        // SQLite reads a negative LIMIT as no limit. The cap keeps a huge size_t from turning
        // negative in the cast; zero stays zero and returns no rows.
        r.Int(6, static_cast<int64_t>(std::min<size_t>(maxRows, INT64_MAX)));
        while (r.Step()) {
            if (!visit(r.Col(0), r.Col(1))) break;
        }
    }

    std::optional<IdentityRecord> FindIdentity(const std::string& identityId) override {
        return Identity(Sql::FindIdentity, identityId);
    }
    std::optional<IdentityRecord> FindIdentityBySocialId(const std::string& socialId) override {
        return Identity(Sql::FindIdentityBySocial, socialId);
    }

    // False when the identity id or the social id is already in use. An empty social id is stored
    // as NULL and never collides.
    bool InsertIdentity(const IdentityRecord& id) override {
        return ChangeOneRow(Sql::InsertIdentity, [&](Run& r) {
            r.Text(1, id.identityId).Text(2, id.poolId).Text(3, id.socialId).Int(4, id.createdMs);
        });
    }

    // Links only an identity that has no social id yet, and only if no other identity holds this
    // one. Repeating a successful link therefore returns false.
    bool LinkIdentity(const std::string& identityId, const std::string& socialId) override {
        return ChangeOneRow(Sql::LinkIdentity, [&](Run& r) { r.Text(1, identityId).Text(2, socialId); });
    }

    // May call merge twice, first on a plain snapshot and again under the write lock, so merge
    // must depend only on the state it is given and must tolerate being repeated.
    DatasetState SyncDataset(const std::string& identityId, const std::string& name,
                             const DatasetMerge& merge) override {
        {
            // Most syncs change nothing (a replay, or a device that is up to date): answer those
            // from a read transaction without taking the write lock.
            auto c = pool_.Acquire();
            // When there is something to write, leaving this block rolls the transaction back and
            // returns the connection. That must happen before Write, which may wait for a leader
            // that needs a connection from the same pool.
            Transaction t(*c, false);
            DatasetState state = Read(*c, identityId, name);
            DatasetChange change = merge(state);
            if (change.changed.empty() && change.rejected.empty()) {
                t.Commit();
                return state;
            }
        }
        DatasetState state;
        DatasetChange change;
        Write([&](Conn& c) {
            // Reads again because another writer may have committed since the first pass; the
            // earlier merge result is thrown away.
            state = Read(c, identityId, name);
            change = merge(state);
            int64_t now = NowMs();
            for (const auto& rec : change.changed) {
                Run r(c, c.Fixed(Sql::UpsertRecord));
                r.Text(1, identityId).Text(2, name).Text(3, rec.key).Text(4, rec.value).Int(5, rec.syncCount);
                r.Int(6, rec.modifiedMs).Done();
            }
            for (const auto& rej : change.rejected) {
                Run r(c, c.Fixed(Sql::InsertRejection));
                r.Text(1, identityId).Text(2, name).Text(3, rej.key).Text(4, rej.value).Int(5, rej.clientSyncCount);
                r.Int(6, rej.serverRecordSyncCount).Int(7, now).Done();
            }
            // Rejections alone leave the count of an existing dataset untouched, but they do
            // create the row of a new one.
            if (!change.changed.empty() || !state.exists) {
                Run r(c, c.Fixed(Sql::UpsertDataset));
                r.Text(1, identityId).Text(2, name).Int(3, change.newSyncCount).Int(4, now).Done();
            }
        });
        // Reached only if Write did not throw, so the caller is told of a change only once it is
        // committed.
        return ApplyDatasetChange(std::move(state), change);
    }

    DatasetState ReadDataset(const std::string& identityId, const std::string& name) override {
        auto c = pool_.Acquire();
        // Keeps the count and the records on one snapshot. As separate statements they could fall
        // on either side of another writer's commit.
        Transaction t(*c, false);
        DatasetState s = Read(*c, identityId, name);
        t.Commit();
        return s;
    }

    // Oldest first, with ties in time ordered by key.
    std::vector<SyncRejection> ListRejections(const std::string& identityId, const std::string& name) override {
        auto c = pool_.Acquire();
        Run r(*c, c->Fixed(Sql::ListRejections));
        r.Text(1, identityId).Text(2, name);
        std::vector<SyncRejection> out;
        while (r.Step()) out.push_back({r.Col(0), r.Col(1), r.ColInt(2), r.ColInt(3)});
        return out;
    }

    void PutSocialUser(const SocialUser& u) override {
        Write([&](Conn& c) {
            Run r(c, c.Fixed(Sql::PutSocialUser));
            r.Text(1, u.id).Text(2, u.name).Text(3, u.email).Text(4, u.pictureUrl).Text(5, u.passwordHash);
            r.Int(6, u.createdMs).Done();
        });
    }

    std::optional<SocialUser> GetSocialUser(const std::string& id) override {
        auto c = pool_.Acquire();
        Run r(*c, c->Fixed(Sql::GetSocialUser));
        r.Text(1, id);
        if (!r.Step()) return std::nullopt;
        return ReadUser(r);
    }

    // Friendship is stored as two directed rows, (a, b) and (b, a), written in one job so that
    // neither exists without the other. Adding or removing twice changes nothing.
    void SetFriendship(const std::string& a, const std::string& b, bool friends) override {
        Write([&](Conn& c) {
            for (int i = 0; i < 2; ++i) {
                Run r(c, c.Fixed(friends ? Sql::AddFriend : Sql::RemoveFriend));
                r.Text(1, i ? b : a).Text(2, i ? a : b).Done();
            }
        });
    }

    // One direction is enough, because SetFriendship writes both.
    bool AreFriends(const std::string& a, const std::string& b) override {
        auto c = pool_.Acquire();
        Run r(*c, c->Fixed(Sql::AreFriends));
        r.Text(1, a).Text(2, b);
        return r.Step();
    }

    // Pages by id: pass the last id of one page as afterId to get the next. Unlike a row offset,
    // this does not skip or repeat entries when friends are added or removed between pages.
    std::vector<SocialUser> ListFriends(const std::string& userId, const std::string& afterId, size_t limit) override {
        auto c = pool_.Acquire();
        Run r(*c, c->Fixed(Sql::ListFriends));
        r.Text(1, userId).Text(2, afterId).Int(3, static_cast<int64_t>(limit));
        std::vector<SocialUser> out;
        while (r.Step()) out.push_back(ReadUser(r));
        return out;
    }

    // Joins the users just as ListFriends does, so a friend id without a user row is left out of
    // both.
    size_t CountFriends(const std::string& userId) override {
        auto c = pool_.Acquire();
        Run r(*c, c->Fixed(Sql::CountFriends));
        r.Text(1, userId);
        return r.Step() ? static_cast<size_t>(r.ColInt(0)) : 0;
    }

    void PutToken(const TokenRecord& t) override {
        Write([&](Conn& c) {
            Run r(c, c.Fixed(Sql::PutToken));
            r.Text(1, t.tokenHash).Text(2, t.userId).Text(3, t.scopes).Int(4, t.expiresMs).Int(5, t.createdMs).Done();
        });
    }

    // Does not check the expiry. An expired token is still found until DeleteExpiredTokens removes
    // it, so the caller has to compare expiresMs.
    std::optional<TokenRecord> FindToken(const std::string& tokenHash) override {
        auto c = pool_.Acquire();
        Run r(*c, c->Fixed(Sql::FindToken));
        r.Text(1, tokenHash);
        if (!r.Step()) return std::nullopt;
        return TokenRecord{r.Col(0), r.Col(1), r.Col(2), r.ColInt(3), r.ColInt(4)};
    }

    void DeleteToken(const std::string& tokenHash) override {
        Write([&](Conn& c) {
            Run r(c, c.Fixed(Sql::DeleteToken));
            r.Text(1, tokenHash).Done();
        });
    }

    // The limit is inclusive: a token that expires at 1000 is removed when nowMs is 1000.
    size_t DeleteExpiredTokens(int64_t nowMs) override {
        size_t n = 0;
        Write([&](Conn& c) {
            Run r(c, c.Fixed(Sql::DeleteExpiredTokens));
            r.Int(1, nowMs).Done();
            n = static_cast<size_t>(r.Changes());
        });
        return n;
    }

    // The insert has no conflict clause, so a repeated id makes the call throw instead of
    // replacing the earlier request.
    void InsertAppRequest(const AppRequestRecord& a) override {
        Write([&](Conn& c) {
            Run r(c, c.Fixed(Sql::InsertAppRequest));
            r.Text(1, a.id).Text(2, a.fromId).Text(3, a.toId).Text(4, a.message).Text(5, a.actionType);
            r.Text(6, a.objectId).Text(7, a.data).Int(8, a.createdMs).Done();
        });
    }

    // Newest first, so the limit cuts off the oldest requests.
    std::vector<AppRequestRecord> ListAppRequests(const std::string& toId, size_t limit) override {
        auto c = pool_.Acquire();
        Run r(*c, c->Fixed(Sql::ListAppRequests));
        r.Text(1, toId).Int(2, static_cast<int64_t>(limit));
        std::vector<AppRequestRecord> out;
        while (r.Step())
            out.push_back({r.Col(0), r.Col(1), r.Col(2), r.Col(3), r.Col(4), r.Col(5), r.Col(6), r.ColInt(7)});
        return out;
    }

    // Both the request id and its receiver must match, so an id that belongs to another receiver
    // removes nothing and returns false.
    bool DeleteAppRequest(const std::string& id, const std::string& toId) override {
        bool removed = false;
        Write([&](Conn& c) {
            Run r(c, c.Fixed(Sql::DeleteAppRequest));
            r.Text(1, id).Text(2, toId).Done();
            removed = r.Changes() > 0;
        });
        return removed;
    }

private:
    // One write of `statement` with the values `bind` gives it: true when it changed exactly one
    // row, false when it changed none or would break a uniqueness rule.
    template <class Bind>
    bool ChangeOneRow(Sql::Id statement, const Bind& bind) {
        bool changed = false;
        Write([&](Conn& c) {
            Run r(c, c.Fixed(statement));
            bind(r);
            // Caught inside the job, so a broken uniqueness rule becomes a plain false instead of
            // an error for the caller. SQLite has already undone the failed statement by then.
            try {
                r.Done();
                changed = r.Changes() == 1;
            } catch (const Run::ConstraintError&) {
                changed = false;
            }
        });
        return changed;
    }

    // Serves both lookups, whose statements select the same four columns and differ only in the
    // one they match.
    std::optional<IdentityRecord> Identity(Sql::Id which, const std::string& value) {
        auto c = pool_.Acquire();
        Run r(*c, c->Fixed(which));
        r.Text(1, value);
        if (!r.Step()) return std::nullopt;
        return IdentityRecord{r.Col(0), r.Col(1), r.Col(2), r.ColInt(3)};
    }

    // Runs two statements, so the caller must already have a transaction open for the count and
    // the records to agree. A dataset without a row returns at once with exists as its default.
    static DatasetState Read(Conn& c, const std::string& identityId, const std::string& name) {
        DatasetState s;
        {
            Run r(c, c.Fixed(Sql::ReadDatasetCount));
            r.Text(1, identityId).Text(2, name);
            if (r.Step()) {
                s.exists = true;
                s.syncCount = r.ColInt(0);
            }
        }
        if (!s.exists) return s;
        Run r(c, c.Fixed(Sql::ReadDatasetRecords));
        r.Text(1, identityId).Text(2, name);
        while (r.Step()) s.records.push_back({r.Col(0), r.Col(1), r.ColInt(2), r.ColInt(3)});
        return s;
    }

    // SQLite has one writer at a time and every commit costs a sync of the file. Writers of this
    // process therefore queue here, and whoever finds no commit under way takes every waiting
    // write into one transaction (each in a savepoint of its own, so that one failing write
    // leaves the others): one sync for the whole group, and a fair queue instead of the busy
    // handler's sleeps. The busy timeout still covers other processes. Callers never hold a
    // connection while they wait, so the pool cannot run dry under the leader.
    struct WriteJob {
        // A job lives on the stack of the thread that called Write, and the queue holds only a
        // pointer to it. The leader fills in error before it sets done under the mutex, so the
        // owner may read error once it has seen done.
        std::function<void(Conn&)> work;
        std::exception_ptr error;
        bool done = false;
    };

    // If A is committing when B and C arrive, both wait; when A finishes, one of them wakes first
    // and commits both jobs together. The work must not call Write itself: the nested job would
    // wait for a group that cannot end before it.
    void Write(std::function<void(Conn&)> work) {
        WriteJob job{std::move(work), nullptr, false};
        std::unique_lock lock(writeMutex_);
        writeQueue_.push_back(&job);
        // A leader may not find its own job in the group. With 300 jobs queued, a leader at
        // position 290 first commits the 256 ahead of it, then goes round again.
        while (!job.done) {
            if (writing_) {
                writeCv_.wait(lock);
                continue;
            }
            writing_ = true;
            std::vector<WriteJob*> group;
            while (!writeQueue_.empty() && group.size() < kMaxGroup) {
                group.push_back(writeQueue_.front());
                writeQueue_.pop_front();
            }
            // Released during the database work so that other threads can queue up for the next
            // group.
            lock.unlock();
            RunGroup(group);
            lock.lock();
            // Set only after RunGroup has ended, so no caller returns before its data is committed
            // or its error is known.
            for (auto* j : group) j->done = true;
            writing_ = false;
            // Wakes every waiter, because the owners of finished jobs must return and one of the
            // others must take over as leader.
            writeCv_.notify_all();
        }
        if (job.error) std::rethrow_exception(job.error);
    }

    // Stores exceptions in the jobs instead of throwing, so that Write goes on to mark them done.
    // If no connection is available, or BEGIN or COMMIT fails, every job without an error of its
    // own receives that one.
    void RunGroup(const std::vector<WriteJob*>& group) {
        try {
            auto c = pool_.Acquire();
            Transaction t(*c, true);
            for (auto* j : group) {
                // The name can be reused because each savepoint is released before the next one
                // starts.
                c->Exec("SAVEPOINT job");
                try {
                    j->work(*c);
                    c->Exec("RELEASE job");
                } catch (...) {
                    j->error = std::current_exception();
                    // ROLLBACK TO undoes the changes but keeps the savepoint open, hence the
                    // RELEASE after it. If the second of three jobs throws, the first and third
                    // are still committed.
                    c->Exec("ROLLBACK TO job");
                    c->Exec("RELEASE job");
                }
            }
            t.Commit();
        } catch (...) {
            // The commit itself failed: nothing of the group was written.
            for (auto* j : group)
                if (!j->error) j->error = std::current_exception();
        }
    }

    // Bounds how much work one transaction gathers, and so how long the first job of a group waits
    // for the last.
    static constexpr size_t kMaxGroup = 256;
    // Must stay declared before pool_, whose factory reads it to open connections.
    std::string path_;
    ConnectionPool<Conn> pool_;
    // Guards writeQueue_, writing_ and the done flag of each job.
    std::mutex writeMutex_;
    std::condition_variable writeCv_;
    std::deque<WriteJob*> writeQueue_;
    bool writing_ = false;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& directory, size_t connections) {
    // Memory statistics put one global mutex around every allocation of every connection, which
    // serialises concurrent readers; they must be off before SQLite initialises.
    static std::once_flag configured;
    // SQLite accepts this setting only before it is initialised, which the first open does, so it
    // runs once per process and ahead of any connection.
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    // Creates only the last folder of the path, so its parent must exist. A folder that is already
    // there is accepted and keeps its permissions.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        throw StoreError("cannot create data folder " + directory + ": " + std::strerror(errno));
    // Zero asks for a default of two connections per hardware thread, kept between 4 and 64: 8
    // threads give 16, 64 threads give 64. An unknown thread count is reported as 0 and gives 4.
    if (connections == 0) connections = std::clamp<size_t>(2 * std::thread::hardware_concurrency(), 4, 64);
    return std::make_unique<SqliteStore>(directory + "/plumtide.db", connections);
}

}  // namespace Kestrel::Server
