#pragma once
// The log's state, held by the engine context: the program's logger and the capture that tests
// read. Internal to engine/core (Log.cpp).
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine::detail {

class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::mutex linesMutex;
    std::vector<std::string> lines;
    bool active = false;

    void Clear() {
        std::lock_guard lock(linesMutex);
        lines.clear();
        active = false;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::lock_guard lock(linesMutex);
        if (active) lines.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
};

struct LogState {
    std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
    std::shared_ptr<spdlog::logger> logger;  // made by log::Init, or on first use
};

}  // namespace engine::detail
