/*
 * Reads JSON in a single recursive pass and writes it compactly by appending to one string. The
 * reader takes only what it can turn into the value directly; for the rest it returns false, which
 * means "not taken" and not "invalid", and the combined entry point then gives the whole text to
 * the full parser. Open objects and arrays gather their contents on two per-thread stacks, which a
 * guard empties after each reading. The writer hands fractions and strings with malformed UTF-8 to
 * the library, and formats the common types itself.
 */
#include "server/common/request_json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/json_full.h"

namespace Kestrel::Server {
namespace {
using Engine::Json;

// Members and elements of the objects and arrays being read, innermost last; an object or array
// takes its own from the end when it closes. Kept per thread so that reading allocates only what
// the value itself holds.
struct Scratch {
    // Objects nest by position: each remembers the size at its start and owns what lies beyond it.
    // The inner object must therefore take its entries off before the outer one adds another.
    std::vector<std::pair<std::string, Json>> members;
    std::vector<Json> elements;
};

Scratch& ThreadScratch() {
    // One reading at a time may use this. A second one begun on the same thread before the first
    // had finished would clear the first one's entries.
    thread_local Scratch scratch;
    return scratch;
}

// Drops what a reading left behind, however it ended; keeps a modest capacity for the next one.
class ScratchGuard {
public:
    explicit ScratchGuard(Scratch& s) : s_(s) {}
    ~ScratchGuard() {
        // Also runs when a reading is refused halfway or throws, so the next one starts with empty
        // stacks.
        s_.members.clear();
        s_.elements.clear();
        // After one unusually large document the memory is offered back, so that it doesn't stay
        // with the thread for good.
        if (s_.members.capacity() > 4096) s_.members.shrink_to_fit();
        if (s_.elements.capacity() > 4096) s_.elements.shrink_to_fit();
    }
    ScratchGuard(const ScratchGuard&) = delete;
    ScratchGuard& operator=(const ScratchGuard&) = delete;

private:
    Scratch& s_;
};

// The value of a hex digit in either case, -1 for any other character.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A cursor over text it doesn't own, which must outlive it. A method that returns true leaves the
// cursor just past what it read. After false the position means nothing and the whole reading is
// given up, so there is no stepping back anywhere.
class Reader {
public:
    Reader(std::string_view text, size_t maxDepth, Scratch& scratch)
        : p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth), s_(scratch) {}

    // False: not taken (left to the full parser).
    bool Document(Json& out) {
        SkipBlanks();
        if (!Value(out, 0)) return false;
        SkipBlanks();
        // Anything but blanks after the value means the text is not taken.
        return p_ == end_;
    }

private:
    void SkipBlanks() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // Checks the remaining length first, so the comparison can't run past the end. It doesn't look
    // at what follows: in "truex" the word matches and the caller then stumbles over the x.
    bool Literal(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    // `depth` counts the containers around this value, and only opening another one is checked
    // against the limit. With a limit of 1, [1] is read and [[1]] is not.
    bool Value(Json& out, size_t depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return Object(out, depth + 1);
            case '[': return Array(out, depth + 1);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't':
                if (!Literal("true")) return false;
                out = true;
                return true;
            case 'f':
                if (!Literal("false")) return false;
                out = false;
                return true;
            case 'n':
                if (!Literal("null")) return false;
                out = nullptr;
                return true;
            // Every other character lands here, including a stray ] or a letter, and is refused as
            // the start of a number.
            default: return Number(out);
        }
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? ; integers as the full parser types them
    // (unsigned when not negative, signed when negative), the rest as doubles.
    bool Number(Json& out) {
        const char* start = p_;
        bool negative = false;
        if (p_ != end_ && *p_ == '-') {
            negative = true;
            ++p_;
        }
        if (p_ == end_) return false;
        // A leading zero stands alone. In "01" the number ends after the 0, and the caller refuses
        // the 1 because it expects a comma, a closing bracket or the end.
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        } else {
            return false;
        }
        bool integer = true;
        if (p_ != end_ && *p_ == '.') {
            integer = false;
            ++p_;
            if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        // The scan above has settled the grammar, so the conversions below only have to deal with
        // range. A fraction or exponent makes a double even when the value is whole, as in 1.0 or
        // 1e3.
        if (integer) {
            if (negative) {
                int64_t v = 0;
                auto [q, ec] = std::from_chars(start, p_, v);
                if (ec != std::errc{} || q != p_) return false;  // out of range: the full parser makes it a double
                out = v;
            } else {
                // Holds up to 18446744073709551615; one more is out of range and goes to the full
                // parser.
                uint64_t v = 0;
                auto [q, ec] = std::from_chars(start, p_, v);
                if (ec != std::errc{} || q != p_) return false;
                out = v;
            }
            return true;
        }
        double d = 0;
        auto [q, ec] = std::from_chars(start, p_, d);
        if (ec != std::errc{} || q != p_) return false;  // overflow and underflow: left to the full parser
        out = d;
        return true;
    }

    // Length of the well-formed UTF-8 sequence at p_ (lead byte >= 0x80), 0 when it is not one.
    size_t Utf8Length() const {
        auto at = [&](size_t i) -> unsigned { return static_cast<unsigned char>(p_[i]); };
        size_t left = static_cast<size_t>(end_ - p_);
        // The bounds test comes first, so a sequence cut off by the end of the text gives 0
        // without reading beyond it.
        auto cont = [&](size_t i, unsigned lo, unsigned hi) { return i < left && at(i) >= lo && at(i) <= hi; };
        unsigned c = at(0);
        // The narrowed ranges for the second byte keep out forms that are not allowed: after E0
        // and F0 the overlong ones, after ED the surrogates from U+D800 to U+DFFF, after F4
        // anything above U+10FFFF. C0, C1, F5 and higher match no branch.
        if (c >= 0xC2 && c <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
        if (c == 0xE0) return cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xF0) return cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3) return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        return 0;
    }

