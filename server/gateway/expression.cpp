/*
 * Turns condition and projection expressions into trees and runs them on JSON items. The Parser
 * looks one token ahead and resolves # and : placeholders through the Context as it meets them, so
 * a finished condition holds real attribute names and pointers to the supplied values, and that
 * values JSON must outlive it. Evaluate walks the condition tree and fetches attributes with
 * Resolve; a missing attribute makes a comparison false instead of raising an error. Projection
 * merges its paths into a tree of nodes, from which an item is either copied selectively or has
 * its kept parts moved out. The Context also records which placeholders were used, so CheckAllUsed
 * belongs after the parsing of the last expression that shares it.
 */
#include "server/gateway/expression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>

#include "engine/json_full.h"
#include "server/gateway/api_error.h"

namespace Kestrel::Server::Expr {
namespace {

constexpr size_t kMaxExpressionBytes = 4096;
// Bounds the parser's recursion. The outermost Or() already takes one level, so 47 nested
// parentheses still pass and the 48th is refused.
constexpr int kMaxDepth = 48;
// Chains of AND or OR are parsed in a loop and never reach kMaxDepth, yet they build a tree that
// leans left, one level per operator. This limit is what bounds the recursion of Evaluate and
// Mentions over such a tree.
constexpr int kMaxOperators = 300;
constexpr size_t kMaxInOperands = 100;
constexpr size_t kMaxPathDepth = 32;

// NamePh is a # placeholder and ValuePh a : placeholder. Keywords and function names have no kind
// of their own: they arrive as Name and are told apart by their place in the grammar.
enum class Tok { End, Name, NamePh, ValuePh, Number, LParen, RParen, LBracket, RBracket, Comma, Dot, Eq, Ne, Lt, Le, Gt, Ge };

struct Token {
    Tok kind = Tok::End;
    // A view into the expression text, including the leading # or : of a placeholder; it is empty
    // at the real end of input.
    std::string_view text;
};

// The cast matters: isalnum is undefined for negative values, which a plain char holding a UTF-8
// byte can have.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Compares without regard to ASCII case, so "and", "And" and "AND" are the same keyword.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Recursive descent parser with one method per precedence level: Or, then And, then Not, then
// Primary. Between methods tok_ holds the token not yet consumed and pos_ stands just behind it.
// It keeps only views of the text and of `what`, so both must live as long as the parser, and an
// error leaves it by exception with no state worth reusing.
class Parser {
public:
    Parser(std::string_view text, Context& ctx, std::string_view what) : text_(text), ctx_(ctx), what_(what) {
        if (text.empty()) Fail("Invalid " + std::string(what) + ": The expression can not be empty;");
        if (text.size() > kMaxExpressionBytes)
            Fail("Invalid " + std::string(what) + ": Expression size has exceeded the maximum allowed size");
        // Loads the first token, since the parsing methods expect tok_ to be filled already. Text
        // made of blanks passes the empty check above and ends up here as End, which the grammar
        // then reports as "<EOF>".
        Next();
    }

    std::unique_ptr<Expr::Condition> WholeCondition() {
        auto c = Or();
        // Without this check a valid beginning would be accepted and the rest ignored, as in "a =
        // :x b".
        if (tok_.kind != Tok::End) Unexpected();
        return c;
    }

    std::vector<Path> Projection() {
        std::vector<Path> paths;
        while (true) {
            paths.push_back(ParsePath());
            if (tok_.kind == Tok::Comma) {
                // After a comma another path is required, so a trailing comma fails inside
                // ParsePath at the end of the text.
                Next();
                continue;
            }
            if (tok_.kind != Tok::End) Unexpected();
            return paths;
        }
    }

private:
    [[noreturn]] void Fail(const std::string& message) { throw Validation(message); }
    [[noreturn]] void Unexpected() {
        // At the end there is no token to quote, so the message shows the last 20 bytes of the
        // text: for 25 bytes it starts at offset 5, and for shorter text at 0.
        if (tok_.kind == Tok::End)
            Fail("Invalid " + std::string(what_) + ": Syntax error; token: \"<EOF>\", near: \"" +
                 std::string(text_.substr(text_.size() > 20 ? text_.size() - 20 : 0)) + "\"");
        Fail("Invalid " + std::string(what_) + ": Syntax error; token: \"" + std::string(tok_.text) + "\"");
    }

