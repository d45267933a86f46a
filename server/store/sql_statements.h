/*
 * Holds two families of SQL text: a constant table picked by an enum value, and item queries
 * assembled from a small integer. An engine turns the sort condition, direction and presence of a
 * start key into an index with QueryIndex, gets the text for that index from QueryText, and asks
 * QueryUses which placeholders need a value. All three rely on the same packing of the index, so a
 * change to one must be made in the others. The functions keep no state, which lets a connection
 * cache a prepared statement per index.
 */
#pragma once
// The SQL both storage engines run, written once with ?N placeholders (PostgreSQL gets $N).
// Every statement is fixed text prepared once per connection; values only ever travel as
// parameters.
#include <array>
#include <string>
#include <string_view>

#include "server/store/store.h"

namespace Kestrel::Server::Sql {

// Each value is the position of its text in kFixed, so both lists must keep the same order.
// FixedCount stays last because it sizes that table and the statement cache of each connection.
enum Id : int {
    GetItem,
    PutItem,
    DeleteItem,
    FindIdentity,
    FindIdentityBySocial,
    InsertIdentity,
    LinkIdentity,
    ReadDatasetCount,
    LockDatasetCount,
    EnsureDataset,
    ReadDatasetRecords,
    UpsertDataset,
    UpsertRecord,
    InsertRejection,
    ListRejections,
    PutSocialUser,
    GetSocialUser,
    AddFriend,
    RemoveFriend,
    AreFriends,
    ListFriends,
    CountFriends,
    PutToken,
    FindToken,
    DeleteToken,
    DeleteExpiredTokens,
    InsertAppRequest,
    ListAppRequests,
    DeleteAppRequest,
    GetItemsByArrays,  // PostgreSQL only: one round trip for a batch read
    InsertItemIfAbsent,
    CreateSocialUser,
    FindSocialUsersByName,
    FixedCount
};

// Leaving out an entry still compiles: the later texts shift by one place and the last becomes
// empty. LockDatasetCount uses FOR UPDATE, which SQLite cannot parse, so it may only be prepared
// on PostgreSQL. Identities store a missing social id as NULL, through NULLIF on the way in and
// COALESCE on the way out, because a unique column accepts many NULLs but only one empty string.
// The upserts for users and tokens leave created_ms out of their update lists, so replacing a row
// keeps its first creation time.
inline constexpr std::array<std::string_view, FixedCount> kFixed = {
    "SELECT doc FROM items WHERE tbl = ?1 AND pk = ?2 AND sk = ?3",
    "INSERT INTO items (tbl, pk, sk, doc) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (tbl, pk, sk) DO UPDATE SET doc = excluded.doc",
    "DELETE FROM items WHERE tbl = ?1 AND pk = ?2 AND sk = ?3",
    "SELECT identity_id, pool_id, COALESCE(social_id, ''), created_ms FROM identities WHERE identity_id = ?1",
    "SELECT identity_id, pool_id, COALESCE(social_id, ''), created_ms FROM identities WHERE social_id = ?1",
    "INSERT INTO identities (identity_id, pool_id, social_id, created_ms) VALUES (?1, ?2, NULLIF(?3, ''), ?4) "
    "ON CONFLICT DO NOTHING",
    "UPDATE identities SET social_id = ?2 WHERE identity_id = ?1 AND social_id IS NULL "
    "AND NOT EXISTS (SELECT 1 FROM identities WHERE social_id = ?2)",
    "SELECT sync_count FROM datasets WHERE identity_id = ?1 AND name = ?2",
    "SELECT sync_count FROM datasets WHERE identity_id = ?1 AND name = ?2 FOR UPDATE",
    "INSERT INTO datasets (identity_id, name, sync_count, modified_ms) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT DO NOTHING",
    "SELECT key, value, sync_count, modified_ms FROM dataset_records WHERE identity_id = ?1 AND name = ?2 "
    "ORDER BY key",
    "INSERT INTO datasets (identity_id, name, sync_count, modified_ms) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (identity_id, name) DO UPDATE SET sync_count = excluded.sync_count, "
    "modified_ms = excluded.modified_ms",
    "INSERT INTO dataset_records (identity_id, name, key, value, sync_count, modified_ms) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (identity_id, name, key) DO UPDATE SET "
    "value = excluded.value, sync_count = excluded.sync_count, modified_ms = excluded.modified_ms",
    "INSERT INTO sync_rejections (identity_id, name, key, value, client_sync_count, server_sync_count, at_ms) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT DO NOTHING",
    "SELECT key, value, client_sync_count, server_sync_count FROM sync_rejections "
    "WHERE identity_id = ?1 AND name = ?2 ORDER BY at_ms, key",
    "INSERT INTO social_users (id, name, email, picture_url, password_hash, created_ms) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (id) DO UPDATE SET name = excluded.name, "
    "email = excluded.email, picture_url = excluded.picture_url, password_hash = excluded.password_hash",
    "SELECT id, name, email, picture_url, password_hash, created_ms FROM social_users WHERE id = ?1",
    "INSERT INTO social_friends (user_id, friend_id) VALUES (?1, ?2) ON CONFLICT DO NOTHING",
    "DELETE FROM social_friends WHERE user_id = ?1 AND friend_id = ?2",
    "SELECT 1 FROM social_friends WHERE user_id = ?1 AND friend_id = ?2",
    "SELECT u.id, u.name, u.email, u.picture_url, u.password_hash, u.created_ms FROM social_friends f "
    "JOIN social_users u ON u.id = f.friend_id WHERE f.user_id = ?1 AND f.friend_id > ?2 "
    "ORDER BY f.friend_id LIMIT ?3",
    "SELECT COUNT(*) FROM social_friends f JOIN social_users u ON u.id = f.friend_id WHERE f.user_id = ?1",
    "INSERT INTO social_tokens (token_hash, user_id, scopes, expires_ms, created_ms) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (token_hash) DO UPDATE SET user_id = excluded.user_id, scopes = excluded.scopes, "
    "expires_ms = excluded.expires_ms",
    "SELECT token_hash, user_id, scopes, expires_ms, created_ms FROM social_tokens WHERE token_hash = ?1",
    "DELETE FROM social_tokens WHERE token_hash = ?1",
    "DELETE FROM social_tokens WHERE expires_ms <= ?1",
    "INSERT INTO social_requests (id, from_id, to_id, message, action_type, object_id, data, created_ms) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
    "SELECT id, from_id, to_id, message, action_type, object_id, data, created_ms FROM social_requests "
    "WHERE to_id = ?1 ORDER BY created_ms DESC, id DESC LIMIT ?2",
    "DELETE FROM social_requests WHERE id = ?1 AND to_id = ?2",
    "SELECT i.pk, i.sk, i.doc FROM items i JOIN unnest(CAST(?2 AS text[]), CAST(?3 AS text[])) AS k(pk, sk) "
    "ON i.pk = k.pk COLLATE \"C\" AND i.sk = k.sk COLLATE \"C\" WHERE i.tbl = ?1",
    "INSERT INTO items (tbl, pk, sk, doc) VALUES (?1, ?2, ?3, ?4) ON CONFLICT (tbl, pk, sk) DO NOTHING",
    "INSERT INTO social_users (id, name, email, picture_url, password_hash, created_ms) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (id) DO NOTHING",
    "SELECT id, name, email, picture_url, password_hash, created_ms FROM social_users WHERE name = ?1 "
    "ORDER BY id LIMIT ?2",
};

// Query statements: one per sort condition, direction and start-after presence.
// Parameters: ?1 table, ?2 partition key, ?3 and ?4 condition values, ?5 start-after, ?6 limit.
constexpr int kQueryVariants = 8 * 2 * 2;
// Packs the three choices into one number below kQueryVariants, which holds as long as the
// operators are numbered 0 to 7. Operator 6, forward, with a start key gives 6 * 4 + 2 + 1 = 27.
inline int QueryIndex(SortCondition::Op op, bool forward, bool hasStart) {
    // The operator takes the multiples of four, direction the twos and the start key the ones, so
    // no two combinations share a slot.
    return static_cast<int>(op) * 4 + (forward ? 2 : 0) + (hasStart ? 1 : 0);
}

// Unpacks the index and appends clauses in a fixed order. For 27 the operator is 27 / 4 = 6,
// forward is 13 % 2 = 1 and the start flag is 27 % 2 = 1.
inline std::string QueryText(int index) {
    auto op = static_cast<SortCondition::Op>(index / 4);
    bool forward = (index / 2) % 2 == 1;
    bool hasStart = index % 2 == 1;
    std::string s = "SELECT sk, doc FROM items WHERE tbl = ?1 AND pk = ?2";
    // Placeholder numbers stay the same in every variant, so a clause that is left out leaves a
    // gap in the numbering instead of moving the later ones.
    switch (op) {
        case SortCondition::Op::None: break;
        case SortCondition::Op::Eq: s += " AND sk = ?3"; break;
        case SortCondition::Op::Lt: s += " AND sk < ?3"; break;
        case SortCondition::Op::Le: s += " AND sk <= ?3"; break;
        case SortCondition::Op::Gt: s += " AND sk > ?3"; break;
        case SortCondition::Op::Ge: s += " AND sk >= ?3"; break;
        case SortCondition::Op::Between: s += " AND sk >= ?3 AND sk <= ?4"; break;
        // The lower bound lets the primary key skip everything sorted before the prefix, and
        // substr then drops later keys that do not share it. For prefix "ab", "abc" passes both
        // tests, while "b" passes the first and fails the second.
        case SortCondition::Op::BeginsWith: s += " AND sk >= ?3 AND substr(sk, 1, length(CAST(?3 AS TEXT))) = ?3"; break;
    }
    // The start key itself is excluded, so passing the last key of one page continues with the
    // next row in the chosen direction.
    if (hasStart) s += forward ? " AND sk > ?5" : " AND sk < ?5";
    s += forward ? " ORDER BY sk ASC" : " ORDER BY sk DESC";
    s += " LIMIT ?6";
    return s;
}

// Parameters a query variant uses, so that engines which insist on exact counts get them.
inline bool QueryUses(int index, int param) {
    // Must decode the index exactly as QueryText does. A Between query with a start key uses all
    // six parameters, while one with no condition and no start key uses only 1, 2 and 6.
    auto op = static_cast<SortCondition::Op>(index / 4);
    bool hasStart = index % 2 == 1;
    switch (param) {
        case 3: return op != SortCondition::Op::None;
        case 4: return op == SortCondition::Op::Between;
        case 5: return hasStart;
        default: return true;
    }
}

}  // namespace Kestrel::Server::Sql