    // Moves the cursor only when all four digits are good.
    bool Hex4(unsigned& v) {
        if (end_ - p_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            int h = Hex(p_[i]);
            if (h < 0) return false;
            v = v * 16 + static_cast<unsigned>(h);
        }
        p_ += 4;
        return true;
    }

    // Expects a code point up to 0x10FFFF that is no surrogate, which the escape handling ensures.
    // The first byte carries the length and the top bits, each later one six bits: 0x20AC becomes
    // E2 82 AC.
    static void AppendUtf8(std::string& s, unsigned cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // At the opening quote.
    bool String(std::string& s) {
        ++p_;
        for (;;) {
            // Plain ASCII is gathered as a run and appended in one go. The loop stops at whatever
            // needs a decision: the closing quote, a backslash, a control character or a byte of a
            // longer sequence.
            const char* run = p_;
            while (p_ != end_) {
                auto c = static_cast<unsigned char>(*p_);
                if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
                ++p_;
            }
            s.append(run, static_cast<size_t>(p_ - run));
            if (p_ == end_) return false;
            auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false;  // control characters must be escaped
            if (c >= 0x80) {
                size_t n = Utf8Length();
                // Malformed UTF-8 is left for the full parser to judge.
                if (n == 0) return false;
                s.append(p_, n);
                p_ += n;
                continue;
            }
            // A backslash.
            if (++p_ == end_) return false;
            char e = *p_++;
            switch (e) {
                case '"': s += '"'; break;
                case '\\': s += '\\'; break;
                case '/': s += '/'; break;
                case 'b': s += '\b'; break;
                case 'f': s += '\f'; break;
                case 'n': s += '\n'; break;
                case 'r': s += '\r'; break;
                case 't': s += '\t'; break;
                case 'u': {
                    unsigned cp = 0;
                    if (!Hex4(cp)) return false;
                    // A low surrogate can't come first. One that belongs to a pair is consumed
                    // together with its high half below.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned low = 0;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        // Each half supplies ten bits above 0x10000. D83D and DE00 give 0x10000 +
                        // 0xF400 + 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(s, cp);
                    break;
                }
                default: return false;
            }
        }
    }

    static bool DistinctKeys(const std::pair<std::string, Json>* first, size_t n) {
        // Small objects are compared pair by pair, at most 120 comparisons for 16 keys, which
        // needs no allocation. Larger ones are sorted, so that the work doesn't grow with the
        // square of the count.
        if (n <= 16) {
            for (size_t i = 1; i < n; ++i)
                for (size_t j = 0; j < i; ++j)
                    if (first[i].first == first[j].first) return false;
            return true;
        }
        // Views into the keys on the stack, valid because nothing is added or moved while they are
        // in use. Sorting them leaves the members in their own order.
        std::vector<std::string_view> keys;
        keys.reserve(n);
        for (size_t i = 0; i < n; ++i) keys.emplace_back(first[i].first);
        std::sort(keys.begin(), keys.end());
        return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
    }

    bool Object(Json& out, size_t depth) {
        if (depth > maxDepth_) return false;
        ++p_;
        // In {"a":1,"b":{"c":2}} the outer object starts at 0 and the inner one at 1, because b is
        // pushed only once its value is complete. The inner object takes c off again, then b goes
        // into place 1.
        size_t base = s_.members.size();
        SkipBlanks();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            out = Json::object();
            return true;
        }
        for (;;) {
            // Runs after each comma too, so a trailing comma as in {"a":1,} is refused.
            if (p_ == end_ || *p_ != '"') return false;
            std::string key;
            if (!String(key)) return false;
            SkipBlanks();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            SkipBlanks();
            Json value;
            if (!Value(value, depth)) return false;
            s_.members.emplace_back(std::move(key), std::move(value));
            SkipBlanks();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                SkipBlanks();
                continue;
            }
            if (*p_ != '}') return false;
            ++p_;
            break;
        }
        size_t n = s_.members.size() - base;
        // A repeated key keeps its first place and its last value in the full parser: left to it.
        if (!DistinctKeys(s_.members.data() + base, n)) return false;
        Json obj = Json::object();
        auto& map = obj.get_ref<Json::object_t&>();
        map.reserve(n);
        // Copies in text order, so the object keeps its members as they were written. The key test
        // above must come first, since this loop doesn't look for repeats.
        for (size_t i = base; i < base + n; ++i)
            map.emplace_back(std::move(s_.members[i].first), std::move(s_.members[i].second));
        // Drops the emptied entries of this object only; those below `base` belong to objects that
        // are still open.
        s_.members.resize(base);
        out = std::move(obj);
        return true;
    }

