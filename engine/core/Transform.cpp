// Transform hierarchy and the local <-> world placement (2D rotation about z, non-uniform scale).
#include <algorithm>
#include <cmath>

#include "Store.h"
#include "engine/core/World.h"

namespace engine {

namespace {
Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * math::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

Transform* Transform::parent() const {
    GameObject* p = detail::ResolveObject(parent_);
    return p ? &p->transform : nullptr;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    GameObject* c = detail::ResolveObject(children_[static_cast<std::size_t>(index)]);
    return c ? &c->transform : nullptr;
}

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

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p{local.x * localScale.x, local.y * localScale.y, local.z * localScale.z};
    p = Rotate(p, localRotation) + localPosition;
    if (Transform* par = parent()) return par->TransformPoint(p);
    return p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = world;
    if (Transform* par = parent()) p = par->InverseTransformPoint(world);
    p = Rotate(p - localPosition, -localRotation);
    auto safe = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
    return {safe(p.x, localScale.x), safe(p.y, localScale.y), safe(p.z, localScale.z)};
}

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

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    for (Transform* p = parent(); p; p = p->parent())
        s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
    return s;
}

Vec3 Transform::up() const { return Rotate({0, 1, 0}, rotation()); }
Vec3 Transform::right() const { return Rotate({1, 0, 0}, rotation()); }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    auto& s = detail::S();
    GameObject* self = owner_;
    if (newParent == parent()) return;
    for (Transform* p = newParent; p; p = p->parent())
        if (p == this) return;  // would make a cycle
    Vec3 worldPos = position();
    float worldRot = rotation();
    if (GameObject* old = detail::ResolveObject(parent_)) {
        auto& ch = old->transform.children_;
        ch.erase(std::remove(ch.begin(), ch.end(), self->handle()), ch.end());
    } else {
        auto& roots = s.Scene(self->sceneId()).roots;
        roots.erase(std::remove(roots.begin(), roots.end(), self->handle()), roots.end());
    }
    if (newParent) {
        GameObject* p = newParent->gameObject();
        parent_ = p->handle();
        newParent->children_.push_back(self->handle());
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
        s.Scene(self->sceneId()).roots.push_back(self->handle());
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
    World::RefreshTree(self);
}

int Transform::GetSiblingIndex() const {
    const std::vector<Handle>* list;
    if (Transform* p = parent())
        list = &p->children_;
    else
        list = &detail::S().Scene(owner_->sceneId()).roots;
    auto it = std::find(list->begin(), list->end(), owner_->handle());
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    std::vector<Handle>* list;
    if (Transform* p = parent())
        list = &p->children_;
    else
        list = &detail::S().Scene(owner_->sceneId()).roots;
    list->erase(std::remove(list->begin(), list->end(), owner_->handle()), list->end());
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, owner_->handle());
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// ---- GameObject ---------------------------------------------------------------------------------

GameObject::GameObject(std::string n) : name(std::move(n)) { transform.owner_ = this; }
GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    World::RefreshTree(this);
}

// ---- Component ----------------------------------------------------------------------------------

Transform& Component::transform() const { return owner_->transform; }
const std::string& Component::name() const { return owner_->name; }

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (owner_) World::RefreshComponent(this);
}

}  // namespace engine
