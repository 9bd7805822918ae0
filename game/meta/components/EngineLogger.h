#pragma once
// A spdlog logger for the plain libraries (profile, shop) whose lines go to the engine's log, so
// they appear, and are captured by tests, with every other line of the game.
#include <memory>

#include <spdlog/spdlog.h>

std::shared_ptr<spdlog::logger> EngineLogger();
