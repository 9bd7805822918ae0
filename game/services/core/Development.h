#pragma once
// The services layer's log line; `isActiveLog` switches it off.
#include <string>

namespace Lumetra::Quillon::Core {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

class Development {
public:
    static inline bool isActiveLog = true;
    static void Log(const std::string& s, LogType type = LogType::Log);
};

}  // namespace Lumetra::Quillon::Core
