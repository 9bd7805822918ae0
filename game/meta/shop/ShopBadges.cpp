#include "meta/shop/ShopBadges.h"

#include <map>

namespace ShopBadges {
namespace {
struct Board {
    int next = 1;
    std::map<int, Listener> listeners;
};
Board& TheBoard() {
    static Board board;
    return board;
}
}  // namespace

int Listen(Listener listener) {
    Board& b = TheBoard();
    b.listeners.emplace(b.next, std::move(listener));
    return b.next++;
}

void Forget(int token) { TheBoard().listeners.erase(token); }

void UpdateStorages(ItemStorages type) {
    // A listener may forget itself (or another) while being told: tell a copy.
    std::map<int, Listener> now = TheBoard().listeners;
    for (auto& [token, listener] : now)
        if (TheBoard().listeners.contains(token) && listener) listener(type);
}
}  // namespace ShopBadges
