// Expressions of the document gateway: what parses, what an item satisfies, what a projection
// keeps.
#include <gtest/gtest.h>

#include "engine/json_full.h"
#include "server/gateway/api_error.h"
#include "server/gateway/expression.h"

using Kestrel::Engine::Json;
namespace E = Kestrel::Server::Expr;

namespace {
// The rows below share this one item. Big is 2^64-1, above the signed 64-bit range, and Scores has
// keys made of digits, which the expressions below reach through # placeholders.
const Json kItem = Json::parse(R"({"GameTitle":"plumtide","Level":12,"Big":18446744073709551615,"Neg":-3,
    "Name":"Ann","Tags":["a","b"],"Scores":{"1":100,"2":[5,6]},"Flag":true,"Nothing":null,"Empty":""})");

// A null Json becomes a null pointer here, meaning that no placeholders of that kind were
// supplied. CheckAllUsed has to follow ParseCondition, because parsing is what marks placeholders
// as used. A row that supplies a placeholder its expression never mentions therefore throws
// instead of returning a result.
bool Holds(const std::string& expr, const Json& values, const Json& names) {
    E::Context ctx(names.is_null() ? nullptr : &names, values.is_null() ? nullptr : &values);
    auto c = E::ParseCondition(expr, ctx, "FilterExpression");
    ctx.CheckAllUsed();
    return E::Evaluate(*c, kItem);
}
}  // namespace

