#pragma once
// The remote configuration's promotion of other games ("CrossAds", a JSON text) handed from
// the cloud sync in the profile to the cross promotion in the services, which installs the
// receiver; until then the text is dropped.
#include <functional>
#include <string>
#include <utility>

namespace Kestrel {

class CrossPromotion {
public:
    using Receiver = std::function<void(const std::string& text)>;
    static void Install(Receiver receiver) { receiver_ = std::move(receiver); }
    static void Receive(const std::string& text) {
        if (receiver_) receiver_(text);
    }

private:
    static inline Receiver receiver_;
};

}  // namespace Kestrel
