#pragma once
// Which bytes of a file a GET with a Range header gets. httplib parses the header into
// (first, last) pairs, -1 where a bound is absent; it does not check them against the file, so a
// range past the end must be answered here.
#include <sys/types.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace contentserver {

struct ByteRange {
    enum class Kind {
        Whole,          // 200 with the whole file: no range, or several (answering whole is allowed)
        Part,           // 206 with `length` bytes from `offset`
        Unsatisfiable,  // 416 with "Content-Range: bytes */SIZE"
    };
    Kind kind = Kind::Whole;
    std::size_t offset = 0;
    std::size_t length = 0;
};

// A last byte beyond the end is the end; a suffix longer than the file is the whole file. A range
// that starts at or past the end, a zero-length suffix, or any range of an empty file cannot be met.
ByteRange ResolveByteRange(const std::vector<std::pair<ssize_t, ssize_t>>& ranges, std::size_t size);

}  // namespace contentserver
