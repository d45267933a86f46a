#pragma once
// Condition, key-condition and projection expressions of the document gateway: parsing into a
// tree (with #name and :value placeholders resolved), evaluation against an item, projection.
// Every mistake in an expression is a ValidationException (ApiError).
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"

namespace Kestrel::Server::Expr {

using Json = Engine::Json;

struct PathElement {
    std::string name;     // member name (when index < 0)
    int64_t index = -1;   // list element
};
using Path = std::vector<PathElement>;
std::string PathText(const Path& path);

struct Operand {
    enum class Kind { Path, Value, Size } kind = Kind::Path;
    Path path;                  // Path and Size
    const Json* value = nullptr;  // Value: points into ExpressionAttributeValues
};

struct Condition {
    enum class Kind { Compare, Between, In, And, Or, Not, Exists, NotExists, Type, BeginsWith, Contains };
    enum class Cmp { Eq, Ne, Lt, Le, Gt, Ge };
    Kind kind = Kind::Compare;
    Cmp cmp = Cmp::Eq;
    std::vector<Operand> operands;
    std::vector<std::unique_ptr<Condition>> children;
};

// The placeholders of one request: ExpressionAttributeNames and ExpressionAttributeValues
// (objects, or null when the request has none). Tracks which ones the expressions use, because
// an unused placeholder is a mistake too.
class Context {
public:
    Context(const Json* names, const Json* values);
    std::string Name(std::string_view placeholder);
    const Json* Value(std::string_view placeholder);
    // Throws when a name or value was supplied but no expression used it.
    void CheckAllUsed() const;

private:
    const Json* names_;
    const Json* values_;
    std::set<std::string, std::less<>> usedNames_, usedValues_;
};

// `what` names the parameter in error messages ("FilterExpression" ...).
std::unique_ptr<Condition> ParseCondition(std::string_view text, Context& ctx, std::string_view what);
std::vector<Path> ParseProjection(std::string_view text, Context& ctx);

const Json* Resolve(const Json& item, const Path& path);
bool Evaluate(const Condition& condition, const Json& item);
// The item reduced to a set of paths (built once per request, applied per item).
class Projection {
public:
    struct Node {
        bool whole = false;
        std::map<std::string, Node, std::less<>> members;
        std::map<int64_t, Node> elements;
    };
    // Throws when two paths overlap.
    explicit Projection(const std::vector<Path>& paths);
    Json Apply(const Json& item) const;
    // The same, moving the kept values out of `item` (not to be read after).
    Json Apply(Json&& item) const;

private:
    Node root_;
};
// Equality of attribute values as the database sees it: maps without order, numbers by value.
bool SameValue(const Json& a, const Json& b);
// Whether any path of the condition starts at one of these top-level names.
bool Mentions(const Condition& condition, std::string_view topLevelName);

}  // namespace Kestrel::Server::Expr
