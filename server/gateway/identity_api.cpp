/*
 * Answers one data set sync request: it checks the JSON body, settles which identity the call is
 * for, merges the client's patches into the stored data set and returns the resulting records as
 * JSON. Handle runs these steps in that order, and ResolveIdentity is the first that may write to
 * the store. The merge itself is a callback handed to the store, so the size limits are tested
 * against the state the store supplies rather than an earlier read. Bad input and refusals leave
 * as exceptions, so a returned string always means the sync went through.
 */
#include "server/gateway/identity_api.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "engine/json_full.h"
#include "server/common/crypto.h"
#include "server/common/request_json.h"
#include "server/gateway/api_error.h"
#include "server/gateway/sync_merge.h"
#include "server/gateway/token_validator.h"
#include "server/store/store.h"

namespace Kestrel::Server {
namespace {
using Engine::Json;

bool RegionPart(std::string_view r) {
    if (r.empty() || r.size() > 32) return false;
    // The cast to unsigned char matters here and in the checks below: passing a negative char,
    // such as a byte of UTF-8 text, to the cctype functions is undefined behaviour.
    for (char c : r)
        if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '-'))
            return false;
    return true;
}

bool UuidPart(std::string_view u) {
    if (u.size() != 36) return false;
    for (size_t i = 0; i < u.size(); ++i) {
        // Positions 8, 13, 18 and 23 give the 8-4-4-4-12 grouping. Hex digits of either case pass
        // and nothing is normalized, so ids that differ only in case are different strings to the
        // comparisons in this file.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? u[i] != '-' : !std::isxdigit(static_cast<unsigned char>(u[i]))) return false;
    }
    return true;
}

bool RegionUuid(const std::string& id) {
    // Splits at the first colon. Neither half accepts a colon, so an id with two of them fails.
    size_t colon = id.find(':');
    return colon != std::string::npos && RegionPart(std::string_view(id).substr(0, colon)) &&
           UuidPart(std::string_view(id).substr(colon + 1));
}

bool DatasetName(const std::string& n) {
    if (n.empty() || n.size() > 128) return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':')) return false;
    return true;
}

// The pointer refers into the object passed in, so it is valid only while that object lives
// unchanged.
const Json* Find(const Json& o, std::string_view k) {
    auto it = o.find(k);
    return it == o.end() ? nullptr : &*it;
}

// An absent member and a JSON null are treated alike. With required set, the result is never null,
// which is why Handle dereferences those calls directly.
const std::string* String(const Json& o, std::string_view k, bool required) {
    const Json* v = Find(o, k);
    if (!v || v->is_null()) {
        if (required) throw InvalidParameter("1 validation error detected: Value null at '" + std::string(k) +
                                             "' failed to satisfy constraint: Member must not be null");
        return nullptr;
    }
    if (!v->is_string()) throw InvalidParameter(std::string(k) + " must be a string");
    return &v->get_ref<const std::string&>();
}

// Being noreturn lets ResolveIdentity end on this call without a return value.
[[noreturn]] void Forbidden(const std::string& identityId) {
    throw ApiError(400, ErrorType::kNotAuthorized, "Access to Identity '" + identityId + "' is forbidden.");
}
}  // namespace

// The 55 byte cap is tighter than RegionPart's 32: the UUID takes 36 and the colon 1, leaving at
// most 18 for the region. "us-east-1" plus a UUID comes to 46.
bool WellFormedIdentityId(const std::string& id) { return id.size() <= 55 && RegionUuid(id); }
bool WellFormedPoolId(const std::string& id) { return id.size() <= 55 && RegionUuid(id); }

