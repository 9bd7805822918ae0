// Object store, creation, Instantiate, Destroy and look-ups.
#include "engine/core/World.h"

#include <algorithm>

#include "CoreState.h"
#include "Store.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

namespace engine {

namespace detail {

Store& S() { return Core().world; }

// The new scene's id is its index in s.scenes, so the returned value serves both as id and as
// index. The scene is not entered in loadOrder here; that is left to the caller.
int CreateSceneData(const std::string& name, int buildIndex, bool hidden) {
    auto& s = S();
    SceneData d;
    d.id = static_cast<int>(s.scenes.size());
    d.name = name;
    d.buildIndex = buildIndex;
    d.loaded = true;
    d.hidden = hidden;
    s.scenes.push_back(std::move(d));
    return static_cast<int>(s.scenes.size()) - 1;
}

// Safe to repeat: dontDestroyScene stays at -1 until the scenes exist, and Reset puts it back to
// -1 so that the next call builds them again.
void EnsureBuiltinScenes() {
    auto& s = S();
    if (s.dontDestroyScene >= 0) return;
    s.dontDestroyScene = CreateSceneData("DontDestroyOnLoad", -1, false);
    // The template scene is left out of loadOrder, which is what keeps templates out of
    // VisitLoaded and so out of the tag and name look-ups.
    s.templateScene = CreateSceneData("Templates", -1, true);
    s.loadOrder.push_back(s.dontDestroyScene);
}

// A handle resolves only while its generation equals the slot's. Destroying an object gives the
// slot a new generation, so older handles to that index yield null even after the slot is reused.
GameObject* ResolveObject(Handle h) {
    auto& s = S();
    if (h.index >= s.objects.size()) return nullptr;
    auto& slot = s.objects[h.index];
    return slot.generation == h.generation ? slot.object.get() : nullptr;
}

// Same test as for objects, but the slot holds a plain pointer: the component is owned by its
// GameObject's list, not by this table.
Component* ResolveComponent(Handle h) {
    auto& s = S();
    if (h.index >= s.components.size()) return nullptr;
    auto& slot = s.components[h.index];
    return slot.generation == h.generation ? slot.component : nullptr;
}

Handle HandleOf(const GameObject* go) { return go ? go->handle() : Handle{}; }
Handle HandleOf(const Component* c) { return c ? c->handle() : Handle{}; }

namespace {

// Generations come from one counter for the whole process, not per slot: the object store is made
// anew when the engine context resets, and a handle kept from before (by a package that outlives
// the world) must not match the object that takes its old slot.
std::uint32_t NextGeneration(std::uint32_t /*previous*/) {
    static std::uint32_t counter = 0;
    // Zero is skipped on wrap-around, so no slot in use carries generation 0.
    if (++counter == 0) counter = 1;
    return counter;
}

PooledObject MakeObject(std::string name) {
    void* block = PoolAllocate(sizeof(GameObject));
    // Until the PooledObject exists nobody owns the block, so a throwing constructor must hand it
    // back to the pool here.
    try {
        return PooledObject(new (block) GameObject(std::move(name)));
    } catch (...) {
        PoolFree(block, sizeof(GameObject));
        throw;
    }
}

Handle AllocateObject(PooledObject go) {
    auto& s = S();
    std::uint32_t index;
    // The most recently freed index is reused first; the table grows only when no index is free.
    if (!s.freeObjects.empty()) {
        index = s.freeObjects.back();
        s.freeObjects.pop_back();
    } else {
        index = static_cast<std::uint32_t>(s.objects.size());
        s.objects.push_back({});
    }
    // The reference is taken after the possible push_back, which could move the slots and leave an
    // earlier reference dangling.
    auto& slot = s.objects[index];
    slot.generation = NextGeneration(slot.generation);
    slot.object = std::move(go);
    ++s.liveObjects;
    return Handle{index, slot.generation};
}

// The entry is nulled, not erased, so the slot numbers of the other components stay right and a
// RunList loop over the list can go on. ProcessDestroys closes the holes later.
void RemoveFromList(std::vector<Component*>& list, int& slot) {
    if (slot >= 0 && static_cast<std::size_t>(slot) < list.size())
        list[static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
}

}  // namespace
}  // namespace detail

using detail::S;

// Gives the component an entry in the handle table, on the same free-list and generation scheme as
// objects. Ownership stays with the caller.
Handle World::RegisterComponentHandle(Component* c) {
    auto& s = S();
    std::uint32_t index;
    if (!s.freeComponents.empty()) {
        index = s.freeComponents.back();
        s.freeComponents.pop_back();
    } else {
        index = static_cast<std::uint32_t>(s.components.size());
        s.components.push_back({});
    }
    auto& slot = s.components[index];
    slot.generation = detail::NextGeneration(slot.generation);
    slot.component = c;
    return Handle{index, slot.generation};
}

GameObject* World::ObjectOf(Handle h) { return detail::ResolveObject(h); }
std::size_t World::ObjectCount() { return S().liveObjects; }

// Builds an object and links it under its parent or among a scene's roots without running a hook;
// Wake does that later. With a parent, sceneId is ignored and the parent's scene and template flag
// are taken over. Without one, a negative sceneId means the active scene, or the don't-destroy
// scene when none is active.
GameObject* World::CreateDormant(std::string name, int sceneId, Transform* parent) {
    detail::EnsureBuiltinScenes();
    auto& s = S();
    detail::PooledObject owned = detail::MakeObject(std::move(name));
    // The plain pointer is kept because ownership moves into the object store on the next line.
    GameObject* go = owned.get();
    go->handle_ = detail::AllocateObject(std::move(owned));
    go->transform.owner_ = go;
    if (parent) {
        GameObject* p = parent->gameObject();
        go->sceneId_ = p->sceneId_;
        go->isTemplate_ = p->isTemplate_;
        go->transform.parent_ = p->handle_;
        detail::Access::AppendChild(p->transform, go);
    } else {
        if (sceneId < 0) sceneId = s.activeScene >= 0 ? s.activeScene : s.dontDestroyScene;
        go->sceneId_ = sceneId;
        go->isTemplate_ = sceneId == s.templateScene;
        detail::Access::AddRoot(go, sceneId);
    }
    return go;
}

// Creates the component and hands it to the object, but leaves it asleep until RefreshComponent
// looks at it. A type without a create function logs an error and gives null, which callers have
// to check.
Component* World::AddDormantComponent(GameObject* go, const TypeInfo& type) {
    if (!type.create) {
        log::Error("Cannot add component " + type.name + ": it is abstract");
        return nullptr;
    }
    auto c = type.create();
    Component* raw = c.get();
    raw->owner_ = go;
    raw->handle_ = RegisterComponentHandle(raw);
    go->components_.push_back(std::move(c));
    return raw;
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    GameObject* go = CreateDormant(std::move(name), -1, parent);
    Wake(go);
    return go;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    Component* c = World::AddDormantComponent(this, type);
    if (!c) return nullptr;
    // Taken before the refresh, because the hooks run there may free the component, after which c
    // could not be read.
    Handle h = c->handle();
    World::RefreshComponent(c);
    return detail::ResolveComponent(h);  // Awake may have destroyed it (or its object)
}

void World::Wake(GameObject* root) { RefreshTree(root); }

// Only a parentless object is moved between root lists, but the whole subtree, inactive objects
// included, gets the new scene id and a matching template flag. No hooks run here.
void World::MoveToScene(GameObject* root, int sceneId) {
    auto& s = S();
    if (root->transform.parent_.IsNull()) {
        // RemoveRoot finds the old scene through sceneId_, so it has to run before the visit below
        // overwrites that id.
        detail::Access::RemoveRoot(root);
        detail::Access::AddRoot(root, sceneId);
    }
    VisitTree(root, true, [&](GameObject* go) {
        go->sceneId_ = sceneId;
        go->isTemplate_ = sceneId == s.templateScene;
        return true;
    });
}

// Changes the flag only. RefreshComponent treats components of a template as inactive, so clearing
// the flag has no visible effect until the tree is woken or refreshed.
void World::SetTemplate(GameObject* root, bool isTemplate) {
    VisitTree(root, true, [&](GameObject* go) {
        go->isTemplate_ = isTemplate;
        return true;
    });
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // Only roots move; a child keeps living with its root, as a child of a kept object.
    while (go->transform.parent()) go = go->transform.parent()->gameObject();
    detail::EnsureBuiltinScenes();
    // An object already there is left alone, so repeated calls do not take it out of the root list
    // and add it again.
    if (go->sceneId_ != S().dontDestroyScene) MoveToScene(go, S().dontDestroyScene);
}

// ---- Instantiate --------------------------------------------------------------------------------

namespace {

// Copies one object without its children. The old and new handles go into ctx and the component
// pairs into pairs, since field values are copied only later, in CopyDormant.
GameObject* CopyOne(const GameObject* src, Transform* parent, int sceneId, CopyContext& ctx,
                    std::vector<std::pair<const Component*, Component*>>& pairs) {
    GameObject* copy = World::CreateDormant(src->name, sceneId, parent);
    copy->tag = src->tag;
    copy->layer = src->layer;
    copy->transform.localPosition = src->transform.localPosition;
    copy->transform.localRotation = src->transform.localRotation;
    copy->transform.localScale = src->transform.localScale;
    // activeSelf is copied after the copy is built, so Awake runs only once, when it is woken.
    ctx.objects[src->handle()] = copy->handle();
    for (auto& c : src->components()) {
        Component* cc = World::AddDormantComponent(copy, c->Type());
        // A component that could not be created is left out of both ctx and pairs, so no field
        // copy is tried for it.
        if (!cc) continue;
        cc->SetEnabled(c->enabled());
        ctx.components[c->handle()] = cc->handle();
        pairs.emplace_back(c.get(), cc);
    }
    return copy;
}

// Depth-first, parents before children, in child order; without recursion, as trees made at run
// time may nest far deeper than content does.
GameObject* CopyTree(const GameObject* src, Transform* parent, int sceneId, CopyContext& ctx,
                     std::vector<std::pair<const Component*, Component*>>& pairs) {
    GameObject* top = CopyOne(src, parent, sceneId, ctx, pairs);
    std::vector<std::pair<const GameObject*, GameObject*>> open{{src, top}};  // copied, children not yet
    while (!open.empty()) {
        auto [from, to] = open.back();
        open.pop_back();
        // All children of one object are copied here, in order, before any grandchild, so each
        // copied parent receives its children in the order of the source.
        const auto& children = from->transform.childHandles();
        std::size_t mark = open.size();
        for (Handle child : children)
            if (GameObject* ch = World::ObjectOf(child))
                open.emplace_back(ch, CopyOne(ch, &to->transform, sceneId, ctx, pairs));
        // The stack is popped from the back, so the part just added is turned round: children A, B
        // are pushed as A, B, become B, A, and A is expanded first.
        std::reverse(open.begin() + static_cast<std::ptrdiff_t>(mark), open.end());
    }
    return top;
}

}  // namespace

// Works in two passes. The whole tree of objects and components is built first, so that ctx holds
// the handles of every copied object and component by the time the first field is copied, even for
// fields that point further down the tree. Active flags come last.
GameObject* World::CopyDormant(const GameObject* original, Transform* parent, int sceneId) {
    CopyContext ctx;
    std::vector<std::pair<const Component*, Component*>> pairs;
    GameObject* copy = CopyTree(original, parent, sceneId, ctx, pairs);
    for (auto& [src, dst] : pairs)
        for (auto& f : src->Type().fields) f.copy(*src, *dst, ctx);
    detail::Access::CopyActiveFlags(original, copy);
    return copy;
}

// Copies the tree asleep, places it under the parent or in the active scene, sets its transform
// and only then wakes it. A null original gives null.
GameObject* World::Instantiate(const GameObject* original, std::optional<Vec3> position,
                               std::optional<float> rotation, Transform* parent, bool worldPositionStays) {
    if (!original) return nullptr;
    detail::EnsureBuiltinScenes();
    auto& s = S();
    int sceneId = s.activeScene >= 0 ? s.activeScene : s.dontDestroyScene;
    // Built dormant in the template store so that nothing wakes half-copied.
    GameObject* copy = CopyDormant(original, nullptr, s.templateScene);
    if (parent) {
        // The copy was built as a template, so after attaching it, each object in it must take
        // over the parent's scene and template flag; otherwise its components would not wake.
        // Under a template parent the copy stays a template and asleep.
        detail::Access::AttachDormant(copy, parent);
        GameObject* p = parent->gameObject();
        VisitTree(copy, true, [&](GameObject* go) {
            detail::Access::SetScene(go, p->sceneId(), p->IsTemplate());
            return true;
        });
        // Restores the position only; rotation and scale remain as copied, now relative to the new
        // parent.
        if (worldPositionStays) copy->transform.SetPosition(original->transform.position());
    } else {
        MoveToScene(copy, sceneId);
        SetTemplate(copy, false);
    }
    // An explicit position replaces the one kept by worldPositionStays. Both settings come before
    // Wake so that Awake and OnEnable already see the final transform.
    if (position) copy->transform.SetPosition(*position);
    if (rotation) copy->transform.SetRotation(*rotation);
    Wake(copy);
    return copy;
}

namespace detail {

// Walks both trees side by side and pairs children by index, so it relies on the copy having the
// child order of the source. Where the lists differ in length, the extra children are ignored.
// Flags are written directly, without running hooks.
void Access::CopyActiveFlags(const GameObject* src, GameObject* dst) {
    std::vector<std::pair<const GameObject*, GameObject*>> open{{src, dst}};
    while (!open.empty()) {
        auto [from, to] = open.back();
        open.pop_back();
        to->activeSelf_ = from->activeSelf_;
        // Tells RefreshTree that active states it remembered are out of date.
        ++S().hierarchyVersion;
        const auto& a = from->transform.childHandles();
        const auto& b = to->transform.childHandles();
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            GameObject* ca = World::ObjectOf(a[i]);
            GameObject* cb = World::ObjectOf(b[i]);
            if (ca && cb) open.emplace_back(ca, cb);
        }
    }
}

// Runs the closing hooks while the component still resolves, then takes it out of the routines,
// update lists, handle table and owner, and frees it last. OnDisable runs only if it was live,
// OnDestroy only if it had been awoken.
void Access::DestroyComponentNow(Component* c) {
    auto& s = S();
    if (c->destroyed_) return;
    // Set before the hooks, so a hook that destroys the same component again returns at once, and
    // RefreshComponent no longer touches it.
    c->destroyed_ = true;
    if (c->live_) {
        c->live_ = false;
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    StopRoutinesOf(c->handle_);
    RemoveFromList(s.updateList, c->updateSlot_);
    RemoveFromList(s.fixedList, c->fixedSlot_);
    RemoveFromList(s.lateList, c->lateSlot_);
    // The three lists now may hold null entries; this asks ProcessDestroys to pack them.
    s.listsDirty = true;
    auto& slot = s.components[c->handle_.index];
    slot.component = nullptr;
    s.freeComponents.push_back(c->handle_.index);
    // Bumping the generation now makes every Ref to it read empty at once.
    slot.generation = NextGeneration(slot.generation);
    GameObject* go = c->owner_;
    auto& list = go->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            std::unique_ptr<Component> keep = std::move(*it);
            list.erase(it);
            break;  // keep is freed here, after the component left every table
        }
}

// Destroys an object with its whole subtree in stages: mark and collect, disable, destroy
// components, detach the root, free the objects. The subtree is kept as handles, so anything a
// callback has already destroyed is simply passed over.
void Access::DestroyObjectNow(GameObject* go) {
    auto& s = S();
    // Collect the subtree first: callbacks below may create or destroy other objects.
    std::vector<Handle> tree;
    World::VisitTree(go, true, [&](GameObject* o) {
        tree.push_back(o->handle_);
        // RefreshComponent counts a marked object as inactive, so callbacks cannot bring its
        // components back to life during the teardown.
        o->destroyQueued_ = true;
        return true;
    });
    // Live components of the whole subtree get OnDisable before this function starts on OnDestroy,
    // so those hooks still find the other objects in place. The index loop rereads the size
    // because a hook may change the list.
    for (Handle h : tree)
        if (GameObject* o = ResolveObject(h))
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                Component* c = o->components_[i].get();
                if (c->live_) {
                    c->live_ = false;
                    c->OnDisable();
                }
            }
    // Components go from the last added to the first. Each call erases its component from the
    // list, which moves the loop on.
    for (Handle h : tree)
        if (GameObject* o = ResolveObject(h))
            while (!o->components_.empty()) DestroyComponentNow(o->components_.back().get());
    // A callback may have destroyed the root itself, in which case that nested call has done the
    // rest.
    go = ResolveObject(tree.front());
    if (!go) return;
    // Detach the root from its parent or scene.
    if (GameObject* p = ResolveObject(go->transform.parent_)) {
        RemoveChild(p->transform, go);
    } else {
        RemoveRoot(go);
    }
    ++s.hierarchyVersion;
    // The collected order has parents before children, so walking it backwards frees children
    // first.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        auto& slot = s.objects[it->index];
        if (slot.generation != it->generation) continue;
        // The object is held here until the end of the iteration, so it is freed only after its
        // old handle has stopped resolving and the counts are settled.
        PooledObject dead = std::move(slot.object);
        slot.generation = NextGeneration(slot.generation);
        s.freeObjects.push_back(it->index);
        --s.liveObjects;
    }
}