    bool Array(Json& out, size_t depth) {
        if (depth > maxDepth_) return false;
        ++p_;
        // Works as for objects, on the other stack, so arrays and objects nested in each other
        // don't mix their entries.
        size_t base = s_.elements.size();
        SkipBlanks();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            out = Json::array();
            return true;
        }
        for (;;) {
            Json value;
            // After a comma this also meets the ] of a trailing comma, which no value starts with,
            // so [1,] is refused.
            if (!Value(value, depth)) return false;
            s_.elements.push_back(std::move(value));
            SkipBlanks();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                SkipBlanks();
                continue;
            }
            if (*p_ != ']') return false;
            ++p_;
            break;
        }
        Json arr = Json::array();
        auto& vec = arr.get_ref<Json::array_t&>();
        vec.reserve(s_.elements.size() - base);
        for (size_t i = base; i < s_.elements.size(); ++i) vec.push_back(std::move(s_.elements[i]));
        // Has to follow the moves above, and returns the stack to the state the enclosing array
        // left it in.
        s_.elements.resize(base);
        out = std::move(arr);
        return true;
    }

    const char* p_;
    const char* end_;
    size_t maxDepth_;
    Scratch& s_;
};

// ---- writing ----------------------------------------------------------------------------------

// Whether `s` is well-formed UTF-8 (what the library's writer passes through unchanged).
bool ValidUtf8(std::string_view s) {
    // Applies the same byte ranges as the reader's sequence check, so the two should change
    // together. Empty text counts as well-formed.
    size_t i = 0, n = s.size();
    auto at = [&](size_t k) -> unsigned { return static_cast<unsigned char>(s[k]); };
    auto cont = [&](size_t k, unsigned lo, unsigned hi) { return k < n && at(k) >= lo && at(k) <= hi; };
    while (i < n) {
        unsigned c = at(i);
        size_t len = 0;
        if (c < 0x80)
            len = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            len = cont(i + 1, 0x80, 0xBF) ? 2 : 0;
        else if (c == 0xE0)
            len = cont(i + 1, 0xA0, 0xBF) && cont(i + 2, 0x80, 0xBF) ? 3 : 0;
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            len = cont(i + 1, 0x80, 0xBF) && cont(i + 2, 0x80, 0xBF) ? 3 : 0;
        else if (c == 0xED)
            len = cont(i + 1, 0x80, 0x9F) && cont(i + 2, 0x80, 0xBF) ? 3 : 0;
        else if (c == 0xF0)
            len = cont(i + 1, 0x90, 0xBF) && cont(i + 2, 0x80, 0xBF) && cont(i + 3, 0x80, 0xBF) ? 4 : 0;
        else if (c >= 0xF1 && c <= 0xF3)
            len = cont(i + 1, 0x80, 0xBF) && cont(i + 2, 0x80, 0xBF) && cont(i + 3, 0x80, 0xBF) ? 4 : 0;
        else if (c == 0xF4)
            len = cont(i + 1, 0x80, 0x8F) && cont(i + 2, 0x80, 0xBF) && cont(i + 3, 0x80, 0xBF) ? 4 : 0;
        if (len == 0) return false;
        i += len;
    }
    return true;
}

