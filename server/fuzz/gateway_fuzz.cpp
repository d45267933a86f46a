// Any bytes as a request to the gateway: the answer must never be a server fault, and the API's
// answers must be JSON. The first byte picks the route, the second the credentials; the rest is
// the body (or the path).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/json_full.h"
#include "engine/log.h"
#include "server/devsocial/dev_social.h"
#include "server/gateway/gateway.h"
#include "server/store/store.h"

using namespace Kestrel::Server;

namespace {
// Both the gateway's configured key and the header value sent for flag bit 0, so the two match.
constexpr const char* kKey = "fuzzkeyfuzzkeyfuzzkeyfuzzkeyfuzzkeyfuzz";

// One store and gateway for all inputs of the process: what one input changes in the store is
// still there for the next.
struct World {
    std::string dir;
    std::unique_ptr<Store> store;
    std::unique_ptr<Gateway> gateway;
    std::string token;

    World() {
        Kestrel::Engine::Log::SetMinimumLevel(Kestrel::Engine::LogLevel::Error);
        char tmpl[] = "/dev/shm/plumtide-fuzz-XXXXXX";
        char fallback[] = "/tmp/plumtide-fuzz-XXXXXX";
        // mkdtemp fills in the name inside the local array, so made must be copied to dir before
        // the constructor ends.
        const char* made = ::mkdtemp(tmpl) ? tmpl : ::mkdtemp(fallback);
        if (!made) abort();
        dir = made;
        store = OpenSqliteStore(dir, 2);
        DevSocial::CreateUser(*store, "me", "Me", "me@example.com", "", "pw");
        DevSocial::CreateUser(*store, "you", "You", "", "", "");
        store->SetFriendship("me", "you", true);
        token = DevSocial::IssueToken(*store, "me", 3600);
        store->PutItem("MessageBox", {"me", "2026-01-01T00:00:00.000Z"},
                       R"({"RecevierFbId":"me","DateCreated":"2026-01-01T00:00:00.000Z","GameTitle":"plumtide","SenderFbId":"you"})");
        GatewayConfig config;
        config.apiKey = kKey;
        config.devSocial = true;
        config.maxBodyBytes = 64 * 1024;
        gateway = std::make_unique<Gateway>(*store, config, MakeLocalTokenValidator(*store));
    }
    // The gateway was built on *store and so goes first. rmdir removes only an empty directory,
    // hence the unlinks before it.
    ~World() {
        gateway.reset();
        store.reset();
        for (const char* f : {"/plumtide.db", "/plumtide.db-wal", "/plumtide.db-shm"}) ::unlink((dir + f).c_str());
        ::rmdir(dir.c_str());
    }
};

// Built on the first input of two bytes or more. The destructor runs on a normal exit, but abort
// skips it and leaves the directory behind.
World& Shared() {
    static World w;
    return w;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    World& w = Shared();
    uint8_t route = data[0] % 6, flags = data[1];
    std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    Request r;
    r.method = "POST";
    bool api = false;
    switch (route) {
        case 0: r.path = "/prod/dynamodb/"; api = true; break;
        case 1: r.path = "/prod/cognito/"; api = true; break;
        case 2: r.method = "GET"; r.path = "/games/" + rest; break;
        // For example "me?a=1" gives the path /social/me and the parameters of "a=1".
        case 3: r.method = "GET"; r.path = "/social/" + rest.substr(0, rest.find('?'));
                if (rest.find('?') != std::string::npos) r.params = ParseQuery(rest.substr(rest.find('?') + 1));
                break;
        case 4: r.path = "/social/me/apprequests"; r.params = ParseQuery(rest); break;
        default: r.method = "DELETE"; r.path = "/social/" + rest; break;
    }
    if (api) r.body = rest;
    // The flag bits are independent: a value of 6 sends two Authorization headers, the valid token
    // first.
    if (flags & 1) r.headers.emplace_back("x-api-key", kKey);
    if (flags & 2) r.headers.emplace_back("Authorization", "Bearer " + w.token);
    if (flags & 4) r.headers.emplace_back("Authorization", "Bearer " + rest.substr(0, 64));
    // The count runs on across inputs, so only a rise during this call matters; it shows a fault
    // even when the status is below 500.
    uint64_t before = w.gateway->faults();
    Reply reply = w.gateway->Handle(r);
    if (reply.status >= 500 || w.gateway->faults() != before) {
        std::fprintf(stderr, "server fault %d: %s\n", reply.status, reply.body.c_str());
        abort();
    }
    // The two API routes must answer JSON even when they refuse; elsewhere the body is parsed only
    // if its content type says json.
    if (api || reply.contentType.find("json") != std::string::npos) {
        Kestrel::Engine::Json j;
        if (!Kestrel::Engine::ParseJson(reply.body, j) || !j.is_object()) {
            std::fprintf(stderr, "answer is not a JSON object: %s\n", reply.body.c_str());
            abort();
        }
    }
    return 0;
}
