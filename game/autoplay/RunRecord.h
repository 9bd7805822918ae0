#pragma once
// The canonical account of one autoplay run: each safe line's arrival at the beat line, each hit
// and the final result, in order, as lines of text, with their FNV-1a hash. Two runs of the same
// song with the same seed give the same text on every build; the determinism test holds the hash.
#include <cstdint>
#include <string>

class RunRecord {
public:
    static void Clear();
    // Frames are counted from the first frame of the run (the first drag), so a song's own timing,
    // not how long the start-up took, decides them.
    static void Begin(std::int64_t frame);
    static void LineArrived(std::int64_t frame, int noteIndex, float musicSeconds);
    static void Hit(std::int64_t frame, int livesLeft, const std::string& obstacle);
    static void Finished(std::int64_t frame, int score, int lives, int gems, float progress);

    static const std::string& Text() { return text_; }
    static int Events() { return events_; }
    // FNV-1a (64 bit) of Text(), as 16 hex digits.
    static std::string Hash();
    static std::uint64_t Fnv1a(const std::string& bytes);

private:
    static void Add(const std::string& line);
    static inline std::string text_;
    static inline int events_ = 0;
    static inline std::int64_t origin_ = -1;
};
