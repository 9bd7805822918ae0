#include "meta/components/EngineLogger.h"

#include <spdlog/sinks/base_sink.h>

#include <mutex>

#include "engine/core/Log.h"

namespace {
// Looks the engine's logger up for every line: the engine may replace it (log::Init).
class EngineSink : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        engine::log::Get().log(msg.level, msg.payload);
    }
    void flush_() override { engine::log::Get().flush(); }
};
}  // namespace

std::shared_ptr<spdlog::logger> EngineLogger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = std::make_shared<spdlog::logger>("ravlune-meta", std::make_shared<EngineSink>());
        l->set_level(spdlog::level::trace);
        return l;
    }();
    return logger;
}
