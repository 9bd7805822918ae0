#include "engine/core/Resources.h"

#include <filesystem>
#include <unordered_map>

#include "CoreState.h"
#include "ObjectLoader.h"
#include "Store.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {
detail::ResourceState& R() { return detail::Core().resources; }
}  // namespace

void Resources::SetRoot(std::string directory) {
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    R().root = std::move(directory);
}

const std::string& Resources::Root() { return R().root; }

bool Resources::IsSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view part =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == ".." || part == ".") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string Resources::Resolve(std::string_view name, std::initializer_list<std::string_view> extensions) {
    if (!IsSafeName(name)) return {};
    std::error_code ec;
    std::string base = R().root + "/" + std::string(name);
    for (auto ext : extensions) {
        std::string candidate = base + std::string(ext);
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    if (std::filesystem::is_regular_file(base, ec)) return base;
    return {};
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    std::string path = Resolve(name, {".txt", ".csv", ".json", ".bytes"});
    if (path.empty()) return std::nullopt;
    return ReadTextFile(path);
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view name) {
    std::string path = Resolve(name, {".bytes", ".bin", ".txt"});
    if (path.empty()) return std::nullopt;
    return ReadBinaryFile(path);
}

Prefab Resources::LoadTemplate(std::string_view name, std::string* error) {
    auto& r = R();
    std::string key(name);
    if (auto it = r.templates.find(key); it != r.templates.end() && it->second) return it->second;
    if (auto it = r.failedTemplates.find(key); it != r.failedTemplates.end()) {
        if (error) *error = it->second;
        return {};
    }
    auto fail = [&](std::string msg) {
        // A template inside another one fails as part of the outer message: logged there, once.
        if (r.loadingDepth == 0) log::Error(msg);
        // A refusal for the depth of a chain says nothing of a template on its own: not kept.
        if (!r.chainTooDeep) r.failedTemplates[key] = msg;
        if (error) *error = msg;
        return Prefab{};
    };
    std::string path = Resolve(name, {".json"});
    if (path.empty()) return fail("Template \"" + key + "\" does not exist");
    auto text = ReadTextFile(path);
    if (!text) return fail("Template \"" + key + "\" cannot be read");
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded()) return fail(key + ".json: not valid JSON");
    // Guard against a template that (directly or not) contains itself.
    r.failedTemplates[key] = key + ".json: template contains itself";
    detail::EnsureBuiltinScenes();
    // Templates inside templates load recursively; each adds a level, so a chain longer than the
    // depth bound could never be accepted and is refused before it uses up the stack.
    if (r.loadingDepth >= detail::kMaxObjectDepth) {
        r.failedTemplates.erase(key);
        r.chainTooDeep = true;
        return fail(key + ".json: templates nested deeper than " + std::to_string(detail::kMaxObjectDepth) +
                    " levels");
    }
    std::vector<GameObject*> roots;
    Json objects = Json::array();
    objects.push_back(std::move(doc));  // moved, not copied: a copy of a deep document recurses
    ++r.loadingDepth;
    std::string err = detail::BuildObjects(objects, key + ".json", detail::S().templateScene, roots);
    --r.loadingDepth;
    r.failedTemplates.erase(key);
    if (r.loadingDepth == 0) r.chainTooDeep = false;
    if (!err.empty()) return fail(err);
    Prefab p;
    p.root = roots.front();
    p.resourcePath = key;
    r.templates[key] = p;
    return p;
}

void Resources::ClearCache() {
    R().templates.clear();
    R().failedTemplates.clear();
}

}  // namespace engine
