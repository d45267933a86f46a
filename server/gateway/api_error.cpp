/*
 * Builds the gateway's JSON answers. An error with a type gets the DynamoDB shape and content
 * type, one without gets the bare message through MessageReply.
 */
#include "server/gateway/api_error.h"

#include "engine/json_full.h"

namespace Kestrel::Server {

Reply JsonReply(int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Reply MessageReply(int status, const std::string& message) {
    Engine::Json j = Engine::Json::object();
    j["message"] = message;
    return JsonReply(status, Engine::ToCompactJson(j));
}

Reply ApiError::ToReply() const {
    // Reasons set on an error without a type do not appear, as this shape holds only the message.
    if (type_.empty()) return MessageReply(status_, what());
    Engine::Json j = Engine::Json::object();
    j["__type"] = type_;
    j["message"] = what();
    if (!reasons_.empty()) {
        Engine::Json list = Engine::Json::array();
        for (const auto& code : reasons_) list.push_back(Engine::Json{{"Code", code}});
        j["CancellationReasons"] = std::move(list);
    }
    Reply r = JsonReply(status_, Engine::ToCompactJson(j));
    r.contentType = "application/x-amz-json-1.0";
    return r;
}

}  // namespace Kestrel::Server
