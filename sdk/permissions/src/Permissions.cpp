/*
 * Answers permission requests from the settings, without any dialog. RequestPermission reads the
 * state, and only "ask" leads on to the answer setting, whose outcome is written back as the new
 * state, so later requests are settled by it. The callback runs on the caller's thread before
 * RequestPermission returns.
 */
#include "permissions/Permissions.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace sdk::permissions {

std::string StateKey(const std::string& permission) { return "Permission." + permission; }
std::string AnswerKey(const std::string& permission) { return "PermissionAnswer." + permission; }

PermissionState State(const std::string& permission) {
    const std::string state = engine::Settings::GetString(StateKey(permission), "granted");
    if (state == "granted") return PermissionState::Granted;
    if (state == "ask") return PermissionState::NotAsked;
    // Anything else, a typo included, refuses: a permission is never granted by mistake.
    return PermissionState::Denied;
}

bool HasPermission(const std::string& permission) { return State(permission) == PermissionState::Granted; }

void RequestPermission(const std::string& permission, const std::function<void(bool granted)>& onAnswer) {
    PermissionState state = State(permission);
    if (state == PermissionState::NotAsked) {
        // Only the exact word "grant" grants; "Grant" or "yes" is stored as "denied".
        const bool grant = engine::Settings::GetString(AnswerKey(permission), "grant") == "grant";
        engine::Settings::SetString(StateKey(permission), grant ? "granted" : "denied");
        engine::Settings::Save();
        engine::log::Info("Permission " + permission + (grant ? " granted" : " refused") + " by the player");
        state = grant ? PermissionState::Granted : PermissionState::Denied;
    }
    // Calling an empty std::function would throw; without a callback the state is still settled
    // and stored.
    if (onAnswer) onAnswer(state == PermissionState::Granted);
}

}  // namespace sdk::permissions
