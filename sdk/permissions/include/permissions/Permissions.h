// Runtime permissions, as a phone's platform grants them. On the desktop there is no system dialog:
// the state of each permission is a stored setting, so a test or a player can try every answer.
//
//   Setting "Permission.<name>":       "granted" (the default: desktop storage is readable),
//                                      "denied", or "ask" (not granted yet; a request asks)
//   Setting "PermissionAnswer.<name>": what the player answers when asked: "grant" (default) or
//                                      "deny". The answer is remembered, as the platform does.
#pragma once
#include <functional>
#include <string>

namespace sdk::permissions {

inline constexpr const char* kReadExternalStorage = "android.permission.READ_EXTERNAL_STORAGE";

enum class PermissionState { Granted, Denied, NotAsked };

// The settings' keys for a permission's state and for the answer to a request.
std::string StateKey(const std::string& permission);
std::string AnswerKey(const std::string& permission);

PermissionState State(const std::string& permission);
bool HasPermission(const std::string& permission);

// Asks for `permission` and calls `onAnswer` with whether it is granted now. Granted and denied
// permissions answer at once without asking again; an unasked one takes the player's answer.
void RequestPermission(const std::string& permission, const std::function<void(bool granted)>& onAnswer);

}  // namespace sdk::permissions