std::string IdentityApi::Handle(const Json& body, const Caller& caller) {
    if (!body.is_object()) throw ApiError(400, ErrorType::kSerialization, "The request body must be a JSON object");
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it.key() != "IdentityId" && it.key() != "IdentityPoolId" && it.key() != "Token" && it.key() != "Dataset")
            throw InvalidParameter("Unsupported parameter: " + it.key().substr(0, 64));

    const std::string& pool = *String(body, "IdentityPoolId", true);
    if (!WellFormedPoolId(pool)) throw InvalidParameter("IdentityPoolId is not a valid identity pool id");
    // With an empty poolId_, any well-formed pool id is accepted.
    if (!poolId_.empty() && pool != poolId_)
        throw ApiError(400, ErrorType::kIdentityNotFound, "IdentityPool '" + pool + "' not found.");
    const std::string* requested = String(body, "IdentityId", false);
    if (requested && !requested->empty() && !WellFormedIdentityId(*requested))
        throw InvalidParameter("IdentityId is not a valid identity id");

    // The dataset is checked before anything is created, so a bad request leaves no identity.
    const Json* ds = Find(body, "Dataset");
    if (!ds || !ds->is_object()) throw InvalidParameter("Dataset must be an object");
    for (auto it = ds->begin(); it != ds->end(); ++it)
        if (it.key() != "DatasetSyncCount" && it.key() != "Name" && it.key() != "RecordPatches")
            throw InvalidParameter("Unsupported parameter in Dataset: " + it.key().substr(0, 64));
    const std::string& name = *String(*ds, "Name", true);
    if (!DatasetName(name)) throw InvalidParameter("Dataset Name must be 1 to 128 of A-Z a-z 0-9 _ - . :");
    int64_t clientCount = 0;
    if (const Json* c = Find(*ds, "DatasetSyncCount"); c && !c->is_null()) {
        // The unsigned case is tested first, so that a value such as 9223372036854775808 is
        // refused before the conversion to int64_t could change it. A number written as 5.0 is not
        // an integer and is refused too.
        if (!c->is_number_integer() || (c->is_number_unsigned() ? c->get<uint64_t>() > INT64_MAX : c->get<int64_t>() < 0))
            throw InvalidParameter("DatasetSyncCount must be a non-negative integer");
        clientCount = c->get<int64_t>();
    }
    std::vector<Patch> patches;
    // Without patches the sync still runs, with an empty list, so a client can call just to read
    // the data set.
    if (const Json* rp = Find(*ds, "RecordPatches"); rp && !rp->is_null()) {
        if (!rp->is_object()) throw InvalidParameter("RecordPatches must be an object");
        if (rp->size() > kMaxDatasetRecords)
            throw ApiError(400, ErrorType::kLimitExceeded, "A data set holds at most 1024 records");
        size_t bytes = 0;
        for (auto it = rp->begin(); it != rp->end(); ++it) {
            if (!it.value().is_string()) throw InvalidParameter("RecordPatches." + it.key().substr(0, 64) + " must be a string");
            const std::string& v = it.value().get_ref<const std::string&>();
            if (it.key().empty() || it.key().size() > kMaxRecordKeyBytes)
                throw InvalidParameter("A record key must be 1 to 1024 bytes");
            if (it.key().find('\0') != std::string::npos || v.find('\0') != std::string::npos)
                throw InvalidParameter("Record keys and values cannot contain NUL characters");
            bytes += it.key().size() + v.size();
            patches.push_back({it.key(), v});
        }
        // This bounds the request alone. The total with the stored records is known only inside
        // the merge callback, which applies the same limits again.
        if (bytes > kMaxDatasetBytes) throw ApiError(400, ErrorType::kLimitExceeded, "A data set holds at most 1 MB");
    }

    // Who is signing in: the token in the body, which must agree with the bearer token if both come.
    std::string socialId;
    // An empty Token counts as none, and the caller's own sign-in is then used. If neither is
    // present, socialId stays empty and the request is handled as not signed in.
    if (const std::string* token = String(body, "Token", false); token && !token->empty()) {
        auto info = tokens_.Validate(*token);
        if (!info) throw ApiError(400, ErrorType::kNotAuthorized, "Invalid login token.");
        if (caller.signedIn() && caller.socialId != info->userId)
            throw ApiError(400, ErrorType::kNotAuthorized, "The login token does not belong to the caller.");
        socialId = info->userId;
    } else if (caller.signedIn()) {
        socialId = caller.socialId;
    }

    std::string identityId = ResolveIdentity(requested ? *requested : std::string(), pool, socialId);
    int64_t now = NowMs();
    // The callback holds references to locals of this function, so it must not be kept beyond the
    // SyncDataset call.
    DatasetMerge merge = [&](const DatasetState& state) {
        DatasetChange change = MergePatches(state, clientCount, patches, now);
        size_t records = state.records.size(), bytes = 0;
        for (const auto& r : state.records) bytes += r.key.size() + r.value.size();
        for (const auto& c : change.changed) {
            // The records come ordered by key.
            auto it = std::lower_bound(state.records.begin(), state.records.end(), c.key,
                                       [](const DatasetRecord& r, const std::string& k) { return r.key < k; });
            if (it == state.records.end() || it->key != c.key) {
                ++records;
                bytes += c.key.size() + c.value.size();
            } else {
                // The key's bytes are already counted, so only the value is swapped. If the state
                // is a=12345 (6 bytes), changing it to a=xy gives 6 - 5 + 2 = 3, and adding b=z
                // then gives 2 records and 5 bytes. Each change is measured against the old state,
                // so a key may appear in the changes only once.
                bytes = bytes - it->value.size() + c.value.size();
            }
        }
        if (records > kMaxDatasetRecords || bytes > kMaxDatasetBytes)
            throw ApiError(400, ErrorType::kLimitExceeded, "The data set would exceed 1024 records or 1 MB");
        return change;
    };
    DatasetState state = store_.SyncDataset(identityId, name, merge);

    Json records = Json::array();
    for (const auto& r : state.records) {
        Json rec = SizedObject(3);
        rec["Key"] = r.key;
        rec["Value"] = r.value;
        rec["SyncCount"] = r.syncCount;
        records.push_back(std::move(rec));
    }
    Json answer = SizedObject(3);
    answer["Records"] = std::move(records);
    answer["DatasetSyncCount"] = state.syncCount;
    // This can differ from the IdentityId the client sent, because signing in may lead to the
    // social account's own identity.
    answer["IdentityId"] = identityId;
    return WriteJson(answer);
}

