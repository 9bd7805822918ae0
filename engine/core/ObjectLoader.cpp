// Object descriptions:
//   {"name": "Title", "tag": "Untagged", "layer": 0, "active": true,
//    "position": [x, y, z], "rotation": degrees, "scale": [x, y, z],
//    "components": [{"type": "Text", "enabled": true, "<field>": value, ...}],
//    "children": [ ...object descriptions... ]}
// or an instance of a template: {"template": "Prefabs/Gem", "name": ..., "position": ..., "active": ...}.
#include "ObjectLoader.h"

#include <algorithm>
#include <array>

#include "Store.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

namespace engine::detail {

namespace {

constexpr std::array<std::string_view, 10> kObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children", "template"};
constexpr std::array<std::string_view, 2> kComponentKeys = {"type", "enabled"};

// Applies the members that are present and leaves the others as they are, so an instance keeps its
// template's values for whatever it does not override. fieldPath is set before each load so that
// an error can name the member.
bool LoadPlacement(const Json& j, GameObject* go, LoadContext& ctx) {
    if (j.contains("position")) {
        ctx.fieldPath = {"position"};
        if (!FieldIO<Vec3>::Load(j["position"], go->transform.localPosition, ctx)) return false;
    }
    if (j.contains("rotation")) {
        ctx.fieldPath = {"rotation"};
        if (!FieldIO<float>::Load(j["rotation"], go->transform.localRotation, ctx)) return false;
    }
    if (j.contains("scale")) {
        ctx.fieldPath = {"scale"};
        if (!FieldIO<Vec3>::Load(j["scale"], go->transform.localScale, ctx)) return false;
    }
    if (j.contains("active")) {
        ctx.fieldPath = {"active"};
        bool active = true;
        if (!FieldIO<bool>::Load(j["active"], active, ctx)) return false;
        Access::SetActiveFlag(go, active);
    }
    if (j.contains("tag")) {
        ctx.fieldPath = {"tag"};
        if (!FieldIO<std::string>::Load(j["tag"], go->tag, ctx)) return false;
    }
    if (j.contains("layer")) {
        ctx.fieldPath = {"layer"};
        if (!FieldIO<int>::Load(j["layer"], go->layer, ctx)) return false;
    }
    ctx.fieldPath.clear();
    return true;
}

bool TooDeep(LoadContext& ctx) {
    return ctx.Fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
}

// Builds one object and, by recursion, its children; depth is 1 for a root. Returns false at the
// first error and leaves the partly built tree in place, for BuildObjects to destroy through its
// root.
bool BuildObject(const Json& j, Transform* parent, int sceneId, const std::string& parentPath, int depth,
                 LoadContext& ctx, std::vector<GameObject*>* roots) {
    if (!j.is_object()) return ctx.Fail("expected an object description under '" + parentPath + "'");
    if (depth > kMaxObjectDepth) {
        ctx.objectPath = parentPath.substr(0, parentPath.find('/'));  // the root: the full path is as deep
        ctx.component.clear();
        ctx.fieldPath.clear();
        return TooDeep(ctx);
    }
    // Read leniently before the checks so that their errors can already carry the object's path; a
    // name that is not text is refused further down.
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
    ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
    ctx.component.clear();
    ctx.fieldPath.clear();
    // Unknown members are errors, so a misspelt key does not pass as a missing one.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (auto k : kObjectKeys) known |= it.key() == k;
        if (!known) {
            ctx.fieldPath = {it.key()};
            return ctx.Fail("unknown object member");
        }
    }
    if (j.contains("name") && !j["name"].is_string()) {
        ctx.fieldPath = {"name"};
        return ctx.Fail("expected a text");
    }

    GameObject* go = nullptr;
    if (j.contains("template")) {
        ctx.fieldPath = {"template"};
        if (!j["template"].is_string()) return ctx.Fail("expected a template name");
        std::string tname = j["template"].get<std::string>();
        std::string error;
        // Loading may come back into BuildObjects for the template's own file. That call has its
        // own context, so the paths kept here are not disturbed.
        Prefab prefab = Resources::LoadTemplate(tname, &error);
        if (!prefab) return ctx.Fail("template \"" + tname + "\" could not be loaded: " + error);
        // The template's root takes the place of this object, hence the -1. At depth 255 a
        // template of height 2 reaches level 256 and is accepted; one of height 3 would reach 257
        // and is refused.
        if (depth + TreeHeight(prefab.Get()) - 1 > kMaxObjectDepth) return TooDeep(ctx);
        go = World::CopyDormant(prefab.Get(), parent, sceneId);
        // A given name replaces the template's. Without one the copy keeps its own name, and the
        // error path is completed with it.
        if (!name.empty())
            go->name = name;
        else
            ctx.objectPath = parentPath.empty() ? go->name : parentPath + "/" + go->name;
        ctx.fieldPath.clear();
    } else {
        if (name.empty()) {
            ctx.fieldPath = {"name"};
            return ctx.Fail("every object needs a name");
        }
        go = World::CreateDormant(name, sceneId, parent);
    }
    // Recorded before anything else can fail, so that the caller can destroy a half-loaded root.
    // Children pass no list because they go down with their root.
    if (roots && !parent) roots->push_back(go);
    if (!LoadPlacement(j, go, ctx)) return false;

