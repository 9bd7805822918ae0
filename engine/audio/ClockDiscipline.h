#pragma once
// Keeps engine time in step with the audio clock. Engine time advances with the system clock times
// an estimated rate ratio; a proportional-integral loop nudges the phase and the rate towards the
// audio clock, so the two agree to well under a millisecond once settled, and a sound card that runs
// a hundred ppm off the system clock is followed without a visible correction. Output never runs
// backwards. While the audio clock stands (device paused, stalled) engine time runs free and locks
// again, without a jump, once it moves.
namespace engine::audio {

class ClockDiscipline {
public:
    struct Settings {
        double acquireSeconds = 2.0;  // after locking, a faster loop finds the rate quickly...
        double acquireTau = 0.1;
        double trackTau = 0.25;          // ...then a slower one smooths the callback jitter away
        double maxRateDeviation = 0.05;  // rate ratio kept within 1 +- this
        double relockSeconds = 0.25;     // an error this large means the audio clock jumped: re-anchor
    };

    ClockDiscipline() = default;
    explicit ClockDiscipline(Settings settings) : settings_(settings) {}

    // `audioSeconds` is the audio clock's reading at `systemSeconds`; `audioRunning` says whether the
    // audio clock is advancing. Returns engine seconds on the origin of the first systemSeconds.
    double Update(double systemSeconds, double audioSeconds, bool audioRunning);

    double Time() const { return time_; }
    double Rate() const { return rate_; }
    bool Locked() const { return locked_; }
    // Audio clock (on engine time's origin) minus engine time, at the last update while locked.
    double Error() const { return error_; }

private:
    Settings settings_{};
    bool started_ = false;
    bool locked_ = false;
    double lastSystem_ = 0;
    double time_ = 0;
    double rate_ = 1;
    double offset_ = 0;  // engine time minus audio clock, fixed when locking
    double lockedFor_ = 0;
    double error_ = 0;
};

}  // namespace engine::audio