// Uses the slot number stored in the object instead of searching the scene. An object that is not
// found at that slot leaves the scene's list untouched.
void Access::RemoveRoot(GameObject* go) {
    auto& s = S();
    const int slot = go->rootSlot_;
    go->rootSlot_ = -1;
    if (go->sceneId_ < 0 || static_cast<std::size_t>(go->sceneId_) >= s.scenes.size()) return;
    SceneData& scene = s.Scene(go->sceneId_);
    auto& roots = scene.roots;
    if (slot < 0 || static_cast<std::size_t>(slot) >= roots.size() ||
        roots[static_cast<std::size_t>(slot)] != go->handle_)
        return;  // not a root of this scene
    // A null handle is left in place so the slot numbers of the other roots stay valid.
    roots[static_cast<std::size_t>(slot)] = Handle{};
    ++scene.gaps;
    // Packing waits until there are more than 32 gaps and they make up over half of the list. With
    // 80 entries, 40 gaps are not enough (80 > 80 fails), but the 41st triggers it (82 > 80).
    if (scene.gaps > 32 && scene.gaps * 2 > roots.size()) CompactRoots(scene);
}

// Moves the handles that still resolve to the front in their old order and renumbers their
// objects. Writing in place works because w never gets ahead of the entry being read.
void Access::CompactRoots(SceneData& scene) {
    std::size_t w = 0;
    for (Handle h : scene.roots)
        if (GameObject* go = ResolveObject(h)) {
            go->rootSlot_ = static_cast<int>(w);
            scene.roots[w++] = h;
        }
    scene.roots.resize(w);
    scene.gaps = 0;
}

