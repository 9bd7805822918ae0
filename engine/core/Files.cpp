// Whole-file reads and the atomic write every stored file goes through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Resources.h"

namespace engine {

// Returns nullopt when the file cannot be opened; an empty file gives an empty string, so callers
// can tell the two apart. Binary mode keeps the bytes as stored.
std::optional<std::string> ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Finds the size by seeking to the end, then reads that many bytes in one call. An empty file
// gives an empty vector, while a failed seek or a short read gives nullopt rather than partial
// data.
std::optional<std::vector<std::uint8_t>> ReadBinaryFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    // tellg reports failure as -1, which would turn into a huge length in the cast below.
    if (size < 0) return std::nullopt;
    in.seekg(0);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) return std::nullopt;
    return data;
}

namespace {

// Writes the message for a result and hands the same result back, so a caller can report and
// return in one expression. A null error skips the text; size and limit matter just for TooLarge,
// err just for Unreadable.
FileCheck Describe(const std::string& path, FileCheck kind, std::string* error, std::uint64_t size = 0,
                   std::uint64_t limit = 0, int err = 0) {
    if (!error) return kind;
    switch (kind) {
        case FileCheck::Ok:
            error->clear();
            break;
        case FileCheck::Missing:
            *error = path + ": no such file";
            break;
        case FileCheck::NotRegular:
            *error = path + ": not a regular file";
            break;
        case FileCheck::NoPermission:
            *error = path + ": permission denied";
            break;
        case FileCheck::TooLarge:
            *error = path + ": too large: " + std::to_string(size) + " bytes, the limit is " +
                     std::to_string(limit);
            break;
        case FileCheck::Unreadable:
            *error = path + ": cannot be read: " + std::strerror(err);
            break;
    }
    return kind;
}

// ENOTDIR counts as missing because a path that runs through a non-directory cannot name an
// existing file. Codes other than the four tested here keep their system text through Unreadable.
FileCheck FromErrno(const std::string& path, int err, std::string* error) {
    if (err == ENOENT || err == ENOTDIR) return Describe(path, FileCheck::Missing, error);
    if (err == EACCES || err == EPERM) return Describe(path, FileCheck::NoPermission, error);
    return Describe(path, FileCheck::Unreadable, error, 0, 0, err);
}

// Opens without blocking (a FIFO with no writer would otherwise wait for ever) and checks the
// descriptor, not the name, so the file cannot be swapped between the check and the read.
int OpenChecked(const std::string& path, std::uint64_t maxBytes, std::string* error, FileCheck* kind,
                std::uint64_t* size) {
    // Returns an open descriptor that the caller must close, or -1 with the reason in kind. On
    // each failure path after the open the descriptor is closed here.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *kind = FromErrno(path, errno, error);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        *kind = FromErrno(path, errno, error);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        *kind = Describe(path, FileCheck::NotRegular, error);
        ::close(fd);
        return -1;
    }
    auto bytes = static_cast<std::uint64_t>(st.st_size);
    // Stored before the limit check, so a caller learns the size of a file that is refused as too
    // large. A file of exactly maxBytes passes.
    if (size) *size = bytes;
    if (bytes > maxBytes) {
        *kind = Describe(path, FileCheck::TooLarge, error, bytes, maxBytes);
        ::close(fd);
        return -1;
    }
    *kind = FileCheck::Ok;
    return fd;
}

}  // namespace

FileCheck CheckRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* error,
                           std::uint64_t* size) {
    FileCheck kind = FileCheck::Ok;
    int fd = OpenChecked(path, maxBytes, error, &kind, size);
    if (fd >= 0) ::close(fd);
    return kind;
}

// Reads through the descriptor that OpenChecked verified and copes with a file that changes length
// meanwhile. The reason in why is set after the open and again if the reading itself fails.
std::optional<std::string> ReadRegularFile(const std::string& path, std::uint64_t maxBytes,
                                           std::string* error, FileCheck* why) {
    FileCheck kind = FileCheck::Ok;
    std::uint64_t size = 0;
    int fd = OpenChecked(path, maxBytes, error, &kind, &size);
    if (why) *why = kind;
    if (fd < 0) return std::nullopt;
    std::string data;
    data.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    // One byte more than the limit tells a file that grew past it since the check.
    char extra = 0;
    for (;;) {
        // Until the expected size is reached, reads go straight into the buffer; after that each
        // read asks for one byte into extra, to find out whether the file really ends there.
        char* dst = got < data.size() ? data.data() + got : &extra;
        std::size_t want = got < data.size() ? data.size() - got : 1;
        ssize_t n = ::read(fd, dst, want);
        if (n < 0) {
            // A signal interrupted the call before any data arrived, so the same read is tried
            // again.
            if (errno == EINTR) continue;
            // close may change errno, so the cause is saved first.
            int saved = errno;
            ::close(fd);
            kind = Describe(path, FileCheck::Unreadable, error, 0, 0, saved);
            if (why) *why = kind;
            return std::nullopt;
        }
        if (n == 0) break;
        if (got >= data.size()) {
            // With size 5 and limit 5, a sixth byte makes 6 > 5 and the read is refused. With
            // limit 10 the byte is appended, size becomes 6 and the probing goes on.
            if (size + 1 > maxBytes) {
                ::close(fd);
                kind = Describe(path, FileCheck::TooLarge, error, size + 1, maxBytes);
                if (why) *why = kind;
                return std::nullopt;
            }
            data.push_back(extra);
            size = data.size();
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // A file that shrank since the check ends early; this drops the zero bytes left over from the
    // resize.
    data.resize(got);
    return data;
}

// Writes a temporary file beside the target, flushes it and renames it over the target, so a
// reader of the path finds either the old contents or the new ones. Returns false with a message
// if a step up to the rename fails.
bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string* error,
                         bool keepBackup) {
    namespace fs = std::filesystem;
    // Reads errno when called, so the paths below that clean up first put the saved value back
    // before calling it.
    auto fail = [&](const std::string& what) {
        if (error) *error = what + " (" + path + "): " + std::strerror(errno);
        return false;
    };
    std::error_code ec;
    fs::path target(path);
    // An error here is not reported by itself; if the directory is still absent, creating the
    // temporary file fails and gives the message.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // The same directory keeps the rename within one file system, and the process id keeps two
    // processes from sharing a temporary file.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create temporary file");
    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        // write may accept fewer bytes than asked, so the loop advances by what was taken.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int saved = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = saved;
            return fail("cannot write temporary file");
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data has to reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot flush temporary file");
    }
    if (keepBackup && fs::exists(target, ec)) {
        // The previous good file stays as the backup; a hard link keeps `path` present throughout.
        std::string bak = path + ".bak";
        ::unlink(bak.c_str());
        // Where a hard link cannot be made, the backup is a copy instead. A failed backup does not
        // stop the write.
        if (::link(path.c_str(), bak.c_str()) != 0)
            fs::copy_file(target, bak, fs::copy_options::overwrite_existing, ec);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot replace file");
    }
    // Syncing the directory makes the rename itself durable. A bare file name has no parent, so
    // the current directory is used. The new file is already in place, so trouble here does not
    // turn the result into a failure.
    std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace engine
