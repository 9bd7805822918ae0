#pragma once
// The sections a song is made of, and their names: the song maker writes them into the MIDI
// file's markers, the level generator reads them back to shape each level to its song.
#include <cstdint>
#include <string_view>

namespace songsections {

enum class SectionKind : std::uint8_t { Intro, Verse, Build, Drop, Break, Outro };

constexpr const char* SectionName(SectionKind kind) {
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
    return "Verse";
}

// The kind a marker names; any other text reads as a verse.
constexpr SectionKind SectionFromName(std::string_view text) {
    for (SectionKind k : {SectionKind::Intro, SectionKind::Verse, SectionKind::Build, SectionKind::Drop,
                          SectionKind::Break, SectionKind::Outro})
        if (text == SectionName(k)) return k;
    return SectionKind::Verse;
}

}  // namespace songsections
