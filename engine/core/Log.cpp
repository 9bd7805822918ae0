/*
 * Builds the program's spdlog logger and lets tests record what is logged. Init joins a stderr
 * sink, an optional file sink and the capture sink kept in the engine context; Get calls Init on
 * first use. The capture sink stays attached throughout, and StartCapture and StopCapture merely
 * switch its recording on and off under its lock.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <mutex>

#include "LogState.h"
#include "engine/core/Context.h"

namespace engine::log {

namespace {

std::shared_ptr<detail::CaptureSink>& Capture() { return Context::Get().Log().capture; }

std::shared_ptr<spdlog::logger>& Logger() { return Context::Get().Log().logger; }

spdlog::level::level_enum ToSpd(Level l) {
    switch (l) {
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Info:
            return spdlog::level::info;
        case Level::Warning:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Init(const std::string& file, Level consoleLevel) {
    std::vector<spdlog::sink_ptr> sinks;
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    console->set_level(ToSpd(consoleLevel));
    sinks.push_back(console);
    if (!file.empty()) {
        // The second argument truncates the file, so each Init starts an empty log.
        auto f = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file, true);
        f->set_level(spdlog::level::debug);
        sinks.push_back(f);
    }
    sinks.push_back(Capture());
    auto logger = std::make_shared<spdlog::logger>("ravlune", sinks.begin(), sinks.end());
    logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    // The logger lets debug messages through so that each sink's own level decides: the console
    // may be quieter than the file.
    logger->set_level(spdlog::level::debug);
    logger->flush_on(spdlog::level::warn);
    Logger() = logger;
}

spdlog::logger& Get() {
    if (!Logger()) Init({}, Level::Warning);
    return *Logger();
}

void StartCapture() {
    Get();
    auto& c = Capture();
    std::lock_guard lock(c->linesMutex);
    c->lines.clear();
    c->active = true;
}

void StopCapture() {
    auto& c = Capture();
    std::lock_guard lock(c->linesMutex);
    c->active = false;
}

// Returns a copy made under the lock, so callers can walk the lines while other threads log.
std::vector<std::string> Captured() {
    auto& c = Capture();
    std::lock_guard lock(c->linesMutex);
    return c->lines;
}

bool CapturedContains(const std::string& needle) {
    for (auto& line : Captured())
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace engine::log
