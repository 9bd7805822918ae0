#pragma once
// One save file on disk, written so that a crash or a full disk never leaves it broken:
// each write goes to a temporary file that is flushed and then renamed over the old one, and
// the file it replaces is kept as the backup. Reading falls back to the backup when the file
// cannot be used; a file that cannot be used is moved aside under a new name, never deleted.
// What reading found governs the writes of the same run: after damage or a read from the
// backup, writes leave the backup as it is (it is the last good file there is); a file that
// could not be read for lack of permission is left in place and nothing is written over it.
#include <spdlog/spdlog.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

class SaveFile {
public:
    // Files above this size are not read at all: no profile comes near it.
    static constexpr std::uintmax_t kMaxBytes = 4u << 20;

    enum class Source { Main, Backup, None };

    SaveFile(std::filesystem::path path, std::shared_ptr<spdlog::logger> log);

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path BackupPath() const;
    std::filesystem::path TempPath() const;

    // Replaces the file's contents with `bytes`; the file replaced becomes the backup, unless
    // Read found damage or took the backup. Throws std::system_error when they could not be
    // written (the old file is then left as it was), and with EACCES, writing nothing, when Read
    // found the file unreadable for lack of permission.
    void Write(std::span<const std::uint8_t> bytes);

    // Hands the file's bytes to `accept`, which throws (any std::exception) when it cannot use
    // them; then the backup's. Says which one was accepted, or None when neither exists or
    // neither could be used.
    Source Read(const std::function<void(std::span<const std::uint8_t>)>& accept);

private:
    enum class Outcome { Missing, Accepted, Damaged, NoPermission };
    Outcome TryRead(const std::filesystem::path& file,
                    const std::function<void(std::span<const std::uint8_t>)>& accept);
    void SetAside(const std::filesystem::path& file, const std::string& reason);

    std::filesystem::path path_;
    std::shared_ptr<spdlog::logger> log_;
    bool keepBackup_ = false;     // Read found damage or took the backup: writes leave it alone
    bool writesRefused_ = false;  // Read could not read the file for lack of permission
};
