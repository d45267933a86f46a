#pragma once
// The gateway's tables: their keys and who may read and write what in them.
#include <array>
#include <string_view>

namespace Kestrel::Server {

enum class ReadRule {
    Anyone,   // public progress data
    Owner,    // only the player named by the partition key (an inbox)
    Nobody,   // write-only logs and operator data
};

enum class WriteRule {
    Nobody,            // changed by the operator (admin command) only
    Caller,            // a signed-in player, naming himself in the owner attribute
    CallerIfSignedIn,  // anyone; a signed-in player must name himself
};

struct TableDef {
    std::string_view name;
    std::string_view partitionKey;
    std::string_view sortKey;
    ReadRule read;
    WriteRule put;
    std::string_view putOwner;  // attribute of the item that names its writer
    WriteRule remove;
    std::string_view removeOwner;  // key attribute that names who may delete
    // Attributes only the owner (partition key = caller) reads back; others get the item without.
    std::array<std::string_view, 2> privateAttributes;
    // Messages from the putOwner to the partition key: a put never replaces a different stored
    // message (whoever sent it), and who may receive one is checked.
    bool messages = false;
};

inline constexpr std::array<TableDef, 6> kTables = {{
    {"VersionData", "Title", "Platform", ReadRule::Anyone, WriteRule::Nobody, "", WriteRule::Nobody, "", {}},
    {"MessageBox", "RecevierFbId", "DateCreated", ReadRule::Owner, WriteRule::Caller, "SenderFbId", WriteRule::Caller,
     "RecevierFbId", {}, true},
    {"UserGameInfo", "FbId", "GameTitle", ReadRule::Anyone, WriteRule::Caller, "FbId", WriteRule::Caller, "FbId",
     {"Email", "IdentityId"}},
    {"UserTournament", "FbId", "Turn", ReadRule::Anyone, WriteRule::Caller, "FbId", WriteRule::Caller, "FbId",
     {"Email", "IdentityId"}},
    {"SyncError", "Id", "DateCreated", ReadRule::Nobody, WriteRule::CallerIfSignedIn, "Id", WriteRule::Nobody, "", {}},
    {"MessageBoxLog", "FbId", "DateCreated", ReadRule::Nobody, WriteRule::CallerIfSignedIn, "FbId", WriteRule::Nobody,
     "", {}},
}};

inline const TableDef* FindTable(std::string_view name) {
    for (const auto& t : kTables)
        if (t.name == name) return &t;
    return nullptr;
}

}  // namespace Kestrel::Server