// Stops the routines of this object's own components; children are dealt with when their own turn
// comes in the tree.
void Access::StopObjectRoutines(GameObject* go) {
    for (auto& c : go->components_) StopRoutinesOf(c->handle_);
}

void Access::RefreshComponent(Component* c) {
    if (c->destroyed_) return;
    RefreshComponent(c, c->owner_->activeInHierarchy());
}

// Brings a component in line with its object's state. The first time it is active it is awoken,
// once; after that, OnEnable or OnDisable runs only when the live state really changes, so
// repeated calls do no harm. The caller supplies objectActive, which spares a walk up the
// hierarchy for each component.
void Access::RefreshComponent(Component* c, bool objectActive) {
    auto& s = S();
    if (c->destroyed_) return;
    GameObject* go = c->owner_;
    bool active = !go->isTemplate_ && !go->destroyQueued_ && objectActive && s.SceneLoaded(go->sceneId_);
    // enabled_ plays no part here: a disabled component on an active object still gets Awake, but
    // not OnEnable.
    if (active && !c->awoken_) {
        // Set before Awake, so a refresh started from inside the hook does not awaken it a second
        // time.
        c->awoken_ = true;
        const TypeInfo& t = c->Type();
        // A component enters only the lists its type has hooks for and remembers its place in
        // each. It stays there while disabled, as RunList skips components that are not live.
        if (t.hasUpdate) {
            c->updateSlot_ = static_cast<int>(s.updateList.size());
            s.updateList.push_back(c);
        }
        if (t.hasFixedUpdate) {
            c->fixedSlot_ = static_cast<int>(s.fixedList.size());
            s.fixedList.push_back(c);
        }
        if (t.hasLateUpdate) {
            c->lateSlot_ = static_cast<int>(s.lateList.size());
            s.lateList.push_back(c);
        }
        // Awake may free the component, so the handle is tested first and c is read only if it
        // still resolves.
        Handle h = c->handle_;
        c->Awake();
        if (!ResolveComponent(h) || c->destroyed_) return;
    }
    // enabled_ and destroyQueued_ are read after Awake, since the hook may have changed either of
    // them.
    bool should = active && c->enabled_ && c->awoken_ && !go->destroyQueued_;
    if (should && !c->live_) {
        c->live_ = true;
        // The flags keep a component that is switched off and on again from being queued twice for
        // Start. The queue holds a handle, so a component destroyed in the meantime drops out.
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            s.startQueue.push_back(c->handle_);
        }
        c->OnEnable();
    } else if (!should && c->live_) {
        c->live_ = false;
        c->OnDisable();
    }
}

}  // namespace detail

