#pragma once
// The message-box records shared through the game state's slots.
#include <functional>
#include <string>

enum class MessageBoxType : int {
    Mask = -1,
    OkButton = 0,
    YesNo = 1,
    YesNoCancel = 2,
    NoButton = 3,
    AdYesNo = 4
};
enum class MessageBoxResult : int { Cancel = 0, No = 1, Ok = 2 };

struct MessageBoxInfo {
    std::string Title;
    std::string Content;
    MessageBoxType Type = MessageBoxType::OkButton;
};
