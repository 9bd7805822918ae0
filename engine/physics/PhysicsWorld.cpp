// The physics step. Bodies move first; then every collider on a body is tested against every
// other collider (never others against others). With few bodies that is a plain loop over the
// others' bounding circles, each tested as soon as it is made; once there are more than two
// bodies and bodies x others passes Physics2D::gridThreshold the others are binned by a counting
// sort into a fixed grid of one-unit cells over the play area (large or far objects go to a list
// tested always). Pairs live in a sorted vector, so enter and exit callbacks come in proxy order:
// the order in which the colliders were switched on.
#include "PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {
constexpr float kCell = 1.0f;
constexpr float kMinX = -8, kMinY = -12;
constexpr int kCols = 16, kRows = 24;
constexpr std::size_t kPlainBodies = 2;  // up to this many bodies never use the grid

std::uint64_t Key(std::uint32_t a, std::uint32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

int CellOf(Vec2 c) {
    int cx = static_cast<int>(std::floor((c.x - kMinX) / kCell));
    int cy = static_cast<int>(std::floor((c.y - kMinY) / kCell));
    if (cx < 0 || cy < 0 || cx >= kCols || cy >= kRows) return -1;
    return cy * kCols + cx;
}

// Hands the callback to every component of the collider's object, and of its body's object
// when that is another one. Components are resolved by handle before each call, since an
// earlier callback may have removed them.
void Notify(Collider2D* self, Collider2D* other, bool enter, std::uint32_t selfProxy,
            std::uint32_t otherProxy) {
    auto& w = PhysicsWorld::Get();
    std::vector<Handle> targets;
    auto collect = [&](GameObject* go) {
        for (auto& c : go->components()) targets.push_back(c->handle());
    };
    GameObject* own = self->gameObject();
    collect(own);
    if (Rigidbody2D* b = self->attachedRigidbody(); b && b->gameObject() != own) collect(b->gameObject());
    for (Handle h : targets) {
        // A collider switched off during an earlier callback leaves its pairs at once.
        if (w.ByProxy(selfProxy) != self || w.ByProxy(otherProxy) != other) return;
        Component* c = detail::ResolveComponent(h);
        if (!c || c->gameObject()->IsBeingDestroyed()) continue;
        if (enter)
            c->OnTriggerEnter2D(other);
        else
            c->OnTriggerExit2D(other);
    }
}
}  // namespace

PhysicsWorld& PhysicsWorld::Get() { return Context::Part<PhysicsWorld>(); }

void PhysicsWorld::OnReset() {
    for (auto* c : bodyColliders) c->proxy_ = 0, c->slot_ = -1;
    for (auto* c : others) c->proxy_ = 0, c->slot_ = -1;
    bodyColliders.clear();
    others.clear();
    otherRefs_.clear();
    bodies.clear();
    pairs.clear();
    byProxy_.clear();
    stats = {};
}

void PhysicsWorld::Register(Collider2D* c) {
    if (c->proxy_) return;
    c->proxy_ = ++nextProxy_;
    Rigidbody2D* body = c->attachedRigidbody();
    c->body_ = body ? body->handle() : Handle{};
    c->onBodyList_ = body != nullptr;
    auto& list = c->onBodyList_ ? bodyColliders : others;
    c->slot_ = static_cast<int>(list.size());
    list.push_back(c);
    if (!c->onBodyList_) {
        auto* circle = dynamic_cast<CircleCollider2D*>(c);
        otherRefs_.push_back({&c->transform(), circle ? &circle->radius : nullptr});
    }
    byProxy_[c->proxy_] = c;
}

void PhysicsWorld::Unregister(Collider2D* c) {
    if (!c->proxy_) return;
    auto& v = c->onBodyList_ ? bodyColliders : others;
    if (c->slot_ >= 0 && c->slot_ < static_cast<int>(v.size()) &&
        v[static_cast<std::size_t>(c->slot_)] == c) {
        v[static_cast<std::size_t>(c->slot_)] = v.back();
        v[static_cast<std::size_t>(c->slot_)]->slot_ = c->slot_;
        v.pop_back();
        if (!c->onBodyList_) {
            otherRefs_[static_cast<std::size_t>(c->slot_)] = otherRefs_.back();
            otherRefs_.pop_back();
        }
    }
    c->slot_ = -1;
    byProxy_.erase(c->proxy_);
    c->proxy_ = 0;
}

void PhysicsWorld::AddBody(Rigidbody2D* b) {
    if (!HasBody(b)) bodies.push_back(b);
}
void PhysicsWorld::RemoveBody(Rigidbody2D* b) { std::erase(bodies, b); }
bool PhysicsWorld::HasBody(const Rigidbody2D* b) const {
    return std::find(bodies.begin(), bodies.end(), b) != bodies.end();
}