void World::RefreshComponent(Component* c) { detail::Access::RefreshComponent(c); }

namespace {
// Refreshes each component of `o`, by handle, as a hook may add or remove components of the
// object; `activeOf()` tells whether the object is active in the hierarchy at that moment.
template <class ActiveOf>
void RefreshComponentsOf(GameObject* o, ActiveOf activeOf) {
    if (!activeOf()) detail::Access::StopObjectRoutines(o);
    const auto& list = o->components();
    const std::size_t n = list.size();
    // Up to 8 handles fit on the stack, which saves a heap allocation for objects with few
    // components; a ninth moves them all to the vector.
    constexpr std::size_t kInline = 8;
    Handle inlineHandles[kInline];
    std::vector<Handle> many;
    Handle* handles = inlineHandles;
    if (n > kInline) {
        many.resize(n);
        handles = many.data();
    }
    // The handles are collected before the first hook can run. Components added by a hook are not
    // in this pass; AddComponent refreshes them itself.
    for (std::size_t k = 0; k < n; ++k) handles[k] = list[k]->handle();
    // activeOf() is asked anew for each component, so one that switches the object off affects
    // those after it. It runs only when the component still resolves, which means that its object
    // still exists.
    for (std::size_t k = 0; k < n; ++k)
        if (Component* c = detail::ResolveComponent(handles[k]))
            detail::Access::RefreshComponent(c, activeOf());
}
}  // namespace