TEST(Expression, ConditionsEvaluateLikeTheDatabase) {
    struct Case {
        const char* expr;
        const char* values;
        bool expected;
        const char* names = nullptr;
    };
    // Two rows differ only in brackets. Without them the test is true OR (false AND false), which
    // is true; with them it is (true OR false) AND false, which is false. The Big row compares
    // 2^64-1 with the largest signed 64-bit number, so reading Big as signed would turn it into -1
    // and fail.
    const Case cases[] = {
        {"GameTitle = :t", R"({":t":"plumtide"})", true},
        {"GameTitle = :t", R"({":t":"other"})", false},
        {"GameTitle <> :t", R"({":t":"other"})", true},
        {"Level > :n AND Level <= :m", R"({":n":11,":m":12})", true},
        {"Level BETWEEN :a AND :b", R"({":a":1,":b":11})", false},
        {"Level = :n", R"({":n":12.0})", true},  // numbers by value
        {"Big > :n", R"({":n":9223372036854775807})", true},
        {"Neg < :n", R"({":n":0})", true},
        {"Level < :s", R"({":s":"99"})", false},  // no order across types
        {"Level <> :s", R"({":s":"12"})", true},
        {"Missing = :s OR Missing <> :s", R"({":s":"x"})", false},  // absent attributes compare false
        {"NOT (GameTitle = :t)", R"({":t":"plumtide"})", false},
        {"GameTitle = :a OR GameTitle = :b AND Level = :n", R"({":a":"plumtide",":b":"x",":n":0})", true},  // AND binds tighter
        {"(GameTitle = :a OR GameTitle = :b) AND Level = :n", R"({":a":"plumtide",":b":"x",":n":0})", false},
        {"Name IN (:a, :b)", R"({":a":"Bob",":b":"Ann"})", true},
        {"begins_with(GameTitle, :p)", R"({":p":"plum"})", true},
        {"contains(Tags, :v) AND contains(Name, :s)", R"({":v":"b",":s":"nn"})", true},
        {"attribute_exists(Scores.#one) AND attribute_not_exists(Scores.#three)", nullptr, true,
         R"({"#one":"1","#three":"3"})"},
        {"Scores.#two[1] = :v", R"({":v":6})", true, R"({"#two":"2"})"},
        {"size(Tags) = :n AND size(Name) = :m", R"({":n":2,":m":3})", true},
        {"attribute_type(Flag, :t) AND attribute_type(Nothing, :n)", R"({":t":"BOOL",":n":"NULL"})", true},
        {"Scores = :m", R"({":m":{"2":[5,6],"1":100}})", true},  // maps compare without order
        {"Empty = :e", R"({":e":""})", true},
    };
    for (const auto& c : cases) {
        // A default Json is null, which Holds passes on as "none supplied".
        Json values = c.values ? Json::parse(c.values) : Json();
        Json names = c.names ? Json::parse(c.names) : Json();
        EXPECT_EQ(Holds(c.expr, values, names), c.expected) << c.expr;
    }
}

TEST(Expression, MistakesAreValidationErrors) {
    // The loop supplies :t and no names at all, so a row that uses :t correctly can fail only for
    // its other mistake.
    const char* bad[] = {
        "",                          // empty
        "GameTitle =",               // missing operand
        "GameTitle = :undefined",    // value not supplied
        "#undefined = :t",           // name not supplied
        "GameTitle == :t",           // no such operator
        "(GameTitle = :t",           // unbalanced
        "GameTitle = :t extra",      // trailing tokens
        "attribute_type(GameTitle, Level)",  // type must be a value
        "Tags[99999999999] = :t",    // index too large
        "GameTitle = :t AND",
        "GameTitle BETWEEN :t",
        "$ = :t",
    };
    // A new context for each expression keeps a half-finished parse from leaving its marks for the
    // next row.
    for (const char* expr : bad) {
        Json values = Json::parse(R"({":t":"x"})");
        E::Context ctx(nullptr, &values);
        EXPECT_THROW(E::ParseCondition(expr, ctx, "FilterExpression"), Kestrel::Server::ApiError) << expr;
    }
    // Deep nesting and huge expressions are refused before they cost anything.
    std::string deep(200, '(');
    // The brackets balance, 200 on each side, so the depth is the one thing wrong with this
    // expression.
    deep += "GameTitle = :t" + std::string(200, ')');
    Json values = Json::parse(R"({":t":"x"})");
    E::Context ctx(nullptr, &values);
    EXPECT_THROW(E::ParseCondition(deep, ctx, "FilterExpression"), Kestrel::Server::ApiError);
    // The part after the spaces has the form of a plain comparison; the length of 5006 characters
    // is what gets refused.
    EXPECT_THROW(E::ParseCondition(std::string(5000, ' ') + "a = :t", ctx, "FilterExpression"), Kestrel::Server::ApiError);

    // A supplied but unused placeholder is a mistake too.
    Json two = Json::parse(R"({":t":"x",":unused":"y"})");
    E::Context c2(nullptr, &two);
    // This parse succeeds although :unused is never mentioned. Unused placeholders come to light
    // only in CheckAllUsed, so a caller needs both calls.
    E::ParseCondition("GameTitle = :t", c2, "FilterExpression");
    EXPECT_THROW(c2.CheckAllUsed(), Kestrel::Server::ApiError);
}

TEST(Expression, ProjectionKeepsOnlyTheNamedPaths) {
    Json names = Json::parse(R"({"#s":"Scores","#one":"1"})");
    // A projection has no operands to compare, so the context gets names but no values.
    E::Context ctx(&names, nullptr);
    auto paths = E::ParseProjection("Name, #s.#one, Tags[1], Missing", ctx);
    ctx.CheckAllUsed();
    E::Projection p(paths);
    // The answer follows the order of the item (Name, Tags, Scores), not that of the projection.
    // Tags[1] leaves a list holding just "b", without a gap for the skipped element, and Missing
    // adds no key.
    EXPECT_EQ(p.Apply(kItem).dump(), R"({"Name":"Ann","Tags":["b"],"Scores":{"1":100}})");

    E::Context c2(nullptr, nullptr);
    EXPECT_THROW(E::ParseProjection("Scores, Scores.1", c2), Kestrel::Server::ApiError);  // overlapping paths
    EXPECT_THROW(E::ParseProjection("Name,", c2), Kestrel::Server::ApiError);
}
