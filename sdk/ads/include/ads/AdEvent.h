// A list of handlers that the package calls when something happens to an ad. Handlers are added
// and removed by token; one that throws is logged and the others still run.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sdk::ads {

using HandlerToken = std::uint64_t;

namespace detail {
void LogHandlerFailure(const char* what);
HandlerToken NextToken();
}  // namespace detail

template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    HandlerToken Add(Handler handler) {
        HandlerToken token = detail::NextToken();
        handlers_.push_back({token, std::move(handler)});
        return token;
    }
    void Remove(HandlerToken token) {
        std::erase_if(handlers_, [token](const Entry& e) { return e.token == token; });
    }
    std::size_t Count() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

    // A copy is walked, so a handler may add or remove handlers.
    void Raise(const Args&... args) const {
        auto copy = handlers_;
        for (auto& e : copy) {
            try {
                if (e.handler) e.handler(args...);
            } catch (const std::exception& ex) {
                detail::LogHandlerFailure(ex.what());
            } catch (...) {
                detail::LogHandlerFailure("unknown exception");
            }
        }
    }

private:
    struct Entry {
        HandlerToken token;
        Handler handler;
    };
    std::vector<Entry> handlers_;
};

}  // namespace sdk::ads
