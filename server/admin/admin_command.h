#pragma once
// `plumtide-server admin ...`: the operator's changes to the store (accounts and friendships of
// the development social network, access tokens, the version item) and seed files.
#include <iosfwd>
#include <string>
#include <vector>

namespace Kestrel::Server {

class Store;

// Runs one admin command (the arguments after "admin"); returns the exit status.
int RunAdmin(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
// Runs a command against an open store (the arguments after the storage options).
int RunAdminCommand(Store& store, const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                    std::ostream& err);

// Applies a seed file: {"users": [{"id", "name", "email", "password", "picture"}],
// "friends": [["a", "b"], ...], "versions": [{"Title", "Platform", ...members}]}.
// Throws std::runtime_error naming what is wrong; applies nothing then.
void ApplySeed(Store& store, const std::string& jsonText);

extern const char* const kAdminUsage;

}  // namespace Kestrel::Server