    // Skips blanks and reads one token from pos_ into tok_, leaving pos_ behind it. Characters
    // outside the grammar raise the validation error at once, so a minus sign, for instance, can
    // never begin an index.
    void Next() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ >= text_.size()) {
            tok_ = {Tok::End, {}};
            return;
        }
        size_t start = pos_;
        char c = text_[pos_];
        auto word = [&](size_t from) {
            size_t e = from;
            while (e < text_.size() && IsWordChar(text_[e])) ++e;
            return e;
        };
        auto one = [&](Tok k, size_t n = 1) {
            pos_ += n;
            tok_ = {k, text_.substr(start, n)};
        };
        if (c == '#' || c == ':') {
            size_t e = word(pos_ + 1);
            // A lone # or : has no name after it and is refused here rather than looked up as an
            // empty placeholder.
            if (e == pos_ + 1) {
                tok_ = {Tok::End, text_.substr(start, 1)};
                Fail("Invalid " + std::string(what_) + ": Syntax error; token: \"" + std::string(1, c) + "\"");
            }
            tok_ = {c == '#' ? Tok::NamePh : Tok::ValuePh, text_.substr(start, e - start)};
            pos_ = e;
            return;
        }
        // Number tokens are of use only inside brackets. A literal as in "a = 5" is refused by
        // ElementName, so constants have to come in through : placeholders.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t e = pos_;
            while (e < text_.size() && std::isdigit(static_cast<unsigned char>(text_[e]))) ++e;
            tok_ = {Tok::Number, text_.substr(start, e - start)};
            pos_ = e;
            return;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t e = word(pos_);
            tok_ = {Tok::Name, text_.substr(start, e - start)};
            pos_ = e;
            return;
        }
        // Two-character operators are tried first, otherwise "<=" would be read as "<" followed by
        // "=". At the last character substr simply returns one character, which matches none of
        // them.
        std::string_view two = text_.substr(pos_, 2);
        if (two == "<>") return one(Tok::Ne, 2);
        if (two == "<=") return one(Tok::Le, 2);
        if (two == ">=") return one(Tok::Ge, 2);
        switch (c) {
            case '(': return one(Tok::LParen);
            case ')': return one(Tok::RParen);
            case '[': return one(Tok::LBracket);
            case ']': return one(Tok::RBracket);
            case ',': return one(Tok::Comma);
            case '.': return one(Tok::Dot);
            case '=': return one(Tok::Eq);
            case '<': return one(Tok::Lt);
            case '>': return one(Tok::Gt);
            default: break;
        }
        tok_ = {Tok::End, text_.substr(start, 1)};
        Fail("Invalid " + std::string(what_) + ": Syntax error; token: \"" + std::string(1, c) + "\"");
    }

    // Only a bare Name can be a keyword, so an attribute called "and" stays reachable through a #
    // placeholder.
    bool IsKeyword(std::string_view kw) const { return tok_.kind == Tok::Name && SameWord(tok_.text, kw); }

    void Expect(Tok k) {
        if (tok_.kind != k) Unexpected();
        Next();
    }

    // Called for each Or() and each NOT. Leave is skipped when an error is thrown, which does no
    // harm because the parse ends there.
    void Enter() {
        if (++depth_ > kMaxDepth) Fail("Invalid " + std::string(what_) + ": The expression is nested too deeply");
    }
    void Leave() { --depth_; }
    // Counts AND, OR, NOT, comparisons, BETWEEN, IN and function calls, size included, over the
    // whole expression; unlike the depth it never goes down again.
    void CountOperator() {
        if (++operators_ > kMaxOperators)
            Fail("Invalid " + std::string(what_) + ": The expression contains too many operators");
    }

    std::unique_ptr<Expr::Condition> Make(Expr::Condition::Kind k) {
        auto c = std::make_unique<Expr::Condition>();
        c->kind = k;
        return c;
    }

    // Lowest precedence. The loop groups from the left: "a OR b OR c" becomes Or(Or(a, b), c), and
    // each node has exactly the two children that Evaluate reads.
    std::unique_ptr<Expr::Condition> Or() {
        Enter();
        auto left = And();
        while (IsKeyword("OR")) {
            CountOperator();
            Next();
            auto node = Make(Expr::Condition::Kind::Or);
            node->children.push_back(std::move(left));
            node->children.push_back(And());
            left = std::move(node);
        }
        Leave();
        return left;
    }

    // Binds tighter than OR because its operands come from Not(), so "a OR b AND c" is Or(a,
    // And(b, c)).
    std::unique_ptr<Expr::Condition> And() {
        auto left = Not();
        while (IsKeyword("AND")) {
            CountOperator();
            Next();
            auto node = Make(Expr::Condition::Kind::And);
            node->children.push_back(std::move(left));
            node->children.push_back(Not());
            left = std::move(node);
        }
        return left;
    }

    // Covers only the next primary condition: "NOT a = :x AND b = :y" is And(Not(a = :x), b = :y).
    // It recurses so that repeated NOTs work, which is why each one takes a depth level.
    std::unique_ptr<Expr::Condition> Not() {
        if (IsKeyword("NOT")) {
            CountOperator();
            Enter();
            Next();
            auto node = Make(Expr::Condition::Kind::Not);
            node->children.push_back(Not());
            Leave();
            return node;
        }
        return Primary();
    }

    // Peeks past the current token for an opening parenthesis without consuming anything.
    // Attributes named like a function, such as "size", therefore still work as plain paths when
    // no parenthesis follows.
    bool AtFunction(std::string_view name) {
        if (!IsKeyword(name)) return false;
        size_t p = pos_;
        while (p < text_.size() && std::isspace(static_cast<unsigned char>(text_[p]))) ++p;
        return p < text_.size() && text_[p] == '(';
    }

    // Parses a parenthesised condition, a function call, or an operand followed by BETWEEN, IN or
    // a comparison. An operand alone is not a condition and ends in Unexpected.
    std::unique_ptr<Expr::Condition> Primary() {
        if (tok_.kind == Tok::LParen) {
            Next();
            auto c = Or();
            Expect(Tok::RParen);
            return c;
        }
        using K = Expr::Condition::Kind;
        struct Fn {
            const char* name;
            K kind;
            int args;
        };
        static constexpr Fn fns[] = {{"attribute_exists", K::Exists, 1},
                                     {"attribute_not_exists", K::NotExists, 1},
                                     {"attribute_type", K::Type, 2},
                                     {"begins_with", K::BeginsWith, 2},
                                     {"contains", K::Contains, 2}};
        for (const auto& fn : fns) {
            if (!AtFunction(fn.name)) continue;
            CountOperator();
            Next();
            Expect(Tok::LParen);
            auto node = Make(fn.kind);
            // Evaluate reads just the path of a function's first operand. Its kind keeps the
            // default, which Mentions does look at.
            Operand p;
            p.path = ParsePath();
            node->operands.push_back(std::move(p));
            if (fn.args == 2) {
                Expect(Tok::Comma);
                node->operands.push_back(ParseOperand());
                // The type name must be a : placeholder, because Evaluate reads operands[1].value
                // directly and would find no path there.
                if (fn.kind == K::Type && node->operands[1].kind != Operand::Kind::Value)
                    Fail("Invalid " + std::string(what_) + ": Incorrect operand type for operator or function; "
                         "operator or function: attribute_type");
            }
            Expect(Tok::RParen);
            return node;
        }
        Operand left = ParseOperand();
        if (IsKeyword("BETWEEN")) {
            CountOperator();
            Next();
            auto node = Make(K::Between);
            node->operands.push_back(std::move(left));
            node->operands.push_back(ParseOperand());
            // This AND belongs to BETWEEN and is consumed here, before the loop in And() can see
            // it. In "x BETWEEN :a AND :b AND y = :c" only the second AND joins two conditions.
            if (!IsKeyword("AND")) Unexpected();
            Next();
            node->operands.push_back(ParseOperand());
            return node;
        }
        if (IsKeyword("IN")) {
            CountOperator();
            Next();
            Expect(Tok::LParen);
            auto node = Make(K::In);
            node->operands.push_back(std::move(left));
            while (true) {
                node->operands.push_back(ParseOperand());
                // operands[0] is the tested value, hence the + 1: 100 candidates give a size of
                // 101 and pass, and one more is refused.
                if (node->operands.size() > kMaxInOperands + 1)
                    Fail("Invalid " + std::string(what_) + ": The IN operator is provided with too many operands");
                if (tok_.kind == Tok::Comma) {
                    Next();
                    continue;
                }
                break;
            }
            Expect(Tok::RParen);
            return node;
        }
        Expr::Condition::Cmp cmp;
        switch (tok_.kind) {
            case Tok::Eq: cmp = Expr::Condition::Cmp::Eq; break;
            case Tok::Ne: cmp = Expr::Condition::Cmp::Ne; break;
            case Tok::Lt: cmp = Expr::Condition::Cmp::Lt; break;
            case Tok::Le: cmp = Expr::Condition::Cmp::Le; break;
            case Tok::Gt: cmp = Expr::Condition::Cmp::Gt; break;
            case Tok::Ge: cmp = Expr::Condition::Cmp::Ge; break;
            default: Unexpected();
        }
        CountOperator();
        Next();
        auto node = Make(K::Compare);
        node->cmp = cmp;
        node->operands.push_back(std::move(left));
        node->operands.push_back(ParseOperand());
        return node;
    }

    // Placeholders are resolved at once, so an undefined one fails during parsing, before any item
    // is looked at. The operand stores a pointer into the values JSON, not a copy.
    Operand ParseOperand() {
        Operand o;
        if (tok_.kind == Tok::ValuePh) {
            o.kind = Operand::Kind::Value;
            o.value = ctx_.Value(tok_.text);
            Next();
            return o;
        }
        if (AtFunction("size")) {
            CountOperator();
            Next();
            Expect(Tok::LParen);
            o.kind = Operand::Kind::Size;
            o.path = ParsePath();
            Expect(Tok::RParen);
            return o;
        }
        o.kind = Operand::Kind::Path;
        o.path = ParsePath();
        return o;
    }

    // The name behind a # placeholder is taken whole and not parsed again, so one that contains a
    // dot stays a single path element.
    std::string ElementName() {
        if (tok_.kind == Tok::NamePh) {
            std::string n = ctx_.Name(tok_.text);
            Next();
            return n;
        }
        if (tok_.kind == Tok::Name) {
            std::string n(tok_.text);
            Next();
            return n;
        }
        Unexpected();
    }

    // Builds a path of member names and list indexes, where index -1 marks a name: "a.b[2]"
    // becomes a, b and index 2.
    Path ParsePath() {
        Path p;
        p.push_back({ElementName(), -1});
        while (tok_.kind == Tok::Dot || tok_.kind == Tok::LBracket) {
            if (tok_.kind == Tok::Dot) {
                Next();
                p.push_back({ElementName(), -1});
            } else {
                Next();
                // At most nine digits, so the largest index is 999999999 and stoll cannot
                // overflow.
                if (tok_.kind != Tok::Number || tok_.text.size() > 9) Unexpected();
                int64_t idx = std::stoll(std::string(tok_.text));
                Next();
                Expect(Tok::RBracket);
                p.push_back({std::string(), idx});
            }
            if (p.size() > kMaxPathDepth)
                Fail("Invalid " + std::string(what_) + ": The document path has too many nesting levels");
        }
        return p;
    }

    std::string_view text_;
    Context& ctx_;
    std::string_view what_;
    size_t pos_ = 0;
    Token tok_;
    int depth_ = 0;
    int operators_ = 0;
};

