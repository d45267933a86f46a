#pragma once
// What a request handler answers, and the errors a client's mistake produces. Handlers throw
// ApiError; the gateway turns it into the answer. Anything else that escapes is a fault of the
// server (500).
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Kestrel::Server {

struct Reply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

class ApiError : public std::runtime_error {
public:
    // `type` empty gives the bare {"message": ...} shape of the gateway's own refusals.
    ApiError(int status, std::string type, const std::string& message)
        : std::runtime_error(message), status_(status), type_(std::move(type)) {}
    int status() const { return status_; }
    const std::string& type() const { return type_; }
    Reply ToReply() const;
    // One code per item of the request ("None", or why that item failed), answered as the
    // CancellationReasons member.
    void SetReasons(std::vector<std::string> codes) { reasons_ = std::move(codes); }

private:
    int status_;
    std::string type_;
    std::vector<std::string> reasons_;
};

namespace ErrorType {
inline constexpr const char* kValidation = "com.amazonaws.dynamodb.v20120810#ValidationException";
inline constexpr const char* kResourceNotFound = "com.amazonaws.dynamodb.v20120810#ResourceNotFoundException";
inline constexpr const char* kAccessDenied = "com.amazonaws.dynamodb.v20120810#AccessDeniedException";
inline constexpr const char* kInternal = "com.amazonaws.dynamodb.v20120810#InternalServerError";
inline constexpr const char* kConditionalCheckFailed =
    "com.amazonaws.dynamodb.v20120810#ConditionalCheckFailedException";
inline constexpr const char* kSerialization = "com.amazon.coral.service#SerializationException";
inline constexpr const char* kUnknownOperation = "com.amazon.coral.service#UnknownOperationException";
inline constexpr const char* kInvalidParameter = "InvalidParameterException";
inline constexpr const char* kNotAuthorized = "NotAuthorizedException";
inline constexpr const char* kIdentityNotFound = "ResourceNotFoundException";
inline constexpr const char* kLimitExceeded = "LimitExceededException";
inline constexpr const char* kInternalError = "InternalErrorException";
}  // namespace ErrorType

inline ApiError Validation(const std::string& message) { return ApiError(400, ErrorType::kValidation, message); }
inline ApiError Serialization(const std::string& message) { return ApiError(400, ErrorType::kSerialization, message); }
inline ApiError AccessDenied(const std::string& message) { return ApiError(400, ErrorType::kAccessDenied, message); }
inline ApiError InvalidParameter(const std::string& message) {
    return ApiError(400, ErrorType::kInvalidParameter, message);
}

Reply JsonReply(int status, std::string body);
Reply MessageReply(int status, const std::string& message);  // {"message": ...}

}  // namespace Kestrel::Server
