// Transform hierarchy and the local <-> world placement (2D rotation about z, non-uniform scale).
#include <algorithm>
#include <cmath>
#include <vector>

#include "BlockPool.h"
#include "Store.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Positive angles turn counter-clockwise about z: (1, 0, 0) by 90 degrees gives (0, 1, 0), up to
// rounding. z passes through unchanged.
Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * math::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

// The parent is held as a handle, so one that no longer resolves reads as having no parent.
Transform* Transform::ResolveParent() const {
    GameObject* p = detail::ResolveObject(parent_);
    return p ? &p->transform : nullptr;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    GameObject* c = detail::ResolveObject(children_[static_cast<std::size_t>(index)]);
    return c ? &c->transform : nullptr;
}

// Follows names separated by slashes, one level of direct children per part. The first child with
// a matching name is taken without backtracking: of two children "a", only the first is searched
// for "a/b". An empty path gives this transform, a missing part gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Handle h : cur->children_)
            if (GameObject* c = detail::ResolveObject(h); c && c->name == part) {
                next = &c->transform;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

// The placement walks go up the parents in loops, not by recursion: a hierarchy made at run time
// may be far deeper than any scene file.
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = local;
    for (const Transform* t = this; t; t = t->parent()) {
        // Scale, then rotate, then move: with scale 2, rotation 90 and position (5, 0, 0), the
        // point (1, 0, 0) becomes (2, 0, 0), (0, 2, 0) and then (5, 2, 0).
        p = {p.x * t->localScale.x, p.y * t->localScale.y, p.z * t->localScale.z};
        p = Rotate(p, t->localRotation) + t->localPosition;
    }
    return p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // The outermost parent's inverse applies first: gather the chain, then undo it top-down.
    constexpr std::size_t kInline = 32;
    const Transform* inlineChain[kInline];
    std::vector<const Transform*> deepChain;
    std::size_t n = 0;
    for (const Transform* t = this; t; t = t->parent()) {
        if (n < kInline) {
            inlineChain[n] = t;
        } else {
            // Up to 32 levels need no heap allocation. At the 33rd the first 32 are copied over,
            // so that deepChain holds the whole chain under the same indexes.
            if (deepChain.empty()) deepChain.assign(inlineChain, inlineChain + kInline);
            deepChain.push_back(t);
        }
        ++n;
    }
    auto at = [&](std::size_t i) { return n <= kInline ? inlineChain[i] : deepChain[i]; };
    // A zero scale has no inverse; that coordinate becomes 0 instead of infinity or NaN.
    auto safe = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
    Vec3 p = world;
    // The test comes before the decrement takes effect, so the unsigned index is never used below
    // 0: n = 3 visits 2, 1, 0, the outermost parent first.
    for (std::size_t i = n; i-- > 0;) {
        const Transform* t = at(i);
        // Undoes TransformPoint's steps in reverse order: (5, 2, 0) goes to (0, 2, 0), (2, 0, 0)
        // and, divided by scale 2, (1, 0, 0).
        p = Rotate(p - t->localPosition, -t->localRotation);
        p = {safe(p.x, t->localScale.x), safe(p.y, t->localScale.y), safe(p.z, t->localScale.z)};
    }
    return p;
}

// localPosition is in the parent's space, so this object's own scale and rotation play no part.
Vec3 Transform::position() const {
    if (Transform* par = parent()) return par->TransformPoint(localPosition);
    return localPosition;
}

void Transform::SetPosition(Vec3 world) {
    if (Transform* par = parent())
        localPosition = par->InverseTransformPoint(world);
    else
        localPosition = world;
}

// Plain sum up the chain, not wrapped to a full turn: 350 under a parent at 20 gives 370.
float Transform::rotation() const {
    float r = localRotation;
    for (Transform* p = parent(); p; p = p->parent()) r += p->localRotation;
    return r;
}

void Transform::SetRotation(float worldDegrees) {
    float parentRot = 0;
    for (Transform* p = parent(); p; p = p->parent()) parentRot += p->localRotation;
    localRotation = worldDegrees - parentRot;
}

// Multiplies axis by axis and ignores rotations between the levels.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    for (Transform* p = parent(); p; p = p->parent())
        s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
    return s;
}