// Gives each JSON type its own number. Signed, unsigned and floating values share rank 1, which
// lets SameValue treat 1 and 1.0 as equal; the numbers serve only to tell types apart, not to
// order them.
int TypeRank(const Json& v) {
    if (v.is_number()) return 1;
    if (v.is_string()) return 2;
    if (v.is_boolean()) return 3;
    if (v.is_null()) return 4;
    if (v.is_array()) return 5;
    return 6;
}

// -1, 0, 1 for numbers; integers are compared exactly.
int CompareNumbers(const Json& a, const Json& b) {
    if (a.is_number_integer() && b.is_number_integer()) {
        // 128 bits hold the full int64 and uint64 ranges together, so -1 stays below
        // 18446744073709551615 where a conversion to either 64-bit type would go wrong.
        auto wide = [](const Json& j) -> __int128 {
            return j.is_number_unsigned() ? static_cast<__int128>(j.get<uint64_t>()) : static_cast<__int128>(j.get<int64_t>());
        };
        __int128 x = wide(a), y = wide(b);
        return x < y ? -1 : x > y;
    }
    // As soon as one side is floating both become double, so integers beyond 2^53 may be rounded:
    // 9007199254740993 equals 9007199254740992.0 here.
    double x = a.get<double>(), y = b.get<double>();
    return x < y ? -1 : x > y;
}

