#pragma once
// Peak limiter on the mixed stereo output: instant attack, smooth release, linked channels. A quiet
// mix passes unchanged (gain exactly 1); a loud one is turned down just enough never to exceed the
// ceiling, so layered effects over the music never clip.
namespace engine::audio {

class Limiter {
public:
    explicit Limiter(int sampleRate, float ceiling = 0.97f, double releaseSeconds = 0.12);
    void Process(float* stereo, int frames);
    float Ceiling() const { return ceiling_; }

private:
    float ceiling_;
    float release_;       // per-frame decay of the envelope
    float envelope_ = 0;  // peak level being followed
};

}  // namespace engine::audio
