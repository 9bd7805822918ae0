/*
 * On waking, builds the current theme only when the persistent root exists and holds none. An
 * empty catalogue path ends the work quietly, while a template that fails to load is logged and
 * leaves the stage without a theme.
 */
#include "stage/background/StageTheme.h"

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "stage/StageProfile.h"

ENGINE_REGISTER_COMPONENT(StageTheme)

void StageTheme::Awake() {
    if (!GameContext::Root() || GameContext::Theme()) return;
    std::string path = CatalogueTemplate(StageCurrentTheme());
    if (path.empty()) return;
    std::string error;
    engine::Prefab prefab = engine::Resources::LoadTemplate(path, &error);
    if (!prefab) {
        engine::log::Warning("Theme " + path + " could not be loaded: " + error);
        return;
    }
    GameContext::BuildTheme(prefab);
}
