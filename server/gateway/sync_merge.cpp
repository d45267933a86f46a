/*
 * Works out what a device's patches change in a stored data set, without writing to the store
 * itself. MergePatches indexes both sides by key, picks a rule for each patched key and collects
 * the records to write and the texts it rejects. The entry-wise rules parse both texts as JSON
 * objects and fall back to comparing counts when either does not parse. Stored keys the device did
 * not send do not appear in the result.
 */
#include "server/gateway/sync_merge.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

#include "engine/json_full.h"
#include "server/common/request_json.h"

namespace Kestrel::Server {
namespace {
using Engine::Json;

constexpr size_t kMaxValueDepth = 16;

// from_chars accepts '-' but not '+', so a leading '+' is removed first. The whole text must be a
// number that fits: "", "12x" and an overflow give none.
std::optional<int64_t> ParseInt(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

std::optional<Json> ParseObject(const std::string& text) {
    Json j;
    if (!ReadJson(text, j, nullptr, kMaxValueDepth) || !j.is_object()) return std::nullopt;
    return j;
}

bool IsIntArray(const Json& j) {
    return j.is_array() && std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number_integer(); });
}

bool Greater(const Json& a, const Json& b) {
    // Integers are compared as such because doubles cannot tell neighbours above 2^53 apart.
    if (a.is_number_integer() && b.is_number_integer()) return a.get<int64_t>() > b.get<int64_t>();
    return a.get<double>() > b.get<double>();
}

// The larger of two entry values; `preferServer` settles values that cannot be compared.
Json MaxValue(const Json* s, const Json* c, bool preferServer) {
    // At least one side must be non-null; an entry only one side has is kept as it is.
    if (!s) return *c;
    if (!c) return *s;
    if (s->is_number() && c->is_number()) return Greater(*c, *s) ? *c : *s;
    // Integer arrays of equal length merge by position: [3,1] and [2,5] give [3,5].
    if (IsIntArray(*s) && IsIntArray(*c) && s->size() == c->size()) {
        Json out = Json::array();
        for (size_t i = 0; i < s->size(); ++i) out.push_back(std::max((*s)[i].get<int64_t>(), (*c)[i].get<int64_t>()));
        return out;
    }
    return preferServer ? *s : *c;
}

// Compact text with the keys in the order the game writes them: numerically when every key is an
// integer (level maps), otherwise bytewise.
std::string Canonical(const Json& obj) {
    std::vector<std::pair<std::string, const Json*>> entries;
    bool numeric = true;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        entries.emplace_back(it.key(), &it.value());
        numeric = numeric && ParseInt(it.key()).has_value();
    }
    // As numbers, "2" comes before "10"; bytewise it would come after. ParseInt is dereferenced
    // unchecked here, which relies on the loop above having tested each key.
    std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
        return numeric ? *ParseInt(a.first) < *ParseInt(b.first) : a.first < b.first;
    });
    Json out = Json::object();
    for (const auto& [k, v] : entries) out[k] = *v;
    return WriteJson(out);
}

// Both sides by key, since the score map's merge also depends on the turn record. It borrows the
// maps of MergePatches and must not outlive that call.
struct Context {
    int64_t clientCount;
    const std::map<std::string, const DatasetRecord*>& server;
    const std::map<std::string, const std::string*>& client;

    // Strictly greater: with clientCount 7, a record at 7 is known to the device and one at 8 is
    // not. A missing record counts as unchanged.
    bool ServerChangedSince(const DatasetRecord* r) const { return r && r->syncCount > clientCount; }
};

