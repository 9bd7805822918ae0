/*
 * Turns a section kind into the English label that the MIDI writer stores as a marker. A value
 * outside the listed kinds falls past the switch and becomes "Section", so the result is never
 * null.
 */
#include "midi/Composition.h"

namespace songmaker {

const char* SectionName(SectionKind kind) {
    switch (kind) {
        case SectionKind::Intro:
            return "Intro";
        case SectionKind::Verse:
            return "Verse";
        case SectionKind::Build:
            return "Build";
        case SectionKind::Drop:
            return "Drop";
        case SectionKind::Break:
            return "Break";
        case SectionKind::Outro:
            return "Outro";
    }
    return "Section";
}

}  // namespace songmaker
