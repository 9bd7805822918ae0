#pragma once
// Shared pieces of the profile tests: a scratch data folder, a logger that keeps its lines,
// the sample profile that the .NET-written fixtures also hold, and file helpers.
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "meta/profile/ProfileStorage.h"

namespace testing_support {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

class LineSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> Lines();
    bool Contains(const std::string& needle);

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override {}

private:
    std::vector<std::string> lines_;
};

struct CapturingLogger {
    std::shared_ptr<LineSink> sink = std::make_shared<LineSink>();
    std::shared_ptr<spdlog::logger> logger = std::make_shared<spdlog::logger>("test", sink);
};

std::filesystem::path Fixture(const std::string& name);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
// Every file in the folder, by name.
std::vector<std::string> FileNames(const std::filesystem::path& folder);

// The profile the .NET sample fixtures hold.
ProfileStorage SampleStorage();
// One line per member, as the .NET interop tool prints a profile it has read.
std::vector<std::string> Dump(const ProfileStorage& s);

}  // namespace testing_support
