/*
 * Answers table requests in the manner of DynamoDB: a body names an operation and carries a
 * payload, which is checked member by member, turned into keys and expressions and held against
 * the table's access rules before items are read or written. Bad input is refused by throwing, so
 * a request that fails these checks has changed nothing in the store. Items read back lose other
 * players' private attributes before a filter or projection sees them. Batch writes and single
 * messages end in Write, which stores what it can and reports the clashes.
 */
#include "server/gateway/document_api.h"

#include <algorithm>
#include <set>

#include "engine/json_full.h"
#include "server/common/request_json.h"
#include "server/gateway/api_error.h"
#include "server/gateway/expression.h"
#include "server/gateway/tables.h"
#include "server/store/store.h"

namespace Kestrel::Server {
namespace {
using Engine::Json;

// The key limits count bytes, not characters, so text outside ASCII reaches them sooner.
constexpr size_t kMaxPartitionKeyBytes = 2048;
constexpr size_t kMaxSortKeyBytes = 1024;
constexpr size_t kMaxItemDepth = 32;
// The most rows a Query without a Limit reads; when it is reached the answer carries a
// LastEvaluatedKey to go on from.
constexpr size_t kQueryRowCap = 10000;

// The pointer goes into obj and is good only while obj lives unchanged. A member that is present
// but null is found too, so each caller has to decide what null means.
const Json* Find(const Json& obj, std::string_view member) {
    auto it = obj.find(member);
    return it == obj.end() ? nullptr : &*it;
}

// An unknown member is an error even when its value is null. That way a client learns that a
// parameter is not supported, instead of getting an answer that silently ignored it.
void CheckMembers(const Json& obj, std::initializer_list<std::string_view> allowed, std::string_view where) {
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            throw Validation("Unsupported parameter in " + std::string(where) + ": " + it.key());
}

// Absent and null are the same mistake here, a validation error. A value of the wrong type is a
// serialization error, which RequiredObject and RequiredString add on top.
const Json& Required(const Json& obj, std::string_view member) {
    const Json* v = Find(obj, member);
    if (!v || v->is_null())
        throw Validation("1 validation error detected: Value null at '" + std::string(member) +
                         "' failed to satisfy constraint: Member must not be null");
    return *v;
}

const Json& RequiredObject(const Json& obj, std::string_view member) {
    const Json& v = Required(obj, member);
    if (!v.is_object()) throw Serialization("Member " + std::string(member) + " must be an object");
    return v;
}

const std::string& RequiredString(const Json& obj, std::string_view member) {
    const Json& v = Required(obj, member);
    if (!v.is_string()) throw Serialization("Member " + std::string(member) + " must be a string");
    return v.get_ref<const std::string&>();
}

// Null counts as absent and gives nullptr. An empty string is a value and gives a pointer, so
// callers must test the pointer and not the text.
const std::string* OptionalString(const Json& obj, std::string_view member) {
    const Json* v = Find(obj, member);
    if (!v || v->is_null()) return nullptr;
    if (!v->is_string()) throw Serialization("Member " + std::string(member) + " must be a string");
    return &v->get_ref<const std::string&>();
}

// Leaves out untouched when the member is absent or null, so the value the caller set beforehand
// is the default.
void OptionalBool(const Json& obj, std::string_view member, bool& out) {
    const Json* v = Find(obj, member);
    if (!v || v->is_null()) return;
    if (!v->is_boolean()) throw Serialization("Member " + std::string(member) + " must be a boolean");
    out = v->get<bool>();
}

// Matches the exact spelling, and an absent or null member passes. It only refuses bad values; a
// caller that needs the value has to read it itself, as Query does for Select.
void CheckEnum(const Json& obj, std::string_view member, std::initializer_list<std::string_view> values) {
    const std::string* v = OptionalString(obj, member);
    if (v && std::find(values.begin(), values.end(), *v) == values.end())
        throw Validation("1 validation error detected: Value '" + *v + "' at '" + std::string(member) +
                         "' failed to satisfy constraint: Member must satisfy enum value set");
}

const TableDef& Table(const std::string& name) {
    if (name.size() < 3 || name.size() > 255)
        throw Validation("1 validation error detected: Value '" + name +
                         "' at 'tableName' failed to satisfy constraint: Member must have length between 3 and 255");
    const TableDef* t = FindTable(name);
    if (!t) throw ApiError(400, ErrorType::kResourceNotFound, "Requested resource not found");
    return *t;
}

const TableDef& RequiredTable(const Json& payload) { return Table(RequiredString(payload, "TableName")); }

// Applies to stored keys and to the operands of key conditions alike. A text of exactly limit
// bytes passes: 1024 is accepted for a sort key, 1025 is not. The NUL test is needed because a
// JSON string may carry that character as an escape.
void CheckKeyText(std::string_view attr, const std::string& v, size_t limit) {
    if (v.empty())
        throw Validation("One or more parameter values are not valid. The AttributeValue for a key attribute cannot "
                         "contain an empty string value. Key: " + std::string(attr));
    if (v.size() > limit)
        throw Validation("One or more parameter values were invalid: Size of hashkey has exceeded the maximum size "
                         "limit of " + std::to_string(limit) + " bytes");
    if (v.find('\0') != std::string::npos)
        throw Validation("One or more parameter values were invalid: Key " + std::string(attr) +
                         " contains a NUL character");
}

// inItem changes only the message for a missing key: an item lacks a required attribute, while a
// key object does not fit the schema. Keys are strings in every table; in the type message a
// number is reported as N and anything else as M.
std::string KeyValue(const TableDef& t, const Json& holder, std::string_view attr, bool inItem) {
    const Json* v = Find(holder, attr);
    if (!v) {
        if (inItem) throw Validation("One or more parameter values were invalid: Missing the key " + std::string(attr) +
                                     " in the item");
        throw Validation("The provided key element does not match the schema");
    }
    if (!v->is_string())
        throw Validation("One or more parameter values were invalid: Type mismatch for key " + std::string(attr) +
                         " expected: S actual: " + (v->is_number() ? "N" : "M"));
    const std::string& s = v->get_ref<const std::string&>();
    CheckKeyText(attr, s, attr == t.partitionKey ? kMaxPartitionKeyBytes : kMaxSortKeyBytes);
    return s;
}

ItemKey ReadKey(const TableDef& t, const Json& key) {
    if (!key.is_object()) throw Serialization("Key must be an object");
    size_t expected = t.sortKey.empty() ? 1 : 2;
    // The count and the two lookups together rule out extra members. For a table with a sort key,
    // three members fail here, while two members with one wrong name pass here and fail in
    // KeyValue.
    if (key.size() != expected) throw Validation("The provided key element does not match the schema");
    ItemKey k;
    k.pk = KeyValue(t, key, t.partitionKey, false);
    if (!t.sortKey.empty()) k.sk = KeyValue(t, key, t.sortKey, false);
    return k;
}

// A scalar has depth 0, {} has 1 and {"a":[1]} has 2, so the item object itself uses up one of the
// levels allowed by kMaxItemDepth.
size_t Depth(const Json& v) {
    if (!v.is_structured()) return 0;
    size_t d = 0;
    for (const auto& e : v) d = std::max(d, Depth(e));
    return d + 1;
}

// Validates an item to store; returns its key and its stored text.
std::pair<ItemKey, std::string> ReadItem(const TableDef& t, const Json& item) {
    if (!item.is_object()) throw Serialization("Item must be an object");
    ItemKey k;
    k.pk = KeyValue(t, item, t.partitionKey, true);
    if (!t.sortKey.empty()) k.sk = KeyValue(t, item, t.sortKey, true);
    for (auto it = item.begin(); it != item.end(); ++it)
        if (it.key().empty())
            throw Validation("One or more parameter values were invalid: An attribute name cannot be empty");
    if (Depth(item) > kMaxItemDepth)
        throw Validation("One or more parameter values were invalid: Nesting Levels have exceeded supported limits");
    // The size limit is measured on the text that will be stored, so spacing in the request does
    // not count against the item.
    std::string text = WriteJson(item);
    if (text.size() > kMaxItemBytes) throw Validation("Item size has exceeded the maximum allowed size");
    return {std::move(k), std::move(text)};
}

// Absent or null means no placeholders, but an empty object is refused. A key needs the prefix and
// at least one more character: "#" fails, "#n" passes. With names set, each value must also be a
// non-empty string, since it stands for an attribute name; for values any JSON is let through.
void CheckPlaceholders(const Json* obj, char prefix, const char* member, bool names) {
    if (!obj || obj->is_null()) return;
    if (!obj->is_object()) throw Serialization(std::string(member) + " must be an object");
    if (obj->empty())
        throw Validation(std::string("ExpressionAttribute") + (names ? "Names" : "Values") + " must not be empty");
    for (auto it = obj->begin(); it != obj->end(); ++it) {
        if (it.key().size() < 2 || it.key()[0] != prefix)
            throw Validation(std::string(member) + " contains invalid key: Syntax error; key: \"" + it.key() + "\"");
        if (names && (!it.value().is_string() || it.value().get_ref<const std::string&>().empty()))
            throw Validation(std::string(member) + " contains invalid value: The attribute name must be a non-empty "
                             "string for key " + it.key());
    }
}

std::string CallerText(const Caller& c) { return c.signedIn() ? c.socialId : std::string("anonymous"); }

// Never returns, so in the checks below the code after a Deny runs only for a caller who passed
// that test.
[[noreturn]] void Deny(const Caller& caller, std::string_view action, const TableDef& t) {
    throw AccessDenied("User: " + CallerText(caller) + " is not authorized to perform: dynamodb:" +
                       std::string(action) + " on resource: " + std::string(t.name));
}

// Decides from the key alone, before the store is asked, so a refusal does not tell whether the
// item exists. The owner is the partition key's value; a rule other than Anyone or Owner refuses
// every caller.
void CheckRead(const TableDef& t, const Caller& caller, const std::string& pk, std::string_view action) {
    if (t.read == ReadRule::Anyone) return;
    if (t.read == ReadRule::Owner && caller.signedIn() && caller.socialId == pk) return;
    Deny(caller, action, t);
}

void CheckPut(const TableDef& t, const Caller& caller, const Json& item, std::string_view action) {
    if (t.put == WriteRule::Nobody) Deny(caller, action, t);
    // Under this rule an anonymous caller may write without an owner check, but a signed-in one
    // falls through and must be the owner. The order matters: the next line refuses anonymous
    // callers under the remaining rules.
    if (t.put == WriteRule::CallerIfSignedIn && !caller.signedIn()) return;
    if (!caller.signedIn()) Deny(caller, action, t);
    // The owner is looked up in the whole item, so it may be an attribute outside the key. A
    // missing or non-string owner is refused like a wrong one.
    const Json* owner = Find(item, t.putOwner);
    if (!owner || !owner->is_string() || owner->get_ref<const std::string&>() != caller.socialId)
        Deny(caller, action, t);
}

void CheckDelete(const TableDef& t, const Caller& caller, const ItemKey& key, std::string_view action) {
    if (t.remove == WriteRule::Nobody || !caller.signedIn()) Deny(caller, action, t);
    // A delete request carries only the key, so the owner has to be one of its parts: a
    // removeOwner that is not the partition key is taken to be the sort key. Anonymous callers
    // were refused above, so an empty id is not compared here.
    const std::string& owner = t.removeOwner == t.partitionKey ? key.pk : key.sk;
    if (owner != caller.socialId) Deny(caller, action, t);
}

// Another player's private attributes never leave the server, and filters cannot probe them.
void HidePrivate(const TableDef& t, const Caller& caller, const std::string& pk, Json& item) {
    // pk stands for the item's owner: a signed-in caller sees items under their own id in full,
    // everyone else gets them without the private attributes.
    if (caller.signedIn() && caller.socialId == pk) return;
    for (auto name : t.privateAttributes)
        if (!name.empty()) item.erase(std::string(name));
}

// The depth allowed is a little above what ReadItem accepts, so a stored item at the limit can be
// read again. A bad text throws StoreError and not ApiError, because it is not the client's
// mistake.
Json ParseStored(const std::string& doc) {
    Json j;
    if (!ReadJson(doc, j, nullptr, kMaxItemDepth + 2) || !j.is_object())
        throw StoreError("stored item is not a JSON object");
    return j;
}

// sort stays as constructed when the expression names the partition key alone, and Query hands it
// to the store like that.
struct KeyCondition {
    std::string pk;
    SortCondition sort;
};

// A key is a plain top-level attribute, so nested paths and list indexes are refused. The name has
// to stand on the left: ":p = id" fails here because its first operand is a value.
std::string KeyOperandName(const Expr::Operand& o) {
    if (o.kind != Expr::Operand::Kind::Path || o.path.size() != 1 || o.path[0].index >= 0)
        throw Validation("Invalid KeyConditionExpression: The key condition must compare a key attribute");
    return o.path[0].name;
}

std::string KeyOperandValue(const Expr::Operand& o) {
    if (o.kind != Expr::Operand::Kind::Value)
        throw Validation("Invalid KeyConditionExpression: The key condition must compare with a value");
    if (!o.value->is_string())
        throw Validation("One or more parameter values were invalid: Condition parameter type does not match schema "
                         "type");
    return o.value->get<std::string>();
}

// Accepts an equality on the partition key, alone or joined by one AND with a condition on the
// sort key, in either order. An AND inside one of the two terms is refused in the switch, and
// havePk and haveSk refuse two conditions on the same key.
KeyCondition AnalyzeKeyCondition(const TableDef& t, const Expr::Condition& c) {
    using K = Expr::Condition::Kind;
    std::vector<const Expr::Condition*> terms;
    if (c.kind == K::And) {
        terms = {c.children[0].get(), c.children[1].get()};
    } else {
        terms = {&c};
    }
    KeyCondition out;
    bool havePk = false, haveSk = false;
    for (const auto* term : terms) {
        std::string name;
        switch (term->kind) {
            case K::Compare:
            case K::Between:
            case K::BeginsWith: name = KeyOperandName(term->operands[0]); break;
            case K::And: throw Validation("KeyConditionExpressions must only contain one condition per key");
            default:
                throw Validation("Invalid operator used in KeyConditionExpression: " +
                                 std::string(term->kind == K::Or ? "OR" : term->kind == K::Not ? "NOT" : "function"));
        }
        if (name == t.partitionKey) {
            if (havePk) throw Validation("KeyConditionExpressions must only contain one condition per key");
            // A query reads a single partition, so its key must be given exactly; ranges are for
            // the sort key.
            if (term->kind != K::Compare || term->cmp != Expr::Condition::Cmp::Eq)
                throw Validation("Query key condition not supported");
            out.pk = KeyOperandValue(term->operands[1]);
            CheckKeyText(name, out.pk, kMaxPartitionKeyBytes);
            havePk = true;
        } else if (!t.sortKey.empty() && name == t.sortKey) {
            if (haveSk) throw Validation("KeyConditionExpressions must only contain one condition per key");
            haveSk = true;
            using Op = SortCondition::Op;
            // Operand 0 is the attribute's name, so the values start at 1. The loop covers both
            // bounds of a BETWEEN, and means that an empty string is refused as a bound or prefix
            // too.
            for (size_t i = 1; i < term->operands.size(); ++i)
                CheckKeyText(name, KeyOperandValue(term->operands[i]), kMaxSortKeyBytes);
            if (term->kind == K::Between) {
                out.sort = {Op::Between, KeyOperandValue(term->operands[1]), KeyOperandValue(term->operands[2])};
                // The comparison goes byte by byte: "Z" (0x5A) sorts before "a" (0x61), so BETWEEN
                // "a" AND "Z" is refused. Equal bounds are allowed.
                if (out.sort.a > out.sort.b)
                    throw Validation("Invalid KeyConditionExpression: The BETWEEN operator requires upper bound to be "
                                     "greater than or equal to lower bound");
            } else if (term->kind == K::BeginsWith) {
                out.sort = {Op::BeginsWith, KeyOperandValue(term->operands[1]), {}};
            } else {
                Op op;
                switch (term->cmp) {
                    case Expr::Condition::Cmp::Eq: op = Op::Eq; break;
                    case Expr::Condition::Cmp::Lt: op = Op::Lt; break;
                    case Expr::Condition::Cmp::Le: op = Op::Le; break;
                    case Expr::Condition::Cmp::Gt: op = Op::Gt; break;
                    case Expr::Condition::Cmp::Ge: op = Op::Ge; break;
                    // What remains is <>, which would select two separate ranges and has no
                    // counterpart among the store's sort conditions used here.
                    default: throw Validation("Unsupported operator on KeyConditionExpression: operator: <>");
                }
                out.sort = {op, KeyOperandValue(term->operands[1]), {}};
            }
        } else {
            throw Validation("Query condition missed key schema element: " + std::string(t.partitionKey));
        }
    }
    // Reached when the expression has a condition on the sort key only.
    if (!havePk) throw Validation("Query condition missed key schema element: " + std::string(t.partitionKey));
    return out;
}

// Gives the same shape that ReadKey accepts, so a client can send a LastEvaluatedKey back as
// ExclusiveStartKey, and unprocessed keys back as Keys, without changing them.
Json KeyObject(const TableDef& t, const std::string& pk, const std::string& sk) {
    Json k = Json::object();
    k[std::string(t.partitionKey)] = pk;
    if (!t.sortKey.empty()) k[std::string(t.sortKey)] = sk;
    return k;
}

}  // namespace

std::string DocumentApi::Handle(const Json& body, const Caller& caller) {
    if (!body.is_object()) throw Serialization("The request body must be a JSON object");
    CheckMembers(body, {"operation", "payload"}, "request");
    const Json* op = Find(body, "operation");
    if (!op || !op->is_string()) throw ApiError(400, ErrorType::kUnknownOperation, "Missing or invalid operation");
    const Json& payload = RequiredObject(body, "payload");
    const std::string& name = op->get_ref<const std::string&>();
    if (name == "read") return Read(payload, caller);
    if (name == "create") return Create(payload, caller);
    if (name == "query") return Query(payload, caller);
    if (name == "batchgetitem") return BatchGet(payload, caller);
    if (name == "batchwriteitem") return BatchWrite(payload, caller);
    // The name comes from the client and may be long, so the message quotes at most 64 bytes of
    // it.
    throw ApiError(400, ErrorType::kUnknownOperation, "Unknown operation: " + name.substr(0, 64));
}

std::string DocumentApi::Read(const Json& p, const Caller& caller) {
    CheckMembers(p, {"TableName", "Key", "ProjectionExpression", "ExpressionAttributeNames", "ConsistentRead",
                     "ReturnConsumedCapacity"},
                 "read");
    const TableDef& t = RequiredTable(p);
    ItemKey key = ReadKey(t, Required(p, "Key"));
    const Json* names = Find(p, "ExpressionAttributeNames");
    CheckPlaceholders(names, '#', "ExpressionAttributeNames", true);
    bool consistent = false;
    OptionalBool(p, "ConsistentRead", consistent);
    CheckEnum(p, "ReturnConsumedCapacity", {"INDEXES", "TOTAL", "NONE"});
    Expr::Context ctx(names, nullptr);
    std::optional<Expr::Projection> projection;
    if (const std::string* pe = OptionalString(p, "ProjectionExpression")) projection.emplace(Expr::ParseProjection(*pe, ctx));
    // Has to follow the parsing of the projection, since until then no placeholder in ctx has been
    // used.
    ctx.CheckAllUsed();
    CheckRead(t, caller, key.pk, "GetItem");

    auto doc = store_.GetItem(std::string(t.name), key);
    // An item that does not exist is no error: the answer is an empty object without an Item
    // member.
    if (!doc) return "{}";
    Json item = ParseStored(*doc);
    // Comes before the projection, so naming another player's private attribute there finds
    // nothing.
    HidePrivate(t, caller, key.pk, item);
    Json answer = Json::object();
    answer["Item"] = projection ? projection->Apply(std::move(item)) : std::move(item);
    return WriteJson(answer);
}

std::string DocumentApi::Create(const Json& p, const Caller& caller) {
    CheckMembers(p, {"TableName", "Item", "ReturnValues", "ReturnConsumedCapacity", "ReturnItemCollectionMetrics"},
                 "create");
    const TableDef& t = RequiredTable(p);
    const Json& item = Required(p, "Item");
    // Has to come before CheckPut and CheckMessage, which look into the item and rely on it being
    // an object with valid keys.
    auto [key, text] = ReadItem(t, item);
    CheckEnum(p, "ReturnValues", {"NONE"});
    CheckEnum(p, "ReturnConsumedCapacity", {"INDEXES", "TOTAL", "NONE"});
    CheckEnum(p, "ReturnItemCollectionMetrics", {"SIZE", "NONE"});
    CheckPut(t, caller, item, "PutItem");
    // A message must not replace a different one under the same key, so it goes through Write with
    // keepDifferent set. Other tables take the plain put, which has no such condition.
    if (t.messages) {
        CheckMessage(item, caller, "PutItem");
        Write({ItemWrite{std::string(t.name), std::move(key), std::move(text), true}});
    } else {
        store_.PutItem(std::string(t.name), key, text);
    }
    return "{}";
}

std::string DocumentApi::Query(const Json& p, const Caller& caller) {
    CheckMembers(p, {"TableName", "KeyConditionExpression", "FilterExpression", "ProjectionExpression",
                     "ExpressionAttributeNames", "ExpressionAttributeValues", "ScanIndexForward", "Limit",
                     "ExclusiveStartKey", "Select", "ConsistentRead", "ReturnConsumedCapacity"},
                 "query");
    const TableDef& t = RequiredTable(p);
    if (Find(p, "IndexName")) throw Validation("The table does not have the specified index");
    const Json* names = Find(p, "ExpressionAttributeNames");
    const Json* values = Find(p, "ExpressionAttributeValues");
    CheckPlaceholders(names, '#', "ExpressionAttributeNames", true);
    CheckPlaceholders(values, ':', "ExpressionAttributeValues", false);
    // One context serves the key condition, the filter and the projection, so a placeholder used
    // by just one of them counts as used. CheckAllUsed therefore waits until all three are parsed.
    Expr::Context ctx(names, values);

    const std::string& kce = RequiredString(p, "KeyConditionExpression");
    auto keyTree = Expr::ParseCondition(kce, ctx, "KeyConditionExpression");
    KeyCondition key = AnalyzeKeyCondition(t, *keyTree);

    std::unique_ptr<Expr::Condition> filter;
    if (const std::string* fe = OptionalString(p, "FilterExpression")) {
        filter = Expr::ParseCondition(*fe, ctx, "FilterExpression");
        // Conditions on key attributes belong in KeyConditionExpression, so a filter that mentions
        // one is refused. The empty name of an absent sort key is skipped.
        for (auto k : {t.partitionKey, t.sortKey})
            if (!k.empty() && Expr::Mentions(*filter, k))
                throw Validation("Filter Expression can only contain non-primary key attributes: Primary key "
                                 "attribute: " + std::string(k));
    }
    std::optional<Expr::Projection> projection;
    if (const std::string* pe = OptionalString(p, "ProjectionExpression")) projection.emplace(Expr::ParseProjection(*pe, ctx));
    ctx.CheckAllUsed();

    CheckEnum(p, "Select", {"ALL_ATTRIBUTES", "ALL_PROJECTED_ATTRIBUTES", "SPECIFIC_ATTRIBUTES", "COUNT"});
    // The default depends on whether there is a projection. An explicit Select must agree with it:
    // only SPECIFIC_ATTRIBUTES goes with a projection, and it cannot do without one.
    std::string select = projection ? "SPECIFIC_ATTRIBUTES" : "ALL_ATTRIBUTES";
    if (const std::string* s = OptionalString(p, "Select")) {
        if (*s == "ALL_PROJECTED_ATTRIBUTES") throw Validation("ALL_PROJECTED_ATTRIBUTES can be used only when Querying using an IndexName");
        if (*s == "ALL_ATTRIBUTES" && projection)
            throw Validation("Cannot specify the ProjectionExpression when choosing to get ALL_ATTRIBUTES");
        if (*s == "SPECIFIC_ATTRIBUTES" && !projection)
            throw Validation("Must specify the ProjectionExpression when choosing to get SPECIFIC_ATTRIBUTES");
        if (*s == "COUNT" && projection)
            throw Validation("Cannot specify the ProjectionExpression when choosing to get COUNT");
        select = *s;
    }
    bool forward = true, consistent = false;
    OptionalBool(p, "ScanIndexForward", forward);
    OptionalBool(p, "ConsistentRead", consistent);
    CheckEnum(p, "ReturnConsumedCapacity", {"INDEXES", "TOTAL", "NONE"});
    // 0 means that no Limit was given; a client cannot send 0 itself, as values below 1 are
    // refused. A number written as 1.0 is not an integer and is refused as well.
    size_t limit = 0;
    if (const Json* l = Find(p, "Limit"); l && !l->is_null()) {
        if (!l->is_number_integer()) throw Serialization("Member Limit must be an integer");
        if (l->get<int64_t>() < 1)
            throw Validation("1 validation error detected: Value '" + l->dump() +
                             "' at 'limit' failed to satisfy constraint: Member must have value greater than or equal to 1");
        limit = static_cast<size_t>(std::min<int64_t>(l->get<int64_t>(), 1'000'000));
    }
    std::optional<std::string> startAfter;
    if (const Json* esk = Find(p, "ExclusiveStartKey"); esk && !esk->is_null()) {
        ItemKey start = ReadKey(t, *esk);
        // The start key must lie in the partition being queried; after this test its sort key
        // alone marks the place to go on from.
        if (start.pk != key.pk) throw Validation("The provided starting key is invalid");
        startAfter = start.sk;
    }
    CheckRead(t, caller, key.pk, "Query");

    Json items = Json::array();
    size_t scanned = 0, matched = 0, bytes = 0;
    std::optional<std::string> lastKey;
    // The limit counts rows read, not rows matched. With Limit 10 and a filter that 3 of those
    // rows pass, the answer has Count 3, ScannedCount 10 and a LastEvaluatedKey.
    size_t maxRows = limit ? limit : kQueryRowCap;
    bool stoppedEarly = false;
    store_.QueryItems(std::string(t.name), key.pk, key.sort, forward, startAfter, maxRows,
                      [&](const std::string& sk, const std::string& doc) {
                          ++scanned;
                          bytes += doc.size();
                          Json item = ParseStored(doc);
                          // Must run before the filter. Otherwise a client could learn a hidden
                          // value from whether the row is counted.
                          HidePrivate(t, caller, key.pk, item);
                          if (!filter || Expr::Evaluate(*filter, item)) {
                              ++matched;
                              if (select != "COUNT") items.push_back(projection ? projection->Apply(std::move(item)) : std::move(item));
                          }
                          // Set for rows the filter dropped too, so the next page starts behind
                          // the last row read and does not scan them again.
                          lastKey = sk;
                          // Tested after the row was added, so a page may pass kQueryPageBytes by
                          // part of one item but always holds at least the first row. The size is
                          // that of the stored text, with filtered rows included. Returning false
                          // ends the walk.
                          if (bytes >= kQueryPageBytes) {
                              stoppedEarly = true;
                              return false;
                          }
                          return true;
                      });
    Json answer = SizedObject(4);
    if (select != "COUNT") answer["Items"] = std::move(items);
    answer["Count"] = matched;
    answer["ScannedCount"] = scanned;
    // A full page may also be the last one. If the partition holds exactly 10 rows and Limit is
    // 10, a key is returned, and the query that follows reads nothing and returns no key.
    if (lastKey && (stoppedEarly || scanned == maxRows)) answer["LastEvaluatedKey"] = KeyObject(t, key.pk, *lastKey);
    return WriteJson(answer);
}

std::string DocumentApi::BatchGet(const Json& p, const Caller& caller) {
    CheckMembers(p, {"RequestItems", "ReturnConsumedCapacity"}, "batchgetitem");
    CheckEnum(p, "ReturnConsumedCapacity", {"INDEXES", "TOTAL", "NONE"});
    const Json& requests = RequiredObject(p, "RequestItems");
    if (requests.empty())
        throw Validation("1 validation error detected: Value at 'requestItems' failed to satisfy constraint: Member "
                         "must have length greater than or equal to 1");
    // table and wanted are pointers, and wanted points into the request, which outlives this
    // call's use of it. keys keeps the order of the request, on which the matching with the
    // store's answers rests.
    struct TableRequest {
        const TableDef* table;
        const Json* wanted;
        std::vector<ItemKey> keys;
        std::optional<Expr::Projection> projection;
    };
    std::vector<TableRequest> tables;
    size_t total = 0;
    for (auto it = requests.begin(); it != requests.end(); ++it) {
        TableRequest tr{&Table(it.key()), &it.value(), {}, std::nullopt};
        const Json& wanted = it.value();
        if (!wanted.is_object()) throw Serialization("RequestItems." + it.key() + " must be an object");
        CheckMembers(wanted, {"Keys", "ProjectionExpression", "ExpressionAttributeNames", "ConsistentRead"},
                     "batchgetitem table");
        const Json& keys = Required(wanted, "Keys");
        if (!keys.is_array()) throw Serialization("Keys must be an array");
        if (keys.empty())
            throw Validation("1 validation error detected: Value at 'requestItems." + it.key() +
                             ".member.keys' failed to satisfy constraint: Member must have length greater than or "
                             "equal to 1");
        // The sum runs over all tables of the request, so the limit holds for the whole call and
        // not for each table.
        total += keys.size();
        if (total > limits_.maxBatchGetKeys)
            throw Validation("Too many items requested for the BatchGetItem call");
        // One set per table: the same key in two tables means two different items and is allowed.
        std::set<std::pair<std::string, std::string>> seen;
        for (const auto& k : keys) {
            ItemKey key = ReadKey(*tr.table, k);
            if (!seen.emplace(key.pk, key.sk).second) throw Validation("Provided list of item keys contains duplicates");
            tr.keys.push_back(std::move(key));
        }
        const Json* names = Find(wanted, "ExpressionAttributeNames");
        CheckPlaceholders(names, '#', "ExpressionAttributeNames", true);
        bool consistent = false;
        OptionalBool(wanted, "ConsistentRead", consistent);
        // The context ends with this round of the loop, while the projection is applied further
        // down, so a Projection must not refer back to its Context.
        Expr::Context ctx(names, nullptr);
        if (const std::string* pe = OptionalString(wanted, "ProjectionExpression"))
            tr.projection.emplace(Expr::ParseProjection(*pe, ctx));
        ctx.CheckAllUsed();
        tables.push_back(std::move(tr));
    }
    // Every key of every table is checked before the first read, so one refused key refuses the
    // whole batch.
    for (const auto& tr : tables)
        for (const auto& k : tr.keys) CheckRead(*tr.table, caller, k.pk, "BatchGetItem");

    Json responses = SizedObject(tables.size());
    Json unprocessed = SizedObject(tables.size());
    size_t bytes = 0;
    for (auto& tr : tables) {
        std::string name(tr.table->name);
        Json list = Json::array();
        auto docs = store_.GetItems(name, tr.keys);
        for (size_t i = 0; i < docs.size(); ++i) {
            // Tested before an item is added, so the one that passes the limit is still sent and
            // the keys after it go to UnprocessedKeys, without a look at whether they exist. bytes
            // runs on across tables: once full, each later table gets an empty list in Responses
            // and all its keys here.
            if (bytes > kBatchGetAnswerBytes) {
                // The answer is full: the rest is for the caller to ask again.
                Json& u = unprocessed[name];
                // operator[] makes a null member on first use. The projection and its names are
                // copied along with the keys, so that the client can send this object as its next
                // RequestItems and get items of the same shape.
                if (u.is_null()) {
                    u = Json::object();
                    u["Keys"] = Json::array();
                    if (const Json* pe = Find(*tr.wanted, "ProjectionExpression")) u["ProjectionExpression"] = *pe;
                    if (const Json* n = Find(*tr.wanted, "ExpressionAttributeNames")) u["ExpressionAttributeNames"] = *n;
                }
                u["Keys"].push_back(KeyObject(*tr.table, tr.keys[i].pk, tr.keys[i].sk));
                continue;
            }
            // An item that does not exist is left out of both lists, and the client can tell it
            // from an unprocessed one by that.
            if (!docs[i]) continue;
            bytes += docs[i]->size();
            Json item = ParseStored(*docs[i]);
            HidePrivate(*tr.table, caller, tr.keys[i].pk, item);
            list.push_back(tr.projection ? tr.projection->Apply(std::move(item)) : std::move(item));
        }
        responses[name] = std::move(list);
    }
    Json answer = SizedObject(2);
    answer["Responses"] = std::move(responses);
    answer["UnprocessedKeys"] = std::move(unprocessed);
    return WriteJson(answer);
}

std::string DocumentApi::BatchWrite(const Json& p, const Caller& caller) {
    CheckMembers(p, {"RequestItems", "ReturnConsumedCapacity", "ReturnItemCollectionMetrics"}, "batchwriteitem");
    CheckEnum(p, "ReturnConsumedCapacity", {"INDEXES", "TOTAL", "NONE"});
    CheckEnum(p, "ReturnItemCollectionMetrics", {"SIZE", "NONE"});
    const Json& requests = RequiredObject(p, "RequestItems");
    if (requests.empty())
        throw Validation("1 validation error detected: Value at 'requestItems' failed to satisfy constraint: Member "
                         "must have length greater than or equal to 1");
    // Filled in the order of the request, with nothing written until the last entry has passed.
    // Write reports clashes by position in this list.
    std::vector<ItemWrite> writes;
    size_t total = 0;
    for (auto it = requests.begin(); it != requests.end(); ++it) {
        const TableDef& t = Table(it.key());
        const Json& list = it.value();
        if (!list.is_array()) throw Serialization("RequestItems." + it.key() + " must be an array");
        if (list.empty())
            throw Validation("1 validation error detected: Value at 'requestItems." + it.key() +
                             "' failed to satisfy constraint: Member must have length greater than or equal to 1");
        total += list.size();
        if (total > kBatchWriteLimit)
            throw Validation("1 validation error detected: Value at 'requestItems' failed to satisfy constraint: Map "
                             "value must satisfy constraint: [Member must have length less than or equal to 25]");
        for (const auto& entry : list) {
            if (!entry.is_object() || entry.size() != 1)
                throw Validation("Supplied AttributeValue has more than one datatypes set, must contain exactly one of "
                                 "the supported datatypes: PutRequest, DeleteRequest");
            ItemWrite w;
            w.table = std::string(t.name);
            if (const Json* put = Find(entry, "PutRequest")) {
                if (!put->is_object()) throw Serialization("PutRequest must be an object");
                CheckMembers(*put, {"Item"}, "PutRequest");
                const Json& item = Required(*put, "Item");
                auto [key, text] = ReadItem(t, item);
                // The same checks in the same order as in Create: ReadItem has shown that the item
                // is an object with valid keys, on which CheckPut and CheckMessage rely.
                CheckPut(t, caller, item, "BatchWriteItem");
                if (t.messages) CheckMessage(item, caller, "BatchWriteItem");
                w.key = std::move(key);
                w.doc = std::move(text);
                // Only messages are kept from replacing a different text under the same key.
                w.keepDifferent = t.messages;
            } else if (const Json* del = Find(entry, "DeleteRequest")) {
                if (!del->is_object()) throw Serialization("DeleteRequest must be an object");
                CheckMembers(*del, {"Key"}, "DeleteRequest");
                w.key = ReadKey(t, Required(*del, "Key"));
                CheckDelete(t, caller, w.key, "BatchWriteItem");
            } else {
                throw Validation("A write request must hold a PutRequest or a DeleteRequest");
            }
            // Covers puts and deletes together, so putting and deleting one key in the same batch
            // is refused too. Comparing each pair is cheap, as kBatchWriteLimit bounds the list.
            for (const auto& other : writes)
                if (other.table == w.table && other.key == w.key)
                    throw Validation("Provided list of item keys contains duplicates");
            writes.push_back(std::move(w));
        }
    }
    Write(writes);
    return R"({"UnprocessedItems":{}})";
}

// Five writes show how the positions are kept. If the first try reports 1 and 3, those are noted
// and index becomes {0, 2, 4}. If the second reports 1, that is index[1], or write 2, and 0 and 4
// are tried next. Once they are stored, the error names write 1 and marks 1, 2 and 3 as failed.
void DocumentApi::Write(const std::vector<ItemWrite>& writes) {
    // The messages that clash are left out and the others written, so that a sender's retry only
    // has to move those: a busy inbox would otherwise refuse whole batches over and over. (The
    // written ones are the same text again on a retry, which changes nothing.)
    std::vector<size_t> clashed, index(writes.size());
    for (size_t i = 0; i < index.size(); ++i) index[i] = i;
    // Worked on as a copy, because items are moved out of it from round to round, while the error
    // at the end still needs the keys in writes.
    std::vector<ItemWrite> rest = writes;
    for (int round = 0; !rest.empty(); ++round) {
        try {
            store_.WriteItems(rest);
            break;
        } catch (const ConditionFailed& e) {
            std::vector<ItemWrite> next;
            std::vector<size_t> nextIndex;
            // f only moves forward, so the reported indices must be in ascending order. They are
            // positions in rest, which index translates into positions in the request.
            for (size_t i = 0, f = 0; i < rest.size(); ++i) {
                if (f < e.indices().size() && e.indices()[f] == i) {
                    clashed.push_back(index[i]);
                    ++f;
                } else {
                    next.push_back(std::move(rest[i]));
                    nextIndex.push_back(index[i]);
                }
            }
            // Other senders keep taking the stamps left: after a few rounds nothing is written.
            if (round == 3) {
                clashed.insert(clashed.end(), nextIndex.begin(), nextIndex.end());
                break;
            }
            rest = std::move(next);
            index = std::move(nextIndex);
        }
    }
    if (clashed.empty()) return;
    // Later rounds may add smaller positions, so sorting makes the message name the first failed
    // write of the request.
    std::sort(clashed.begin(), clashed.end());
    const ItemWrite& w = writes[clashed[0]];
    ApiError error(400, ErrorType::kConditionalCheckFailed,
                   "The conditional request failed: another message is stored under " + w.key.pk.substr(0, 128) +
                       " at " + w.key.sk.substr(0, 64));
    // A single write needs no list, as the error itself says that it failed. In a batch the error
    // does not mean that nothing was stored: the sender has to read the codes and send only the
    // failed items again.
    if (writes.size() > 1) {
        // Per item of the request: "None" was written, "ConditionalCheckFailed" was not.
        std::vector<std::string> codes(writes.size(), "None");
        for (size_t i : clashed) codes[i] = "ConditionalCheckFailed";
        error.SetReasons(std::move(codes));
    }
    throw error;
}

void DocumentApi::CheckMessage(const Json& item, const Caller& caller, std::string_view action) {
    // The result of find is used unchecked. Callers must have run ReadItem first, and RecevierFbId
    // must be a key attribute of each table whose messages flag is set, or this would read past
    // the end.
    const std::string& receiver = item.find("RecevierFbId")->get_ref<const std::string&>();
    auto refuse = [&](const std::string& why) {
        throw AccessDenied("User: " + CallerText(caller) + " is not authorized to perform: dynamodb:" +
                           std::string(action) + " on resource: MessageBox (" + why + ")");
    };
    if (receiver == caller.socialId) refuse("a message to its own sender");
    // Switches off only the friendship test; a message to oneself is refused either way.
    if (!limits_.checkFriendships) return;
    const std::string* type = OptionalString(item, "MessageType");
    // Only these three types need a friendship. A message of another type, or with none, passes
    // without asking the store.
    bool friendly = type && (*type == "AL" || *type == "SL" || *type == "SI");
    if (friendly && !store_.AreFriends(caller.socialId, receiver)) refuse("lives and presents go to friends only");
}

}  // namespace Kestrel::Server
