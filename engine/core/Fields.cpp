// Loading of the basic field kinds and of references.
#include "engine/core/Fields.h"

#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Resources.h"

namespace engine {

// Joins the path with dots, except before an index: "items", "[2]", "color" gives
// "items[2].color".
std::string LoadContext::FieldName() const {
    std::string out;
    for (auto& p : fieldPath) {
        if (!out.empty() && p.front() != '[') out += '.';
        out += p;
    }
    return out;
}

// Leaves out whatever is empty, so with no component set the result reads like "object 'A/B',
// field 'speed'".
std::string LoadContext::Location() const {
    std::string out;
    if (!objectPath.empty()) out += "object '" + objectPath + "'";
    if (!component.empty()) out += (out.empty() ? "" : ", ") + std::string("component '") + component + "'";
    if (!fieldPath.empty()) out += (out.empty() ? "" : ", ") + std::string("field '") + FieldName() + "'";
    return out;
}

// Keeps the first error and ignores later ones, so the root cause is what gets reported. The
// result is always false, which lets loaders fail with a single return statement.
bool LoadContext::FailAt(const std::string& location, const std::string& what) {
    if (!error.empty()) return false;
    error = file + (location.empty() ? "" : ": " + location) + ": " + what;
    return false;
}

bool LoadContext::Fail(const std::string& what) { return FailAt(Location(), what); }

namespace {
// Fills only as many entries as the list has, so callers preset the defaults for optional ones. It
// can fail after writing some, which is why callers pass a local array and assign the field only
// on success.
bool Floats(const Json& j, float* out, std::size_t min, std::size_t max, LoadContext& ctx) {
    if (!j.is_array() || j.size() < min || j.size() > max)
        return ctx.Fail("expected a list of " + std::to_string(min) +
                        (min == max ? "" : "-" + std::to_string(max)) + " numbers");
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return ctx.Fail("expected numbers");
        out[i] = j[i].get<float>();
    }
    return true;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool FieldIO<Vec2>::Load(const Json& j, Vec2& v, LoadContext& ctx) {
    float f[2] = {0, 0};
    if (!Floats(j, f, 2, 2, ctx)) return false;
    v = {f[0], f[1]};
    return true;
}

bool FieldIO<Vec3>::Load(const Json& j, Vec3& v, LoadContext& ctx) {
    float f[3] = {0, 0, 0};
    // Two numbers are enough; z then stays 0.
    if (!Floats(j, f, 2, 3, ctx)) return false;
    v = {f[0], f[1], f[2]};
    return true;
}

bool FieldIO<RectF>::Load(const Json& j, RectF& v, LoadContext& ctx) {
    float f[4] = {0, 0, 0, 0};
    if (!Floats(j, f, 4, 4, ctx)) return false;
    v = {f[0], f[1], f[2], f[3]};
    return true;
}

// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
bool FieldIO<Color>::Load(const Json& j, Color& v, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return ctx.Fail("expected a colour \"#rrggbb\"");
        float c[4] = {1, 1, 1, 1};
        // Seven characters give three pairs and nine give four; without the fourth, alpha stays 1.
        // In "#ff8000" the second pair is 8 * 16 + 0 = 128, so green is 128 / 255, about 0.5.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            int hi = Hex(s[1 + i * 2]), lo = Hex(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return ctx.Fail("expected a colour \"#rrggbb\"");
            c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        v = {c[0], c[1], c[2], c[3]};
        return true;
    }
    float f[4] = {1, 1, 1, 1};
    if (!Floats(j, f, 3, 4, ctx)) return false;
    v = {f[0], f[1], f[2], f[3]};
    return true;
}

// Success with an empty path means null, which is why an empty "ref" string is refused. An object
// with extra keys is refused as well.
bool LoadObjectRefPath(const Json& j, std::string& path, LoadContext& ctx) {
    path.clear();
    if (j.is_null()) return true;
    if (j.is_object() && j.size() == 1 && j.contains("ref") && j["ref"].is_string()) {
        path = j["ref"].get<std::string>();
        if (path.empty()) return ctx.Fail("empty reference");
        return true;
    }
    return ctx.Fail("expected {\"ref\": \"Object/Path\"} or null");
}

// Also gives null when the context has no lookup function, so callers report both cases as a
// missing object.
GameObject* FindObjectForRef(const std::string& path, LoadContext& ctx) {
    return ctx.findByPath ? ctx.findByPath(path) : nullptr;
}

// Returns the first match in component order; go must not be null.
Component* FindComponentOn(GameObject* go, bool (*accepts)(Component*)) {
    for (auto& c : go->components())
        if (accepts(c.get())) return c.get();
    return nullptr;
}

// Takes either a template, loaded at once, or a reference to an object, resolved later through a
// fixup because the target may not exist yet. Null leaves an empty Prefab.
bool FieldIO<Prefab>::Load(const Json& j, Prefab& v, LoadContext& ctx) {
    v = Prefab{};
    if (j.is_null()) return true;
    if (j.is_object() && j.size() == 1 && j.contains("template") && j["template"].is_string()) {
        std::string name = j["template"].get<std::string>();
        std::string error;
        v = Resources::LoadTemplate(name, &error);
        if (!v) return ctx.Fail("template \"" + name + "\" could not be loaded: " + error);
        return true;
    }
    std::string path;
    if (!LoadObjectRefPath(j, path, ctx)) return false;
    // The fixup writes through this pointer, so the field must stay at the same address until the
    // fixups have run.
    Prefab* slot = &v;
    // Recorded now, because by the time the fixup runs the context may describe another field.
    std::string where = ctx.Location();
    ctx.fixups.push_back([slot, path, where](LoadContext& c) {
        GameObject* go = FindObjectForRef(path, c);
        if (!go) return c.FailAt(where, "reference \"" + path + "\" points nowhere");
        slot->root = go;
        return true;
    });
    return true;
}

}  // namespace engine