Collider2D* PhysicsWorld::ByProxy(std::uint32_t proxy) const {
    auto it = byProxy_.find(proxy);
    return it == byProxy_.end() ? nullptr : it->second;
}

void PhysicsWorld::FindPairs(std::vector<std::uint64_t>& out) {
    out.clear();
    const std::size_t nb = bodyColliders.size(), no = others.size();
    stats.bodies = static_cast<int>(nb);
    stats.others = static_cast<int>(no);
    stats.candidatePairs = 0;
    if (nb == 0) return;

    bodyShapes_.resize(nb);
    for (std::size_t i = 0; i < nb; ++i) bodyShapes_[i] = bodyColliders[i]->WorldShape();

    // Bodies against bodies (gems, a mirror avatar): few, so a plain loop.
    for (std::size_t i = 0; i < nb; ++i)
        for (std::size_t j = i + 1; j < nb; ++j) {
            if (bodyColliders[i]->body_ == bodyColliders[j]->body_) continue;
            if (!physics::Overlap(bodyShapes_[i], bodyShapes_[j])) continue;
            std::uint32_t a = bodyColliders[i]->proxy_, b = bodyColliders[j]->proxy_;
            out.push_back(a < b ? Key(a, b) : Key(b, a));
        }

    // Bounding circles of the others; the exact shape only for those that pass.
    bounds_.resize(no);
    otherShapes_.resize(no);
    otherReady_.assign(no, 0);
    auto test = [&](std::size_t i, std::size_t k) {
        const Bound& bo = bounds_[k];
        const auto& bs = bodyShapes_[i];
        float r = bo.r + bs.radius;
        if ((bo.c - bs.center).SqrLength() > r * r) return;
        ++stats.candidatePairs;
        if (bo.exact &&
            bs.kind == physics::WorldShape::Kind::Circle) {  // two circles: the bounds test was exact
            out.push_back(Key(bodyColliders[i]->proxy_, others[k]->proxy_));
            return;
        }
        if (!otherReady_[k]) {
            otherShapes_[k] = others[k]->WorldShape();
            otherReady_[k] = 1;
        }
        if (physics::Overlap(bs, otherShapes_[k]))
            out.push_back(Key(bodyColliders[i]->proxy_, others[k]->proxy_));
    };

    // One or two bodies (the avatar, its mirror) test each other collider right where its bounds
    // are made: cheaper than binning thousands of them first.
    stats.usedGrid = nb > kPlainBodies &&
                     static_cast<long long>(nb) * static_cast<long long>(no) > Physics2D::gridThreshold;

    // The step's widest pass: one collider after another, spread over the heap. Top-level circles
    // (bullets) are placed inline, with the same arithmetic as CircleCollider2D::WorldBounds; the
    // next entries' memory is asked for ahead, as nothing else predicts those addresses.
    constexpr std::size_t kAhead = 16;
    // What is read of a transform (placement and parent) lies within its first 48 bytes, which
    // may straddle two cache lines: both are asked for.
    auto fetchTransform = [](const Transform* t) {
        __builtin_prefetch(t);
        __builtin_prefetch(reinterpret_cast<const char*>(t) + 47);
    };
    for (std::size_t k = 0; k < no; ++k) {
        if (k + kAhead < no) {
            const OtherRef& next = otherRefs_[k + kAhead];
            __builtin_prefetch(others[k + kAhead]);  // its offset
            if (next.circleRadius) __builtin_prefetch(next.circleRadius);
            fetchTransform(next.transform);
        }
        const OtherRef& ref = otherRefs_[k];
        if (ref.circleRadius && !ref.transform->parent()) {
            physics::RootCircleBounds(*ref.transform, others[k]->offset, *ref.circleRadius, bounds_[k].c,
                                      bounds_[k].r);
            bounds_[k].exact = true;
        } else {
            others[k]->WorldBounds(bounds_[k].c, bounds_[k].r);
            bounds_[k].exact = others[k]->BoundsAreShape();
        }
        if (!stats.usedGrid)
            for (std::size_t i = 0; i < nb; ++i) test(i, k);
    }

    if (!stats.usedGrid) return;  // tested in the pass above
    // Counting sort of the others into cells; large or outlying ones go to `big_`.
    constexpr int cells = kCols * kRows;
    cellStart_.assign(cells + 1, 0);
    cellItems_.resize(no);
    big_.clear();
    std::vector<int>& cellOf = scratchCells_;
    cellOf.resize(no);
    for (std::size_t k = 0; k < no; ++k) {
        int c = bounds_[k].r > kCell ? -1 : CellOf(bounds_[k].c);
        cellOf[k] = c;
        if (c < 0)
            big_.push_back(static_cast<int>(k));
        else
            ++cellStart_[static_cast<std::size_t>(c) + 1];
    }
    for (int c = 0; c < cells; ++c)
        cellStart_[static_cast<std::size_t>(c) + 1] += cellStart_[static_cast<std::size_t>(c)];
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    auto& fill = fill_;
    for (std::size_t k = 0; k < no; ++k)
        if (cellOf[k] >= 0)
            cellItems_[static_cast<std::size_t>(fill[static_cast<std::size_t>(cellOf[k])]++)] =
                static_cast<int>(k);

    for (std::size_t i = 0; i < nb; ++i) {
        const auto& bs = bodyShapes_[i];
        float reach = bs.radius + kCell;
        int x0 = std::max(0, static_cast<int>(std::floor((bs.center.x - reach - kMinX) / kCell)));
        int x1 = std::min(kCols - 1, static_cast<int>(std::floor((bs.center.x + reach - kMinX) / kCell)));
        int y0 = std::max(0, static_cast<int>(std::floor((bs.center.y - reach - kMinY) / kCell)));
        int y1 = std::min(kRows - 1, static_cast<int>(std::floor((bs.center.y + reach - kMinY) / kCell)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int c = y * kCols + x;
                for (int p = cellStart_[static_cast<std::size_t>(c)];
                     p < cellStart_[static_cast<std::size_t>(c) + 1]; ++p)
                    test(i, static_cast<std::size_t>(cellItems_[static_cast<std::size_t>(p)]));
            }
        for (int k : big_) test(i, static_cast<std::size_t>(k));
    }
}

void PhysicsWorld::Step(float dt) {
    // Motion. A copy: nothing here adds bodies, but stay safe against re-entry.
    scratchBodies_ = bodies;
    for (Rigidbody2D* b : scratchBodies_)
        if (HasBody(b)) b->Integrate(dt, Physics2D::gravity);

    FindPairs(scratch_);
    std::sort(scratch_.begin(), scratch_.end());
    scratch_.erase(std::unique(scratch_.begin(), scratch_.end()), scratch_.end());
    stats.overlaps = static_cast<int>(scratch_.size());

    enters_.clear();
    exits_.clear();
    std::set_difference(scratch_.begin(), scratch_.end(), pairs.begin(), pairs.end(),
                        std::back_inserter(enters_));
    std::set_difference(pairs.begin(), pairs.end(), scratch_.begin(), scratch_.end(),
                        std::back_inserter(exits_));
    pairs.swap(scratch_);

    Dispatch(exits_, false);
    Dispatch(enters_, true);
}

void PhysicsWorld::Dispatch(const std::vector<std::uint64_t>& list, bool enter) {
    for (std::uint64_t key : list) {
        auto pa = static_cast<std::uint32_t>(key >> 32), pb = static_cast<std::uint32_t>(key & 0xffffffffu);
        Collider2D* a = ByProxy(pa);
        Collider2D* b = ByProxy(pb);
        if (!a || !b) continue;  // one side was switched off: its pairs are gone
        Notify(a, b, enter, pa, pb);
        if (ByProxy(pa) == a && ByProxy(pb) == b) Notify(b, a, enter, pb, pa);
    }
    // Pairs whose colliders were switched off during the callbacks are dropped from the list.
    std::erase_if(pairs, [&](std::uint64_t key) {
        return !ByProxy(static_cast<std::uint32_t>(key >> 32)) ||
               !ByProxy(static_cast<std::uint32_t>(key & 0xffffffffu));
    });
}

// ---- Physics2D --------------------------------------------------------------------------------

void Physics2D::Install() { Engine::AddSystem(&PhysicsWorld::Get()); }
void Physics2D::RegisterTypes() {
    for (const TypeInfo* t : {&CircleCollider2D::StaticType(), &BoxCollider2D::StaticType(),
                              &PolygonCollider2D::StaticType(), &Rigidbody2D::StaticType()})
        TypeRegistry::Register(t);
}
void Physics2D::Step(float dt) { PhysicsWorld::Get().Step(dt); }
const PhysicsStats& Physics2D::LastStats() { return PhysicsWorld::Get().stats; }

std::vector<std::pair<Collider2D*, Collider2D*>> Physics2D::Overlaps() {
    auto& w = PhysicsWorld::Get();
    std::vector<std::pair<Collider2D*, Collider2D*>> out;
    for (std::uint64_t key : w.pairs) {
        Collider2D* a = w.ByProxy(static_cast<std::uint32_t>(key >> 32));
        Collider2D* b = w.ByProxy(static_cast<std::uint32_t>(key & 0xffffffffu));
        if (a && b) out.emplace_back(a, b);
    }
    return out;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 p) {
    auto& w = PhysicsWorld::Get();
    std::vector<Collider2D*> out;
    for (auto* list : {&w.bodyColliders, &w.others})
        for (Collider2D* c : *list)
            if (c->OverlapPoint(p)) out.push_back(c);
    return out;
}

}  // namespace engine