void WriteString(std::string& out, const std::string& s) {
    if (!ValidUtf8(s)) {
        // Replaced sequences: the library's own rules.
        out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    static const char* hex = "0123456789abcdef";
    out += '"';
    // Start of the stretch not yet copied. Characters that need no escape are only passed over,
    // then appended together when an escape or the end is reached.
    size_t run = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        // Bytes from 0x80 up pass through unescaped, which is sound because the whole string was
        // checked as UTF-8 beforehand.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s, run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
        }
    }
    // When the last character was escaped, `run` equals the size and this appends nothing.
    out.append(s, run, std::string::npos);
    out += '"';
}

// Calls itself for each nested value and sets no depth limit of its own, so the stack it needs
// grows with the nesting of the value.
void Write(std::string& out, const Json& v) {
    switch (v.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            // Members come out in the object's own order, with no blanks between them.
            for (const auto& [key, value] : v.get_ref<const Json::object_t&>()) {
                if (!first) out += ',';
                first = false;
                WriteString(out, key);
                out += ':';
                Write(out, value);
            }
            out += '}';
            return;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& e : v.get_ref<const Json::array_t&>()) {
                if (!first) out += ',';
                first = false;
                Write(out, e);
            }
            out += ']';
            return;
        }
        case Json::value_t::string: WriteString(out, v.get_ref<const std::string&>()); return;
        case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return;
        case Json::value_t::null: out += "null"; return;
        case Json::value_t::number_integer: {
            // The longest 64-bit integers take 20 characters, sign included, so the conversion
            // can't run out of room. It writes no terminating zero, hence the append up to r.ptr.
            char b[24];
            auto r = std::to_chars(b, b + sizeof b, v.get<int64_t>());
            out.append(b, r.ptr);
            return;
        }
        case Json::value_t::number_unsigned: {
            char b[24];
            auto r = std::to_chars(b, b + sizeof b, v.get<uint64_t>());
            out.append(b, r.ptr);
            return;
        }
        default:  // numbers with a fraction (the library's shortest form), binary, discarded
            out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
            return;
    }
}

}  // namespace

// `out` changes only on success, because the value is built apart and moved in at the end. False
// covers both invalid text and valid text left to the full parser, so a caller can't treat it as a
// verdict on the text.
bool ReadJsonDirect(std::string_view text, Engine::Json& out, size_t maxDepth) {
    Scratch& scratch = ThreadScratch();
    // Set up before the reading starts, so the stacks are emptied on each way out, exceptions
    // included.
    ScratchGuard guard(scratch);
    Json value;
    if (!Reader(text, maxDepth, scratch).Document(value)) return false;
    out = std::move(value);
    return true;
}

std::string WriteJson(const Engine::Json& value) {
    std::string out;
    // Starts with room for a modest text, which spares the first few growth steps; longer output
    // still grows as needed.
    out.reserve(512);
    Write(out, value);
    return out;
}

// The object is still empty; only the room is set aside, so that adding up to `members` entries
// doesn't move the earlier ones.
Engine::Json SizedObject(size_t members) {
    Json j = Json::object();
    j.get_ref<Json::object_t&>().reserve(members);
    return j;
}

// The full parser starts over from the beginning of the text with the same depth limit, and its
// answer is final. `error` is passed only to it, so a text taken by the direct reader leaves
// whatever the caller had there.
bool ReadJson(std::string_view text, Engine::Json& out, std::string* error, size_t maxDepth) {
    if (ReadJsonDirect(text, out, maxDepth)) return true;
    return Engine::ParseJson(text, out, error, maxDepth);
}

}  // namespace Kestrel::Server
