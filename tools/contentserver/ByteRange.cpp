/*
 * Turns parsed range bounds and a file size into an offset and length, or a verdict that the whole
 * file or nothing fits.
 */
#include "ByteRange.h"

#include <algorithm>

namespace contentserver {

ByteRange ResolveByteRange(const std::vector<std::pair<ssize_t, ssize_t>>& ranges, std::size_t size) {
    ByteRange whole{ByteRange::Kind::Whole, 0, size};
    if (ranges.size() != 1) return whole;
    const auto [first, last] = ranges.front();
    if (first < 0 && last < 0) return whole;
    // Returning here also keeps `size - 1` below from wrapping.
    if (size == 0) return {ByteRange::Kind::Unsatisfiable};
    if (first < 0) {  // "-N": the last N bytes
        if (last == 0) return {ByteRange::Kind::Unsatisfiable};
        // With 1000 bytes, a suffix of 200 gives offset 800, length 200.
        const std::size_t length = std::min(size, static_cast<std::size_t>(last));
        return {ByteRange::Kind::Part, size - length, length};
    }
    const auto start = static_cast<std::size_t>(first);
    if (start >= size) return {ByteRange::Kind::Unsatisfiable};
    if (last >= 0 && static_cast<std::size_t>(last) < start) return {ByteRange::Kind::Unsatisfiable};
    // `last` is inclusive, so 0 to 99 is 100 bytes.
    const std::size_t end = last < 0 ? size - 1 : std::min(size - 1, static_cast<std::size_t>(last));
    return {ByteRange::Kind::Part, start, end - start + 1};
}

}  // namespace contentserver
