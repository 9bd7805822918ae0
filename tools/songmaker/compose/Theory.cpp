/*
 * Maps scale degrees to MIDI notes and chords, and steps the random generator.
 */
#include "compose/Theory.h"

namespace songmaker {

int ScaleNote(int tonic, const Scale& scale, int degree) {
    // Rounds towards minus infinity so the index stays within 0 to 6: degree -1 gives octave -1
    // and step 6.
    int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int step = degree - octave * 7;
    return tonic + octave * 12 + scale.steps[static_cast<std::size_t>(step)];
}

std::vector<int> ChordNotes(int tonic, const Scale& scale, int degree, int size) {
    std::vector<int> notes;
    for (int i = 0; i < size; ++i) notes.push_back(ScaleNote(tonic, scale, degree + 2 * i));
    return notes;
}

bool IsChordTone(int degree, int root) {
    // The second modulo makes negative differences positive, so octaves do not matter.
    int d = ((degree - root) % 7 + 7) % 7;
    return d == 0 || d == 2 || d == 4;
}

std::uint32_t Rng::Next() {
    // Xorshift never leaves a zero state, which is why the constructor replaces seed 0.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

int Rng::Below(int bound) {
    return bound <= 1 ? 0 : static_cast<int>(Next() % static_cast<std::uint32_t>(bound));
}

}  // namespace songmaker