int CompareStrings(const std::string& a, const std::string& b) {
    int c = a.compare(b);  // char_traits<char> compares as unsigned bytes: UTF-8 order
    return c < 0 ? -1 : c > 0;
}

// An operand's result: either borrowed through `json`, from the item or the supplied values, or
// computed into `owned`. A borrowed result is valid only while its source lives unchanged.
struct Value {
    const Json* json = nullptr;
    Json owned;  // size() results
    const Json& get() const { return json ? *json : owned; }
    // A stored JSON null counts as present because `json` points at it; a null in `owned` means
    // there is no result.
    bool present() const { return json || !owned.is_null(); }
};

Value Eval(const Operand& o, const Json& item) {
    Value v;
    switch (o.kind) {
        case Operand::Kind::Value: v.json = o.value; break;
        case Operand::Kind::Path: v.json = Resolve(item, o.path); break;
        // Strings count bytes, not characters, so "é" in UTF-8 has size 2; lists and maps count
        // their entries. Numbers, booleans and nulls have no size and leave the result absent.
        case Operand::Kind::Size: {
            const Json* t = Resolve(item, o.path);
            if (!t) break;
            if (t->is_string())
                v.owned = static_cast<int64_t>(t->get_ref<const std::string&>().size());
            else if (t->is_array() || t->is_object())
                v.owned = static_cast<int64_t>(t->size());
            break;
        }
    }
    return v;
}

