#pragma once
// A spdlog logger for the plain libraries (profile, shop) whose lines go to the engine's log, so
// they appear, and are captured by tests, with every other line of the game.
#include <spdlog/spdlog.h>

#include <memory>

std::shared_ptr<spdlog::logger> EngineLogger();