    // This part and the children below run for template instances too, so components listed beside
    // a template go onto the copy.
    if (j.contains("components")) {
        const Json& comps = j["components"];
        if (!comps.is_array()) {
            ctx.fieldPath = {"components"};
            return ctx.Fail("expected a list");
        }
        for (const Json& cj : comps) {
            ctx.component.clear();
            ctx.fieldPath.clear();
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                return ctx.Fail("a component needs a \"type\"");
            std::string type = cj["type"].get<std::string>();
            ctx.component = type;
            const TypeInfo* info = TypeRegistry::Find(type);
            if (!info) return ctx.Fail("unknown component type");
            Component* c = World::AddDormantComponent(go, *info);
            if (!c) return ctx.Fail("component type cannot be created");
            if (cj.contains("enabled")) {
                ctx.fieldPath = {"enabled"};
                bool enabled = true;
                if (!FieldIO<bool>::Load(cj["enabled"], enabled, ctx)) return false;
                c->SetEnabled(enabled);
            }
            // The remaining keys are fields of the component, looked up in its type description;
            // type and enabled were handled above and are skipped.
            for (auto it = cj.begin(); it != cj.end(); ++it) {
                bool reserved = false;
                for (auto k : kComponentKeys) reserved |= it.key() == k;
                if (reserved) continue;
                ctx.fieldPath = {it.key()};
                const TypeInfo::Field* f = info->FindField(it.key());
                if (!f) return ctx.Fail("unknown field");
                if (!f->load(*c, it.value(), ctx)) return false;
            }
        }
        ctx.component.clear();
        ctx.fieldPath.clear();
    }
    if (j.contains("children")) {
        const Json& children = j["children"];
        if (!children.is_array()) {
            ctx.fieldPath = {"children"};
            return ctx.Fail("expected a list");
        }
        // The recursive calls overwrite ctx.objectPath, and the parent path is passed by
        // reference. Without this copy the second child would see the first child's path as its
        // parent.
        std::string myPath = ctx.objectPath;
        for (const Json& cj : children)
            if (!BuildObject(cj, &go->transform, sceneId, myPath, depth + 1, ctx, nullptr)) return false;
    }
    return true;
}

}  // namespace

// Keeps its own stack of objects with their levels, so a deep tree does not use up the call stack.
// A root without children gives 1; handles that no longer resolve are skipped.
int TreeHeight(const GameObject* root) {
    int height = 0;
    std::vector<std::pair<const GameObject*, int>> open{{root, 1}};
    while (!open.empty()) {
        auto [go, level] = open.back();
        open.pop_back();
        height = std::max(height, level);
        for (Handle h : go->transform.childHandles())
            if (const GameObject* child = World::ObjectOf(h)) open.emplace_back(child, level + 1);
    }
    return height;
}

// Works in two passes: first the objects are built, then the fixups run. An empty result means
// success, and roots is written just in that case.
std::string BuildObjects(const Json& objects, const std::string& file, int sceneId,
                         std::vector<GameObject*>& roots) {
    LoadContext ctx;
    ctx.file = file;
    std::vector<GameObject*> built;
    // Searches the roots built so far in this call. The first part of the path picks the first
    // root of that name and the rest is looked up below it: "Menu/Title" finds root Menu, then
    // Title under it. If Title is not there, later roots named Menu are not tried.
    ctx.findByPath = [&built](const std::string& path) -> GameObject* {
        auto slash = path.find('/');
        std::string first = path.substr(0, slash);
        for (GameObject* r : built)
            if (r->name == first) {
                if (slash == std::string::npos) return r;
                Transform* t = r->transform.Find(path.substr(slash + 1));
                return t ? t->gameObject() : nullptr;
            }
        return nullptr;
    };
    bool ok = true;
    if (!objects.is_array()) {
        ok = ctx.Fail("expected a list of objects");
    } else {
        for (const Json& j : objects)
            if (!BuildObject(j, nullptr, sceneId, "", 1, ctx, &built)) {
                ok = false;
                break;
            }
    }
    if (ok) {
        // Run once every object exists, so a fixup can reach an object that comes later in the
        // file than the one that asked for it.
        for (auto& fix : ctx.fixups)
            if (!fix(ctx)) {
                ok = false;
                break;
            }
    }
    if (!ok) {
        for (GameObject* r : built) World::DestroyImmediate(r);
        // The fallback text matters because an empty string would tell the caller that loading had
        // worked.
        return ctx.error.empty() ? file + ": could not be loaded" : ctx.error;
    }
    roots = built;
    return {};
}

}  // namespace engine::detail
