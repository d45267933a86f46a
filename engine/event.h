#pragma once
// Events with listeners: the interface's widgets and the application's notifications.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Kestrel::Engine {

// A list of callbacks, invoked in the order added. A listener that goes away before the event
// does keeps the token AddListener gave it and leaves with RemoveListener.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;
    Token AddListener(Handler h) {
        handlers_.emplace_back(++lastToken_, std::move(h));
        return lastToken_;
    }
    void RemoveListener(Token token) {
        std::erase_if(handlers_, [token](const auto& entry) { return entry.first == token; });
    }
    void RemoveAllListeners() { handlers_.clear(); }
    void Invoke(Args... args) {
        auto copy = handlers_;  // a handler may change the list
        for (auto& entry : copy) entry.second(args...);
    }
    size_t size() const { return handlers_.size(); }

private:
    std::vector<std::pair<Token, Handler>> handlers_;
    Token lastToken_ = 0;
};

}  // namespace Kestrel::Engine