void World::RefreshTree(GameObject* root) {
    if (root->transform.childHandles().empty()) {  // most objects: nothing to gather
        RefreshComponentsOf(root, [root] { return root->activeInHierarchy(); });
        return;
    }
    // The subtree in visiting order (the root first, depth-first, in child order), each with the
    // place of its parent in it. Whether each object is active in the hierarchy is learned from
    // its parent rather than by a walk up to the top for every object (deep trees), and holds as
    // long as no hook has changed an active flag or a parent since.
    struct Entry {
        Handle object;
        int parent;
        bool active = false;
        // The highest value stands for "not known yet", so the first question about an object
        // works its state out.
        std::uint64_t knownAt = ~std::uint64_t{0};
    };
    std::vector<Entry> tree;
    std::vector<Entry> open{{root->handle(), -1}};
    while (!open.empty()) {
        Entry e = open.back();
        open.pop_back();
        GameObject* o = detail::ResolveObject(e.object);
        if (!o) continue;
        const int at = static_cast<int>(tree.size());
        tree.push_back(e);
        const auto& children = o->transform.childHandles();
        // Children are pushed last to first so that the first is popped first. Each carries at,
        // the index of its parent in tree.
        for (auto it = children.rbegin(); it != children.rend(); ++it) open.push_back({*it, at});
    }
    for (std::size_t i = 0; i < tree.size(); ++i) {
        // Objects destroyed by hooks of earlier ones no longer resolve and are skipped.
        GameObject* o = detail::ResolveObject(tree[i].object);
        if (!o) continue;
        RefreshComponentsOf(o, [&, i, o] {
            Entry& e = tree[i];
            const std::uint64_t version = detail::S().hierarchyVersion;
            if (e.knownAt == version) return e.active;
            const Entry* p = e.parent >= 0 ? &tree[static_cast<std::size_t>(e.parent)] : nullptr;
            // An object switched off itself needs no look at its parent. Otherwise the parent's
            // answer is used if it is current and the object still hangs below it; failing that,
            // the hierarchy is walked. In a chain of three active objects, the root walks up, the
            // child takes the root's answer and the grandchild the child's.
            if (!o->activeSelf())
                e.active = false;
            else if (p && p->knownAt == version && o->transform.parent_ == p->object)
                e.active = p->active;
            else
                e.active = o->activeInHierarchy();
            e.knownAt = version;
            return e.active;
        });
    }
}

