#pragma once
// A multicast callback list of the ad units: the ad front adds its handlers, the unit raises them.
// A handler that throws is logged ("Ads Analytics error: ...") and the unit carries on.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Lumetra::Quillon::Core {

void LogAdCallbackError(const std::string& message);

template <class... Args>
class AdCallbacks {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Add(Handler handler) {
        handlers_.push_back({++last_, std::move(handler)});
        return last_;
    }
    void Remove(Token token) {
        std::erase_if(handlers_, [token](const Entry& e) { return e.token == token; });
    }
    bool Empty() const { return handlers_.empty(); }
    std::size_t Count() const { return handlers_.size(); }

    // A copy is walked, so a handler may add or remove handlers.
    void Raise(const Args&... args) const {
        if (handlers_.empty()) return;
        auto copy = handlers_;
        for (auto& e : copy) {
            try {
                if (e.handler) e.handler(args...);
            } catch (const std::exception& ex) {
                LogAdCallbackError(ex.what());
            } catch (...) {
                LogAdCallbackError("unknown exception");
            }
        }
    }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    Token last_ = 0;
};

}  // namespace Lumetra::Quillon::Core
