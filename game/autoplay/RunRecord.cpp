/*
 * Builds a run's account as text in static members, one line per event, and hashes that text.
 * Clear must come before Begin, which keeps the first origin it is given, and Begin before any
 * event, because frame numbers are written relative to that origin.
 */
#include "autoplay/RunRecord.h"

#include <cstdio>

namespace {
// Nine significant digits give back the very float, so any difference in a time shows.
std::string Exact(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}
}  // namespace

void RunRecord::Clear() {
    text_.clear();
    events_ = 0;
    origin_ = -1;
}

void RunRecord::Begin(std::int64_t frame) {
    // Further calls change nothing until Clear. With an origin of 300, an event in frame 420 is
    // written as frame 120.
    if (origin_ < 0) origin_ = frame;
}

void RunRecord::Add(const std::string& line) {
    text_ += line;
    text_ += '\n';
    ++events_;
}

void RunRecord::LineArrived(std::int64_t frame, int noteIndex, float musicSeconds) {
    Add("line " + std::to_string(noteIndex) + " frame " + std::to_string(frame - origin_) + " music " +
        Exact(musicSeconds));
}

void RunRecord::Hit(std::int64_t frame, int livesLeft, const std::string& obstacle) {
    Add("hit frame " + std::to_string(frame - origin_) + " lives " + std::to_string(livesLeft) + " by " +
        obstacle);
}

void RunRecord::Finished(std::int64_t frame, int score, int lives, int gems, float progress) {
    Add("end frame " + std::to_string(frame - origin_) + " score " + std::to_string(score) + " lives " +
        std::to_string(lives) + " gems " + std::to_string(gems) + " progress " + Exact(progress));
}

std::uint64_t RunRecord::Fnv1a(const std::string& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Unsigned, so that bytes above 127 are not sign-extended before the XOR.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string RunRecord::Hash() {
    // Sixteen digits and the terminating null.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(Fnv1a(text_)));
    return buf;
}