std::string IdentityApi::ResolveIdentity(const std::string& requested, const std::string& pool,
                                         const std::string& socialId) {
    // New ids take the region of their pool. The pool id must already have passed
    // WellFormedPoolId, so the colon is there.
    std::string region = pool.substr(0, pool.find(':'));
    auto create = [&](const std::string& social) -> std::string {
        // A failed insert is retried with a fresh UUID, up to four times, before giving up with a
        // StoreError.
        for (int attempt = 0; attempt < 4; ++attempt) {
            IdentityRecord rec{region + ":" + Crypto::Uuid4(), pool, social, NowMs()};
            if (store_.InsertIdentity(rec)) return rec.identityId;
            // Another request linked this social account first: that identity is the one.
            if (!social.empty())
                if (auto existing = store_.FindIdentityBySocialId(social)) return existing->identityId;
        }
        throw StoreError("could not create an identity");
    };
    auto bySocial = [&]() -> std::optional<std::string> {
        auto rec = store_.FindIdentityBySocialId(socialId);
        if (!rec) return std::nullopt;
        // An account whose identity lies in another pool is refused, rather than given a second
        // identity in this one.
        if (rec->poolId != pool) Forbidden(rec->identityId);
        return rec->identityId;
    };

    if (requested.empty()) {
        if (socialId.empty()) return create("");
        if (auto id = bySocial()) return *id;
        return create(socialId);
    }
    auto rec = store_.FindIdentity(requested);
    // An identity of another pool gets the same answer as one that does not exist.
    if (!rec || rec->poolId != pool) throw ApiError(400, ErrorType::kIdentityNotFound, "Identity '" + requested + "' not found.");
    if (!rec->socialId.empty()) {
        // A request without a sign-in has an empty socialId, which never equals a linked one, so
        // it is refused here as well.
        if (rec->socialId != socialId) Forbidden(requested);
        return requested;
    }
    if (socialId.empty()) return requested;
    // An unlinked identity signing in: the social account's own identity wins; without one, this
    // identity becomes it.
    if (auto id = bySocial()) return *id;
    // The link can fail if another request got in between the lookup and this call. The second
    // lookup finds the identity the account may have gained meanwhile; if there is still none, the
    // request is refused.
    if (store_.LinkIdentity(requested, socialId)) return requested;
    if (auto id = bySocial()) return *id;
    Forbidden(requested);
}

}  // namespace Kestrel::Server