Vec3 Transform::up() const { return Rotate({0, 1, 0}, rotation()); }
Vec3 Transform::right() const { return Rotate({1, 0, 0}, rotation()); }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* self = owner_;
    if (newParent == parent()) return;
    for (Transform* p = newParent; p; p = p->parent())
        if (p == this) return;  // would make a cycle
    // Read before the parent changes, since both are worked out through the current parent chain.
    Vec3 worldPos = position();
    float worldRot = rotation();
    if (GameObject* old = detail::ResolveObject(parent_)) {
        detail::Access::RemoveChild(old->transform, self);
    } else {
        detail::Access::RemoveRoot(self);
    }
    if (newParent) {
        GameObject* p = newParent->gameObject();
        parent_ = p->handle();
        detail::Access::AppendChild(*newParent, self);
        // Each object carries its own scene id and template flag, so the whole subtree has to be
        // updated, not just its top.
        if (p->sceneId() != self->sceneId() || p->IsTemplate() != self->IsTemplate()) {
            int sceneId = p->sceneId();
            bool tmpl = p->IsTemplate();
            World::VisitTree(self, true, [&](GameObject* go) {
                detail::Access::SetScene(go, sceneId, tmpl);
                return true;
            });
        }
    } else {
        parent_ = {};
        // AddRoot does not advance the version as AppendChild does, so it is done here. The object
        // stays in its scene and becomes the last root.
        ++detail::S().hierarchyVersion;
        detail::Access::AddRoot(self, self->sceneId());
    }
    // Only position and rotation are preserved; localScale stays the same, so the world scale can
    // change with the new parent.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
    // The new parents may be active where the old ones were not, or the reverse.
    World::RefreshTree(self);
}

// Tries the remembered place first and searches the list only if another child is there now. A
// child not found in the list reports 0.
int Transform::GetSiblingIndex() const {
    if (Transform* p = parent()) {
        const auto& list = p->children_;
        const auto hint = static_cast<std::size_t>(siblingHint_);
        if (hint < list.size() && list[hint] == owner_->handle()) return static_cast<int>(hint);
        auto it = std::find(list.begin(), list.end(), owner_->handle());
        return it == list.end() ? 0 : static_cast<int>(it - list.begin());
    }
    detail::Access::CompactRoots(detail::S().Scene(owner_->sceneId()));  // a root's slot is then its index
    return std::max(0, detail::Access::RootSlot(owner_));
}

void Transform::SetSiblingIndex(int index) {
    if (Transform* p = parent()) {
        auto& list = p->children_;
        list.erase(std::remove(list.begin(), list.end(), owner_->handle()), list.end());
        // Clamped after the removal, so the index counts among the other children: with 3
        // children, index 5 becomes 2, the last place.
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, owner_->handle());
        // Siblings that shifted keep outdated hints, which is allowed because readers check a hint
        // against the list before using it.
        siblingHint_ = index;
        return;
    }
    auto& scene = detail::S().Scene(owner_->sceneId());
    detail::Access::RemoveRoot(owner_);
    // The removal can leave gaps; without them the index is a true position among the remaining
    // roots.
    detail::Access::CompactRoots(scene);
    index = std::clamp(index, 0, static_cast<int>(scene.roots.size()));
    scene.roots.insert(scene.roots.begin() + index, owner_->handle());
    detail::Access::CompactRoots(scene);  // renumbers the slots behind the insertion
}

// The huge index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// ---- GameObject ---------------------------------------------------------------------------------

GameObject::GameObject(std::string n) : name(std::move(n)) { transform.owner_ = this; }
GameObject::~GameObject() = default;

// One inactive ancestor is enough to make the whole subtree inactive, whatever its own flags say.
bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    // Children keep their own flags, so reactivating this object brings back only those that were
    // active themselves.
    activeSelf_ = value;
    ++detail::S().hierarchyVersion;
    World::RefreshTree(this);
}

// ---- Component ----------------------------------------------------------------------------------

void* Component::operator new(std::size_t size) { return detail::PoolAllocate(size); }
// The size given here must match the one allocated, as the pool takes it along with the pointer.
void Component::operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }

const std::string& Component::name() const { return owner_->name; }

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Without an owner only the flag is stored.
    if (owner_) World::RefreshComponent(this);
}

}  // namespace engine
