#pragma once
// One HTTP request as the gateway sees it, independent of the HTTP library (the fuzz target and
// tests build these directly).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kestrel::Server {

struct Request {
    std::string method = "GET";
    std::string path;  // decoded, without the query
    std::vector<std::pair<std::string, std::string>> params;  // query and form parameters
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string remoteAddr = "127.0.0.1";

    // First header of that name (case-insensitive), or "".
    std::string Header(std::string_view name) const;
    const std::string* Param(std::string_view name) const;
};

// Decodes the %XX escapes of a request path ('+' stays itself, as in a path it is no space).
std::string DecodePath(std::string_view text);

// Decodes "a=1&b=x%20y" (form encoding: '+' is a space) into name/value pairs.
std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view text);

}  // namespace Kestrel::Server