// Equality works across types, so a string and a number are simply unequal and <> holds. The four
// orderings are false for such a pair, which means that < and >= can both fail. Callers rule out
// absent operands first.
bool Compare(Condition::Cmp cmp, const Json& a, const Json& b) {
    using C = Condition::Cmp;
    if (cmp == C::Eq) return SameValue(a, b);
    if (cmp == C::Ne) return !SameValue(a, b);
    int c;
    if (a.is_number() && b.is_number())
        c = CompareNumbers(a, b);
    else if (a.is_string() && b.is_string())
        c = CompareStrings(a.get_ref<const std::string&>(), b.get_ref<const std::string&>());
    else
        return false;  // ordering is defined only within numbers and within strings
    switch (cmp) {
        case C::Lt: return c < 0;
        case C::Le: return c <= 0;
        case C::Gt: return c > 0;
        case C::Ge: return c >= 0;
        default: return false;
    }
}

const char* TypeName(const Json& v) {
    if (v.is_string()) return "S";
    if (v.is_number()) return "N";
    if (v.is_boolean()) return "BOOL";
    if (v.is_null()) return "NULL";
    if (v.is_array()) return "L";
    return "M";
}

// Adds one path to the tree and refuses overlaps in either order. With "a" first, "a.b" meets a
// node marked whole; with "a.b" first, "a" ends on a node that already has children. Paths that
// merely share a beginning, such as "a.b" and "a.c", are fine.
void AddPath(Projection::Node& root, const Path& path) {
    Projection::Node* n = &root;
    for (size_t i = 0; i < path.size(); ++i) {
        const auto& e = path[i];
        Projection::Node& child = e.index >= 0 ? n->elements[e.index] : n->members[e.name];
        bool last = i + 1 == path.size();
        if (child.whole || (last && (!child.members.empty() || !child.elements.empty())))
            throw Validation("Invalid ProjectionExpression: Two document paths overlap with each other; must remove "
                             "or rewrite one of these paths; path one: [" + PathText(path) + "]");
        if (last) child.whole = true;
        n = &child;
    }
}

