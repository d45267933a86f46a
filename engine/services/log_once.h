#pragma once
// A log line said the first time only: for a missing facility that would otherwise fill the log
// with the same line on every call.
#include <string_view>

#include "engine/log.h"

namespace Kestrel::Engine {

class LogOnce {
public:
    explicit LogOnce(LogLevel level = LogLevel::Info) : level_(level) {}
    // True when this call wrote the line.
    bool operator()(std::string_view message) {
        if (said_) return false;
        said_ = true;
        Log::Write(level_, message);
        return true;
    }
    bool said() const { return said_; }
    void Reset() { said_ = false; }

private:
    LogLevel level_;
    bool said_ = false;
};

}  // namespace Kestrel::Engine
