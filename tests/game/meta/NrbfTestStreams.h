/*
 * Builds object-graph streams record by record over one ByteWriter. The append methods return the
 * same stream, so calls chain in byte order. Nothing is checked, which lets a test write malformed
 * streams as easily as valid ones; End() must be called for the end marker.
 */
#pragma once
// Hand-assembled stream pieces for the codec tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "meta/nrbf/ByteWriter.h"

struct TestStream {
    nrbf::ByteWriter w;

    // Record 0: the root object's id, header id -1, then version 1.0.
    TestStream& Header(std::int32_t root = 1) {
        w.U8(0);
        w.I32(root);
        w.I32(-1);
        w.I32(1);
        w.I32(0);
        return *this;
    }
    TestStream& U8(std::initializer_list<int> bytes) {
        for (int b : bytes) w.U8(static_cast<std::uint8_t>(b));
        return *this;
    }
    TestStream& I32(std::int32_t v) {
        w.I32(v);
        return *this;
    }
    TestStream& Str(const std::string& s) {
        w.LengthPrefixedString(s);
        return *this;
    }
    // BinaryObjectString record.
    TestStream& ObjectString(std::int32_t id, const std::string& s) { return U8({6}).I32(id).Str(s); }
    TestStream& End() { return U8({11}); }
    std::vector<std::uint8_t> Bytes() { return w.Bytes(); }
};
