/*
 * Stores the save as a main file with one backup, so that an interrupted write leaves a readable
 * copy. Write fills a temporary file, turns the current save into the backup and renames the new
 * file into place. Read tries the main file, then the backup, and moves a damaged one aside. It
 * also sets the two flags that Write obeys, so Read has to run before the first Write for an
 * unreadable file or a last good backup to be protected.
 */
#include "meta/profile/SaveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/Resources.h"

namespace fs = std::filesystem;

namespace {

// Takes errno as it stands, so it must be called straight after the call that failed.
[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void WriteAll(int fd, std::span<const std::uint8_t> bytes, const fs::path& file) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than it is given. If 600 of 1000 are taken, the next round
        // offers the remaining 400 from offset 600.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowErrno("cannot write " + file.string());
        done += static_cast<std::size_t>(n);
    }
    // The contents must reach the disk before Write renames the file, or a power loss could leave
    // the save's name on incomplete data.
    if (::fsync(fd) != 0) ThrowErrno("cannot flush " + file.string());
}

// Makes the renames themselves durable; a failure here loses nothing already written.
void SyncFolder(const fs::path& folder) {
    // An empty folder means the path is a bare file name, which lies in the current directory.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

SaveFile::SaveFile(fs::path path, std::shared_ptr<spdlog::logger> log)
    : path_(std::move(path)), log_(std::move(log)) {}

// The suffixes extend the full path, so both files share the save's folder; rename cannot move a
// file across file systems.
fs::path SaveFile::BackupPath() const { return fs::path(path_.string() + ".bak"); }
fs::path SaveFile::TempPath() const { return fs::path(path_.string() + ".tmp"); }

void SaveFile::Write(std::span<const std::uint8_t> bytes) {
    // Thrown before anything on disk is touched, so the save and its backup both stay as they
    // were.
    if (writesRefused_)
        throw std::system_error(EACCES, std::generic_category(),
                                "not saved: " + path_.string() +
                                    " could not be read, so it is left as it is until the next start");
    std::error_code ec;
    // An error here is not reported: if the folder is still missing, the open below fails and
    // throws.
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);

    const fs::path temp = TempPath();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) ThrowErrno("cannot create " + temp.string());
    try {
        WriteAll(fd, bytes, temp);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        // The exception already carries its error number, so the clean-up cannot change what is
        // reported.
        throw;
    }
    if (::close(fd) != 0) {
        // Kept because unlink may overwrite errno.
        int err = errno;
        ::unlink(temp.c_str());
        throw std::system_error(err, std::generic_category(), "cannot close " + temp.string());
    }

    // The file being replaced becomes the backup. Should that rename fail, the new file still
    // replaces the old one atomically; only the backup is not refreshed.
    const fs::path backup = BackupPath();
    // True while the old save sits under the backup's name, so that a failed second rename can put
    // it back. If the run stops between the two renames, the next Read finds no main file and
    // takes the backup.
    bool rotated = false;
    if (!keepBackup_ && fs::exists(path_, ec)) {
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
    std::string error;
    engine::FileCheck why = engine::FileCheck::Ok;
    std::optional<std::string> bytes = engine::ReadRegularFile(file.string(), kMaxBytes, &error, &why);
    if (why == engine::FileCheck::Missing) return Outcome::Missing;
    if (why == engine::FileCheck::NoPermission) {
        // Not damage: the file may be whole, and moving it or writing over it would lose it.
        log_->error("[profile] " + file.string() +
                    " cannot be read (permission denied); it is left as it is");
        return Outcome::NoPermission;
    }
    std::string reason;
    if (!bytes) {
        // The reader's text starts with the path, which the line below names already.
        const std::string prefix = file.string() + ": ";
        reason = error.starts_with(prefix) ? error.substr(prefix.size()) : error;
    } else {
        // accept judges the contents: returning means the file is good, and a std::exception marks
        // it as damaged and has it moved aside.
        try {
            accept(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                                 bytes->size()));
            return Outcome::Accepted;
        } catch (const std::exception& e) {
            reason = e.what();
        }
    }
    SetAside(file, reason);
    return Outcome::Damaged;
}

void SaveFile::SetAside(const fs::path& file, const std::string& reason) {
    std::error_code ec;
    // Takes the first free number, so earlier damaged copies survive: with 1 and 2 present the
    // file becomes number 3. A failed rename ends the search, and its error goes into the message
    // below.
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

// accept can run twice in one call, once for each file, so it must replace what it took before and
// not add to it.
SaveFile::Source SaveFile::Read(const std::function<void(std::span<const std::uint8_t>)>& accept) {
    keepBackup_ = false;
    writesRefused_ = false;
    Outcome main = TryRead(path_, accept);
    if (main == Outcome::Accepted) return Source::Main;
    // The backup is still tried after this, so the run can start from it although nothing will be
    // written.
    if (main == Outcome::NoPermission) {
        writesRefused_ = true;
        log_->error("[profile] Nothing is saved this run, so that " + path_.string() + " stays as it is");
    }
    Outcome backup = TryRead(BackupPath(), accept);
    // Anything but a first start (neither file there) leaves the backup as the only good copy
    // there may be: no save of this run replaces it.
    keepBackup_ = main != Outcome::Missing || backup != Outcome::Missing;
    if (backup == Outcome::Accepted) {
        log_->warn("[profile] Profile restored from the backup " + BackupPath().string());
        return Source::Backup;
    }
    // The flag also tells that some file was there, so a first start logs no error.
    if (keepBackup_) log_->error("[profile] No readable save file; starting a new profile");
    return Source::None;
}