// The merged text, or none to keep the server's, for the entry-wise rules.
std::optional<std::string> MergeEntries(const Context& ctx, const DatasetRecord& srv, const std::string& clientText,
                                        bool scoreMap, bool& fallBack) {
    auto s = ParseObject(srv.value), c = ParseObject(clientText);
    if (!s || !c) {
        // Tells "cannot merge" apart from the other empty result, "nothing to change".
        fallBack = true;
        return std::nullopt;
    }
    bool serverChanged = ctx.ServerChangedSince(&srv);
    // Tournament entries go with the side whose tournament turn wins.
    bool sameTurn = false, tournamentServerWins = false;
    if (scoreMap) {
        auto st = ctx.server.find("pf_tournament_turn");
        auto ct = ctx.client.find("pf_tournament_turn");
        const DatasetRecord* sr = st == ctx.server.end() ? nullptr : st->second;
        std::optional<int64_t> sv = sr ? ParseInt(sr->value) : std::nullopt;
        std::optional<int64_t> cv = ct == ctx.client.end() ? std::nullopt : ParseInt(*ct->second);
        sameTurn = sv && cv && *sv == *cv;
        // If the device sent a readable turn, the turn record's count decides; otherwise the score
        // record's own count does.
        tournamentServerWins = cv ? ctx.ServerChangedSince(sr) : serverChanged;
    }
    Json merged = Json::object();
    auto take = [&](const std::string& key) {
        auto si = s->find(key);
        auto ci = c->find(key);
        const Json* sv = si == s->end() ? nullptr : &*si;
        const Json* cv = ci == c->end() ? nullptr : &*ci;
        if (scoreMap && (key == "0" || key == "-1") && !sameTurn) {
            // Between different turns the winner's entry is taken even if it is lower: when the
            // device wins, its 50 replaces a stored 900. If the winner has no such entry, the
            // other side's stays.
            const Json* first = tournamentServerWins ? sv : cv;
            merged[key] = first ? *first : (sv ? *sv : *cv);
        } else {
            merged[key] = MaxValue(sv, cv, serverChanged);
        }
    };
    for (auto it = s->begin(); it != s->end(); ++it) take(it.key());
    for (auto it = c->begin(); it != c->end(); ++it)
        if (!merged.contains(it.key())) take(it.key());
    // Comparing canonical texts keeps a mere difference in spacing from counting as a change. If
    // the result equals the device's content, its own text is returned as sent.
    std::string text = Canonical(merged);
    if (text == Canonical(*s)) return std::nullopt;
    if (text == Canonical(*c)) return clientText;
    return text;
}
}  // namespace

MergeRule RuleFor(std::string_view key) {
    if (key == "pf_current_level" || key == "pf_terms_gdpr" || key == "FirstPass") return MergeRule::Max;
    if (key == "pf_maprewards" || key == "pf_achievement") return MergeRule::MaxEntries;
    if (key == "pf_score") return MergeRule::ScoreMap;
    return MergeRule::ServerIfChanged;
}

DatasetChange MergePatches(const DatasetState& server, int64_t clientSyncCount, const std::vector<Patch>& patches,
                           int64_t nowMs) {
    std::map<std::string, const DatasetRecord*> byKey;
    for (const auto& r : server.records) byKey[r.key] = &r;
    std::map<std::string, const std::string*> client;
    // A key sent twice keeps its last value.
    for (const auto& p : patches) client[p.key] = &p.value;
    Context ctx{clientSyncCount, byKey, client};

    DatasetChange change;
    change.newSyncCount = server.syncCount + 1;
    auto take = [&](const std::string& key, const std::string& value) {
        change.changed.push_back({key, value, change.newSyncCount, nowMs});
    };
    for (const auto& [key, valuePtr] : client) {
        const std::string& value = *valuePtr;
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            take(key, value);
            continue;
        }
        const DatasetRecord& srv = *it->second;
        if (srv.value == value) continue;
        MergeRule rule = RuleFor(key);
        if (rule == MergeRule::Max) {
            // With two numbers the higher wins, and a lower one from the device is dropped without
            // a rejection. If only one side is a number, that side wins; if neither is, the counts
            // decide below.
            auto c = ParseInt(value), s = ParseInt(srv.value);
            if (c && s) {
                if (*c > *s) take(key, value);
                continue;
            }
            if (c) {
                take(key, value);
                continue;
            }
            if (s) continue;
        } else if (rule == MergeRule::MaxEntries || rule == MergeRule::ScoreMap) {
            bool fallBack = false;
            auto merged = MergeEntries(ctx, srv, value, rule == MergeRule::ScoreMap, fallBack);
            if (!fallBack) {
                if (merged) take(key, *merged);
                continue;
            }
        }
        // Reached by keys under ServerIfChanged and by values the other rules could not read.
        if (ctx.ServerChangedSince(&srv))
            change.rejected.push_back({key, value, clientSyncCount, srv.syncCount});
        else
            take(key, value);
    }
    // Rejections alone do not raise the count: from 7, a changed record gives 8, otherwise it
    // stays 7.
    if (change.changed.empty()) change.newSyncCount = server.syncCount;
    return change;
}

}  // namespace Kestrel::Server