// Only queues the request; the work is done by ProcessDestroys. A negative delay counts as zero:
// at time 10, a delay of 2 is due at 12 and a delay of -1 at 10. The handle lets the request lapse
// if the object goes earlier.
void World::Destroy(GameObject* go, float delay) {
    if (!go) return;
    S().pendingDestroys.push_back({go->handle(), {}, Time::TimeSinceStart() + std::max(0.0f, delay)});
}

void World::Destroy(Component* c, float delay) {
    if (!c) return;
    // The object handle is left empty, which is how ProcessDestroys tells a component request from
    // an object request.
    S().pendingDestroys.push_back({{}, c->handle(), Time::TimeSinceStart() + std::max(0.0f, delay)});
}

// Tears the object down within the call, callbacks included, instead of waiting for
// ProcessDestroys.
void World::DestroyImmediate(GameObject* go) {
    if (go && detail::ResolveObject(go->handle())) detail::Access::DestroyObjectNow(go);
}

void World::ProcessDestroys() {
    auto& s = S();
    double now = Time::TimeSinceStart();
    // Destroy callbacks may queue more destructions; those due now run in this pass too.
    for (std::size_t i = 0; i < s.pendingDestroys.size();) {
        // Copied out because callbacks may add to the queue and so move its storage.
        detail::PendingDestroy d = s.pendingDestroys[i];
        if (d.at > now + 1e-9) {
            ++i;
            continue;
        }
        // The entry is removed before its callbacks run, so it cannot be carried out twice. The
        // index stays put, as the next entry has moved into this place.
        s.pendingDestroys.erase(s.pendingDestroys.begin() + static_cast<std::ptrdiff_t>(i));
        if (!d.object.IsNull()) {
            if (GameObject* go = detail::ResolveObject(d.object)) detail::Access::DestroyObjectNow(go);
        } else if (Component* c = detail::ResolveComponent(d.component)) {
            detail::Access::DestroyComponentNow(c);
        }
    }
    if (s.listsDirty) {
        s.listsDirty = false;
        // Closes the gaps without changing the order and gives each component its new slot, which
        // RemoveFromList depends on. The list A, null, B becomes A, B, and the slot of B goes from
        // 2 to 1.
        auto pack = [](std::vector<Component*>& list, auto setSlot) {
            std::size_t w = 0;
            for (std::size_t r = 0; r < list.size(); ++r)
                if (list[r]) {
                    list[w] = list[r];
                    setSlot(list[w], static_cast<int>(w));
                    ++w;
                }
            list.resize(w);
        };
        pack(s.updateList, [](Component* c, int i) { detail::Access::SetUpdateSlot(c, i); });
        pack(s.fixedList, [](Component* c, int i) { detail::Access::SetFixedSlot(c, i); });
        pack(s.lateList, [](Component* c, int i) { detail::Access::SetLateSlot(c, i); });
    }
}