// Copies the selected parts and returns nullopt when nothing matched, so parents drop empty
// shells: "a.b" on {"a":{"c":1}} leaves no "a". An empty map or list that was itself selected is
// kept. A node may have both members and elements; the type of the value decides which apply.
std::optional<Json> Apply(const Projection::Node& node, const Json& value) {
    if (node.whole) return value;
    if (!node.members.empty() && value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            auto m = node.members.find(it.key());
            if (m == node.members.end()) continue;
            if (auto v = Apply(m->second, it.value())) out[it.key()] = std::move(*v);
        }
        return out.empty() ? std::nullopt : std::optional<Json>(std::move(out));
    }
    if (!node.elements.empty() && value.is_array()) {
        Json out = Json::array();
        // Kept elements close up and lose their old positions: a[0] and a[2] on [10,20,30] give
        // [10,30]. Indexes past the end are skipped.
        for (const auto& [idx, child] : node.elements)
            if (idx < static_cast<int64_t>(value.size()))
                if (auto v = Apply(child, value[static_cast<size_t>(idx)])) out.push_back(std::move(*v));
        return out.empty() ? std::nullopt : std::optional<Json>(std::move(out));
    }
    return std::nullopt;
}

// Apply on an item that is given away: the kept values are moved out of it, not copied.
std::optional<Json> Take(const Projection::Node& node, Json& value) {
    // Since overlapping paths are refused when the tree is built, no value is reached twice and
    // none is moved from again.
    if (node.whole) return std::move(value);
    if (!node.members.empty() && value.is_object()) {
        Json out = Json::object();
        auto& kept = out.get_ref<Json::object_t&>();
        // Neither side can contribute more entries than it has, so the smaller count is enough to
        // avoid regrowth.
        kept.reserve(std::min(node.members.size(), value.size()));
        // The item's keys are distinct, so appending in its order is what Apply's out[key] gives.
        for (auto it = value.begin(); it != value.end(); ++it) {
            auto m = node.members.find(it.key());
            if (m == node.members.end()) continue;
            if (auto v = Take(m->second, it.value())) kept.emplace_back(it.key(), std::move(*v));
        }
        return out.empty() ? std::nullopt : std::optional<Json>(std::move(out));
    }
    if (!node.elements.empty() && value.is_array()) {
        Json out = Json::array();
        for (const auto& [idx, child] : node.elements)
            if (idx < static_cast<int64_t>(value.size()))
                if (auto v = Take(child, value[static_cast<size_t>(idx)])) out.push_back(std::move(*v));
        return out.empty() ? std::nullopt : std::optional<Json>(std::move(out));
    }
    return std::nullopt;
}

}  // namespace

// Writes a path back in expression form for error messages, with # placeholders already replaced
// by their names. A dot goes before each name but the first, and none before an index.
std::string PathText(const Path& path) {
    std::string s;
    for (const auto& e : path) {
        if (e.index >= 0) {
            s += "[" + std::to_string(e.index) + "]";
        } else {
            if (!s.empty()) s += '.';
            s += e.name;
        }
    }
    return s;
}

// Keeps the pointers without copying, so both objects must outlive the Context. Either may be
// null, in which case each lookup of that kind fails as undefined.
Context::Context(const Json* names, const Json* values) : names_(names), values_(values) {}

