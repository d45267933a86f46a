/*
 * Decodes URL text and looks up headers and parameters. One decoder serves paths and queries,
 * which differ only in whether '+' becomes a space. ParseQuery cuts at '&' and '=' before it
 * decodes, so an escaped separator stays part of its name or value.
 */
#include "server/gateway/request.h"

#include <cctype>

namespace Kestrel::Server {
namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decode(std::string_view s, bool plusIsSpace = true) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+' && plusIsSpace) {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 &&
                   HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            // A '%' without two hex digits after it is kept: "%4" and "%zz" pass unchanged, while
            // "%41" gives 'A'.
            out += s[i];
        }
    }
    return out;
}
}  // namespace

std::string Request::Header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (k.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < k.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(k[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return v;
    }
    return {};
}

// The pointer refers into `params`, so it holds only while that vector is unchanged. Null tells an
// absent parameter from an empty one.
const std::string* Request::Param(std::string_view name) const {
    for (const auto& [k, v] : params)
        if (k == name) return &v;
    return nullptr;
}

std::string DecodePath(std::string_view text) { return Decode(text, false); }

std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    // After a trailing '&' `start` equals the size, which substr still accepts; the empty part is
    // then skipped.
    while (start <= text.size()) {
        size_t amp = text.find('&', start);
        std::string_view part = text.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        if (!part.empty()) {
            // Only the first '=' splits: "a=b=c" gives "a" and "b=c".
            size_t eq = part.find('=');
            if (eq == std::string_view::npos)
                out.emplace_back(Decode(part), std::string());
            else
                out.emplace_back(Decode(part.substr(0, eq)), Decode(part.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return out;
}

}  // namespace Kestrel::Server