// ---- look-ups -----------------------------------------------------------------------------------

bool World::VisitTree(GameObject* root, bool includeInactive, const std::function<bool(GameObject*)>& visit) {
    // Depth-first, the root first, without recursion. An object's children are taken when it is
    // visited (the visitor may change them) and each is looked up when its turn comes.
    std::vector<Handle> open;
    for (GameObject* go = root; go;) {
        // With includeInactive false, a switched-off object is skipped together with everything
        // below it.
        if (includeInactive || go->activeSelf()) {
            // A false result ends the whole walk, not just this branch. The object is read again
            // after the call, so the visitor must leave it alive.
            if (!visit(go)) return false;
            const auto& children = go->transform.childHandles();
            open.insert(open.end(), children.rbegin(), children.rend());
        }
        go = nullptr;
        // Handles whose objects were destroyed since they were pushed are dropped here.
        while (!go && !open.empty()) {
            go = detail::ResolveObject(open.back());
            open.pop_back();
        }
    }
    return true;
}

void World::VisitLoaded(bool includeInactive, const std::function<bool(GameObject*)>& visit) {
    auto& s = S();
    // The scene order and each root list are copied, so a visitor may load scenes or add roots
    // without upsetting the loops. Gaps in a root list do not resolve and are skipped.
    std::vector<int> order = s.loadOrder;
    for (int id : order) {
        if (!s.SceneLoaded(id)) continue;
        std::vector<Handle> roots = s.Scene(id).roots;
        for (Handle h : roots) {
            GameObject* go = detail::ResolveObject(h);
            if (go && !go->IsBeingDestroyed() && !VisitTree(go, includeInactive, visit)) return;
        }
    }
}