std::string Context::Name(std::string_view placeholder) {
    if (!names_ || !names_->is_object() || !names_->contains(placeholder))
        throw Validation("Value provided in ExpressionAttributeNames unused in expressions or not defined: "
                         "An expression attribute name used in the document path is not defined; attribute name: " +
                         std::string(placeholder));
    // The contains check above is needed: the const operator[] has undefined behaviour for a key
    // that is not there.
    const Json& v = (*names_)[std::string(placeholder)];
    usedNames_.insert(std::string(placeholder));
    return v.get<std::string>();  // checked to be a string by the caller's validation
}

// Marks the placeholder as used and returns a pointer into the values JSON, which parsed operands
// go on holding.
const Json* Context::Value(std::string_view placeholder) {
    if (!values_ || !values_->is_object() || !values_->contains(placeholder))
        throw Validation("Invalid expression: An expression attribute value used in expression is not defined; "
                         "attribute value: " + std::string(placeholder));
    usedValues_.insert(std::string(placeholder));
    return &(*values_)[std::string(placeholder)];
}

// Names are checked before values, so when both have leftovers only the names are reported. With
// #a and #b supplied and only #a used, the message lists {#b}. Placeholders count as used once
// parsed, whether or not the condition is ever evaluated.
void Context::CheckAllUsed() const {
    auto unused = [](const Json* j, const std::set<std::string, std::less<>>& used) {
        std::string list;
        if (!j || !j->is_object()) return list;
        for (auto it = j->begin(); it != j->end(); ++it)
            if (!used.count(it.key())) list += (list.empty() ? "" : ", ") + it.key();
        return list;
    };
    if (auto n = unused(names_, usedNames_); !n.empty())
        throw Validation("Value provided in ExpressionAttributeNames unused in expressions: keys: {" + n + "}");
    if (auto v = unused(values_, usedValues_); !v.empty())
        throw Validation("Value provided in ExpressionAttributeValues unused in expressions: keys: {" + v + "}");
}

// `what` names the expression in syntax errors. The text is needed only during the call, but the
// values JSON behind ctx must outlive the returned tree.
std::unique_ptr<Condition> ParseCondition(std::string_view text, Context& ctx, std::string_view what) {
    Parser p(text, ctx, what);
    return p.WholeCondition();
}

std::vector<Path> ParseProjection(std::string_view text, Context& ctx) {
    Parser p(text, ctx, "ProjectionExpression");
    auto paths = p.Projection();
    Projection check(paths);  // refuses overlapping paths
    return paths;
}

// Returns a pointer into the item, or nullptr when a step is missing, past the end of a list or of
// the wrong type. A stored null is found and gives a valid pointer, and an empty path gives the
// item itself.
const Json* Resolve(const Json& item, const Path& path) {
    const Json* cur = &item;
    for (const auto& e : path) {
        if (e.index >= 0) {
            if (!cur->is_array() || e.index >= static_cast<int64_t>(cur->size())) return nullptr;
            cur = &(*cur)[static_cast<size_t>(e.index)];
        } else {
            if (!cur->is_object()) return nullptr;
            auto it = cur->find(e.name);
            if (it == cur->end()) return nullptr;
            cur = &*it;
        }
    }
    return cur;
}

