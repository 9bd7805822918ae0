#pragma once
// Builds dormant object trees from scene and template JSON. Internal to engine/core.
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {
class GameObject;
namespace detail {

// How deep objects may nest (a root is level 1), counting the trees of templates they use. Real
// content stays within a dozen levels; the bound keeps a broken or hostile file from exhausting
// the stack of the loader and of every walk over the tree.
inline constexpr int kMaxObjectDepth = 256;

// Levels of the tree under and including `root`, walked without recursion.
int TreeHeight(const GameObject* root);

// Builds every object of `objects` (a JSON array of object descriptions) as dormant roots of
// `sceneId`. On failure nothing is left behind and the error names file, object path and field.
std::string BuildObjects(const Json& objects, const std::string& file, int sceneId,
                         std::vector<GameObject*>& roots);

}  // namespace detail
}  // namespace engine