// Returns the first active match in scene load order, depth-first within each root, or null.
// Returning false from the visitor stops the search.
GameObject* World::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    VisitLoaded(false, [&](GameObject* go) {
        if (go->tag == tag) {
            found = go;
            return false;
        }
        return true;
    });
    return found;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    VisitLoaded(false, [&](GameObject* go) {
        if (go->tag == tag) out.push_back(go);
        return true;
    });
    return out;
}

// Compares the whole name exactly; with several objects of that name, the first in visiting order
// wins.
GameObject* World::Find(std::string_view name) {
    GameObject* found = nullptr;
    VisitLoaded(false, [&](GameObject* go) {
        if (go->name == name) {
            found = go;
            return false;
        }
        return true;
    });
    return found;
}

// ---- per-frame passes ---------------------------------------------------------------------------

void World::RunPendingStarts() {
    auto& s = S();
    // The size is reread each round, so components queued by a Start hook are handled in this same
    // pass. The handle is copied out because the queue may grow.
    for (std::size_t i = 0; i < s.startQueue.size(); ++i) {
        Handle h = s.startQueue[i];
        Component* c = detail::ResolveComponent(h);
        if (!c) continue;
        detail::Access::StartIfLive(c);
    }
    s.startQueue.clear();
}

namespace {
// Thousands of components spread over the heap, each hook usually reading its own fields and
// its object's transform: both are asked for ahead, as nothing else predicts those addresses.
template <class Fn>
void RunList(std::vector<Component*>& list, Fn call) {
    // The component is fetched 16 places ahead and its object's transform 8 ahead, since finding
    // the transform means reading the component first. At i = 0 entry 16 is requested; at i = 8
    // its transform follows.
    constexpr std::size_t kAhead = 8;
    // The count is fixed at the start, so components added to the list by a hook wait for the next
    // run.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 2 * kAhead < n && list[i + 2 * kAhead]) __builtin_prefetch(list[i + 2 * kAhead]);
        if (i + kAhead < n && list[i + kAhead])
            __builtin_prefetch(&list[i + kAhead]->gameObject()->transform);
        Component* c = list[i];
        // Skips holes left by destroyed components, and those that are disabled or have not
        // started.
        if (c && detail::Access::Live(c) && detail::Access::Started(c)) call(c);
    }
}
}  // namespace

// Components run in the order in which they were first awoken, as they join the list then and
// packing keeps the order.
void World::RunFixedUpdate() {
    RunList(S().fixedList, [](Component* c) { c->FixedUpdate(); });
}
void World::RunUpdate() {
    RunList(S().updateList, [](Component* c) { c->Update(); });
}
void World::RunLateUpdate() {
    RunList(S().lateList, [](Component* c) { c->LateUpdate(); });
}

void World::BroadcastApplicationPause(bool paused) {
    VisitLoaded(false, [&](GameObject* go) {
        for (auto& c : go->components())
            if (c->isActiveAndEnabled()) c->OnApplicationPause(paused);
        return true;
    });
}

// Empties the world and leaves only the two built-in scenes. The order matters: objects are
// destroyed first, with their callbacks, while the scene data that RemoveRoot reads still exists.
// The object and component tables are not cleared; their slots wait on the free lists.
void World::Reset() {
    auto& s = S();
    detail::ResetRoutines();
    // Destroying a root takes its subtree along, so children need no call of their own. The size
    // is reread because callbacks may create objects.
    for (std::size_t i = 0; i < s.objects.size(); ++i) {
        GameObject* go = s.objects[i].object.get();
        if (go && go->transform.parent_.IsNull()) detail::Access::DestroyObjectNow(go);
    }
    detail::ResetScenes();
    Resources::ClearCache();
    s.scenes.clear();
    s.loadOrder.clear();
    s.activeScene = s.dontDestroyScene = s.templateScene = -1;
    s.updateList.clear();
    s.fixedList.clear();
    s.lateList.clear();
    s.startQueue.clear();
    s.pendingDestroys.clear();
    s.listsDirty = false;
    detail::EnsureBuiltinScenes();
}

}  // namespace engine
