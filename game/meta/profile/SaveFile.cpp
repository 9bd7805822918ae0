#include "meta/profile/SaveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void WriteAll(int fd, std::span<const std::uint8_t> bytes, const fs::path& file) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowErrno("cannot write " + file.string());
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) ThrowErrno("cannot flush " + file.string());
}

// Makes the renames themselves durable; a failure here loses nothing already written.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

SaveFile::SaveFile(fs::path path, std::shared_ptr<spdlog::logger> log)
    : path_(std::move(path)), log_(std::move(log)) {}

fs::path SaveFile::BackupPath() const { return fs::path(path_.string() + ".bak"); }
fs::path SaveFile::TempPath() const { return fs::path(path_.string() + ".tmp"); }

void SaveFile::Write(std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);

    const fs::path temp = TempPath();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) ThrowErrno("cannot create " + temp.string());
    try {
        WriteAll(fd, bytes, temp);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw std::system_error(err, std::generic_category(), "cannot close " + temp.string());
    }

    // The file being replaced becomes the backup. Should that rename fail, the new file still
    // replaces the old one atomically; only the backup is not refreshed.
    const fs::path backup = BackupPath();
    bool rotated = false;
    if (fs::exists(path_, ec)) {
        if (::rename(path_.c_str(), backup.c_str()) == 0)
            rotated = true;
        else
            log_->warn("[profile] Could not keep " + path_.string() + " as backup: " + std::strerror(errno));
    }
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        int err = errno;
        if (rotated) ::rename(backup.c_str(), path_.c_str());
        ::unlink(temp.c_str());
        throw std::system_error(err, std::generic_category(), "cannot replace " + path_.string());
    }
    SyncFolder(path_.parent_path());
}

SaveFile::Outcome SaveFile::TryRead(const fs::path& file,
                                    const std::function<void(std::span<const std::uint8_t>)>& accept) {
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return Outcome::Missing;
    std::string reason;
    if (ec) {
        reason = ec.message();
    } else if (!fs::is_regular_file(status)) {
        reason = "not a regular file";
    } else if (fs::file_size(file, ec) > kMaxBytes || ec) {
        reason = ec ? ec.message() : "larger than " + std::to_string(kMaxBytes) + " bytes";
    } else {
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        if (in.bad()) {
            reason = "read error";
        } else {
            try {
                accept(bytes);
                return Outcome::Accepted;
            } catch (const std::exception& e) {
                reason = e.what();
            }
        }
    }
    SetAside(file, reason);
    return Outcome::Damaged;
}

void SaveFile::SetAside(const fs::path& file, const std::string& reason) {
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        fs::path aside(file.string() + ".damaged-" + std::to_string(n));
        if (fs::exists(aside, ec) || ec) continue;
        fs::rename(file, aside, ec);
        if (!ec) {
            log_->error("[profile] " + file.string() + " cannot be read (" + reason + "); kept as " +
                        aside.string());
            return;
        }
        break;
    }
    log_->error("[profile] " + file.string() + " cannot be read (" + reason +
                ") and could not be moved aside: " + ec.message());
}

SaveFile::Source SaveFile::Read(const std::function<void(std::span<const std::uint8_t>)>& accept) {
    Outcome main = TryRead(path_, accept);
    if (main == Outcome::Accepted) return Source::Main;
    Outcome backup = TryRead(BackupPath(), accept);
    if (backup == Outcome::Accepted) {
        log_->warn("[profile] Profile restored from the backup " + BackupPath().string());
        return Source::Backup;
    }
    if (main == Outcome::Damaged || backup == Outcome::Damaged)
        log_->error("[profile] No readable save file; starting a new profile");
    return Source::None;
}
