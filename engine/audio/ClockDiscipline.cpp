/*
 * Predicts engine time from the system clock and an estimated rate, then pulls both towards the
 * audio clock. Update() moves between free running, locking and tracking. The learned rate is kept
 * when the lock is lost, so free running continues at it.
 */
#include "ClockDiscipline.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

double ClockDiscipline::Update(double systemSeconds, double audioSeconds, bool audioRunning) {
    if (!started_) {
        started_ = true;
        lastSystem_ = systemSeconds;
        time_ = systemSeconds;
    }
    const double dt = std::max(0.0, systemSeconds - lastSystem_);
    lastSystem_ = std::max(lastSystem_, systemSeconds);
    double next = time_ + dt * rate_;

    if (!audioRunning) {
        locked_ = false;
        error_ = 0;
    } else if (!locked_) {
        locked_ = true;
        lockedFor_ = 0;
        offset_ = next - audioSeconds;
        error_ = 0;
    } else {
        lockedFor_ += dt;
        const double err = audioSeconds + offset_ - next;
        if (std::fabs(err) > settings_.relockSeconds) {
            offset_ = next - audioSeconds;
            lockedFor_ = 0;
            error_ = 0;
        } else if (dt > 0) {
            // Critically damped second-order loop: kp = 2/tau, ki = kp^2/4.
            const double tau =
                lockedFor_ < settings_.acquireSeconds ? settings_.acquireTau : settings_.trackTau;
            const double kp = 2.0 / tau;
            const double ki = kp * kp / 4.0;
            // With tau 0.1, kp is 20 and ki is 100: a 1 ms error over a 10 ms step shifts time by
            // 0.2 ms and the rate by 0.001. The min keeps a long step from overshooting.
            next += err * std::min(1.0, kp * dt);
            rate_ += err * ki * dt;
            rate_ = std::clamp(rate_, 1.0 - settings_.maxRateDeviation, 1.0 + settings_.maxRateDeviation);
        }
        error_ = audioSeconds + offset_ - std::max(time_, next);
    }
    time_ = std::max(time_, next);
    return time_;
}

}  // namespace engine::audio
