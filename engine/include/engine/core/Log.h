#pragma once
// The engine's log: plain lines through spdlog, to the console and optionally a file.
// Tests capture lines to check the exact texts the game logs.
#include <spdlog/spdlog.h>

#include <string>
#include <vector>

namespace engine::log {

enum class Level { Debug, Info, Warning, Error };

// Console sink (stderr) and, when `file` is not empty, a file sink. Safe to call again.
void Init(const std::string& file = {}, Level consoleLevel = Level::Info);

// The logger every part of the game writes to.
spdlog::logger& Get();

inline void Info(const std::string& s) { Get().info(s); }
inline void Warning(const std::string& s) { Get().warn(s); }
inline void Error(const std::string& s) { Get().error(s); }
inline void Debug(const std::string& s) { Get().debug(s); }

// Keeps every line logged from now on in memory (for tests), until StopCapture.
void StartCapture();
void StopCapture();
std::vector<std::string> Captured();  // message texts only, in order
bool CapturedContains(const std::string& needle);

}  // namespace engine::log