// Deep equality in which numbers compare by value at every level and the order of map members does
// not count.
bool SameValue(const Json& a, const Json& b) {
    if (TypeRank(a) != TypeRank(b)) return false;
    if (a.is_number()) return CompareNumbers(a, b) == 0;
    if (a.is_object()) {
        // With equal sizes and distinct keys, finding each member of a in b is enough; b cannot
        // hold an extra one.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto o = b.find(it.key());
            if (o == b.end() || !SameValue(it.value(), *o)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameValue(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// Returns whether the item meets the condition, relying on the operand and child counts set up by
// the Parser.
bool Evaluate(const Condition& c, const Json& item) {
    using K = Condition::Kind;
    switch (c.kind) {
        case K::And: return Evaluate(*c.children[0], item) && Evaluate(*c.children[1], item);
        case K::Or: return Evaluate(*c.children[0], item) || Evaluate(*c.children[1], item);
        // A plain negation, so it also turns a false caused by a missing attribute into true: "NOT
        // lives > :n" holds for an item without lives.
        case K::Not: return !Evaluate(*c.children[0], item);
        case K::Exists: return Resolve(item, c.operands[0].path) != nullptr;
        case K::NotExists: return Resolve(item, c.operands[0].path) == nullptr;
        // Compares with the names that TypeName can return; a type name outside those is not an
        // error and just never matches.
        case K::Type: {
            const Json* v = Resolve(item, c.operands[0].path);
            const Json* t = c.operands[1].value;
            return v && t && t->is_string() && t->get_ref<const std::string&>() == TypeName(*v);
        }
        case K::BeginsWith: {
            const Json* v = Resolve(item, c.operands[0].path);
            Value p = Eval(c.operands[1], item);
            if (!v || !p.present() || !v->is_string() || !p.get().is_string()) return false;
            return v->get_ref<const std::string&>().starts_with(p.get().get_ref<const std::string&>());
        }
        case K::Contains: {
            const Json* v = Resolve(item, c.operands[0].path);
            Value p = Eval(c.operands[1], item);
            if (!v || !p.present()) return false;
            if (v->is_string() && p.get().is_string())
                return v->get_ref<const std::string&>().find(p.get().get_ref<const std::string&>()) != std::string::npos;
            // A list matches on a whole element by SameValue, so 1 is found in [1.0]. Only a
            // string is searched for a part of itself.
            if (v->is_array())
                return std::any_of(v->begin(), v->end(), [&](const Json& e) { return SameValue(e, p.get()); });
            return false;
        }
        case K::Compare: {
            Value a = Eval(c.operands[0], item), b = Eval(c.operands[1], item);
            // Absence is decided before the operator is looked at, so even <> is false when an
            // attribute is missing.
            if (!a.present() || !b.present()) return false;
            return Compare(c.cmp, a.get(), b.get());
        }
        case K::Between: {
            Value v = Eval(c.operands[0], item), lo = Eval(c.operands[1], item), hi = Eval(c.operands[2], item);
            if (!v.present() || !lo.present() || !hi.present()) return false;
            // Both ends are included: 5 lies between 1 and 5. Bounds in the wrong order match
            // nothing, and neither do bounds of another type than the value.
            return Compare(Condition::Cmp::Ge, v.get(), lo.get()) && Compare(Condition::Cmp::Le, v.get(), hi.get());
        }
        case K::In: {
            Value v = Eval(c.operands[0], item);
            if (!v.present()) return false;
            for (size_t i = 1; i < c.operands.size(); ++i) {
                Value o = Eval(c.operands[i], item);
                // An absent candidate is passed over and does not end the search.
                if (o.present() && SameValue(v.get(), o.get())) return true;
            }
            return false;
        }
    }
    return false;
}

// Throws a validation error if two paths overlap, so a constructed Projection is free of overlaps.
Projection::Projection(const std::vector<Path>& paths) {
    for (const auto& p : paths) AddPath(root_, p);
}

Json Projection::Apply(const Json& item) const {
    // The qualifier is needed: a bare Apply would find the member function and hide the one in the
    // namespace.
    auto out = Expr::Apply(root_, item);
    return out ? std::move(*out) : Json::object();
}

// Leaves the item with its kept values moved out, so the caller must not read it afterwards. The
// answer equals that of the copying overload, down to an empty object when nothing matched.
Json Projection::Apply(Json&& item) const {
    auto out = Expr::Take(root_, item);
    return out ? std::move(*out) : Json::object();
}

// Tells whether a condition refers to a top-level attribute. Only the first path element counts:
// "info.owner" mentions info but not owner. Names given through # placeholders are found under
// their real name, since the parser has already replaced them.
bool Mentions(const Condition& c, std::string_view name) {
    for (const auto& o : c.operands)
        if (o.kind != Operand::Kind::Value && !o.path.empty() && o.path[0].index < 0 && o.path[0].name == name)
            return true;
    for (const auto& ch : c.children)
        if (Mentions(*ch, name)) return true;
    return false;
}

}  // namespace Kestrel::Server::Expr
