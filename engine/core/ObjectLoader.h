#pragma once
// Builds dormant object trees from scene and template JSON. Internal to engine/core.
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {
class GameObject;
namespace detail {

// Builds every object of `objects` (a JSON array of object descriptions) as dormant roots of
// `sceneId`. On failure nothing is left behind and the error names file, object path and field.
std::string BuildObjects(const Json& objects, const std::string& file, int sceneId,
                         std::vector<GameObject*>& roots);

}  // namespace detail
}  // namespace engine
