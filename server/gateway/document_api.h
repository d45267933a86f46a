#pragma once
// The gateway's `dynamodb` function: read, create, query, batchgetitem and batchwriteitem over
// the tables of tables.h, with the answer shapes and validation errors of the document database
// the game speaks to.
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"

namespace Kestrel::Server {

class Store;
struct ItemWrite;

// Who is asking: the social id a valid bearer token stands for, or nobody.
struct Caller {
    std::string socialId;
    bool signedIn() const { return !socialId.empty(); }
};

struct DocumentLimits {
    size_t maxBatchGetKeys = 1000;
    bool checkFriendships = false;  // lives and presents only between friends
};

class DocumentApi {
public:
    explicit DocumentApi(Store& store, DocumentLimits limits = {}) : store_(store), limits_(limits) {}
    // `body` is the parsed request ({"operation", "payload"}); returns the answer text.
    // Throws ApiError for the client's mistakes.
    std::string Handle(const Engine::Json& body, const Caller& caller);

private:
    std::string Read(const Engine::Json& payload, const Caller& caller);
    std::string Create(const Engine::Json& payload, const Caller& caller);
    std::string Query(const Engine::Json& payload, const Caller& caller);
    std::string BatchGet(const Engine::Json& payload, const Caller& caller);
    std::string BatchWrite(const Engine::Json& payload, const Caller& caller);
    // Who a message may go to: never its sender, and a life or present only to a friend.
    void CheckMessage(const Engine::Json& item, const Caller& caller, std::string_view action);
    // Writes the puts and deletes; a put that would replace another message fails them all.
    void Write(const std::vector<ItemWrite>& writes);

    Store& store_;
    DocumentLimits limits_;
};

// Limits of the document database.
inline constexpr size_t kBatchWriteLimit = 25;
inline constexpr size_t kMaxItemBytes = 400 * 1024;
inline constexpr size_t kQueryPageBytes = 1024 * 1024;
inline constexpr size_t kBatchGetAnswerBytes = 16 * 1024 * 1024;

}  // namespace Kestrel::Server
