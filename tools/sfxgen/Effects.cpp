// Recipes. Pitches are equal-tempered notes; lengths are kept short so effects never mask the
// music's beat.
#include "Effects.h"

#include <array>

#include "Synth.h"

namespace sfxgen {
namespace {

constexpr double C5 = 523.25, E5 = 659.26, G5 = 783.99, A5 = 880.0, B5 = 987.77, C6 = 1046.5, D6 = 1174.66,
                 E6 = 1318.51, G6 = 1567.98, C7 = 2093.0;

std::vector<float> DialogOpen(int rate) {  // a soft rising "pop" of a panel
    Synth s(0.16, rate);
    s.Tone(0, 0.15, 420, 900, Wave::Sine, 0.8, {0.004, 0.05, 0.03});
    s.Tone(0, 0.12, 840, 1800, Wave::Sine, 0.15, {0.004, 0.03, 0.03});
    return s.Finish(kPeak * 0.8);
}

std::vector<float> InterfaceChange(int rate) {  // a swipe from one screen to another
    Synth s(0.26, rate);
    s.Noise(0, 0.25, 600, 4500, 0.6, {0.06, 0.08, 0.08});
    s.Tone(0.02, 0.2, 700, 350, Wave::Triangle, 0.35, {0.01, 0.07, 0.05});
    return s.Finish(kPeak * 0.75);
}

std::vector<float> Purchase(int rate) {  // a bright rising arpeggio with a sparkle on top
    Synth s(0.6, rate);
    const double notes[] = {C6, E6, G6, C7};
    for (int i = 0; i < 4; ++i)
        s.Tone(i * 0.06, 0.5 - i * 0.06, notes[i], notes[i], Wave::Triangle, 0.5, {0.003, 0.12, 0.05});
    s.Bell(0.18, 0.4, C7 * 1.5, 0.2, 0.1, 2.0, 1.0);
    return s.Finish(kPeak);
}

std::vector<float> Equip(int rate) {  // a solid click-clunk, something snapping into place
    Synth s(0.2, rate);
    s.Noise(0, 0.03, 6000, 2000, 0.7, {0.001, 0.008, 0.01});
    s.Tone(0, 0.15, 220, 140, Wave::Sine, 0.9, {0.002, 0.04, 0.04});
    s.Bell(0.02, 0.17, 1200, 0.25, 0.05, 2.7, 1.5);
    return s.Finish(kPeak * 0.85);
}

std::vector<float> FavoriteAdd(int rate) {  // two notes up: a small "yes"
    Synth s(0.3, rate);
    s.Tone(0, 0.1, E5, E5, Wave::Sine, 0.7, {0.004, 0.08, 0.02}, 6, 0.004);
    s.Tone(0.09, 0.2, A5, A5, Wave::Sine, 0.8, {0.004, 0.1, 0.06}, 6, 0.004);
    return s.Finish(kPeak * 0.8);
}

std::vector<float> FavoriteRemove(int rate) {  // the same two notes down: "undone"
    Synth s(0.3, rate);
    s.Tone(0, 0.1, A5, A5, Wave::Sine, 0.7, {0.004, 0.08, 0.02}, 6, 0.004);
    s.Tone(0.09, 0.2, E5, E5, Wave::Sine, 0.8, {0.004, 0.1, 0.06}, 6, 0.004);
    return s.Finish(kPeak * 0.7);
}

std::vector<float> SingleCoin(int rate) {  // the classic two-step pickup ping
    Synth s(0.28, rate);
    s.Tone(0, 0.06, B5, B5, Wave::Square, 0.35, {0.001, 1e9, 0.005});
    s.Tone(0.055, 0.22, E6, E6, Wave::Square, 0.35, {0.001, 0.07, 0.04});
    return s.Finish(kPeak * 0.8);
}

std::vector<float> SeveralCoins(int rate) {  // a shower of pickups
    Synth s(0.7, rate);
    const double times[] = {0.0, 0.07, 0.12, 0.2, 0.26, 0.35, 0.41};
    const double pitch[] = {1.0, 1.12, 0.94, 1.19, 1.06, 1.26, 1.12};
    for (int i = 0; i < 7; ++i) {
        s.Tone(times[i], 0.05, B5 * pitch[i], B5 * pitch[i], Wave::Square, 0.22, {0.001, 1e9, 0.005});
        s.Tone(times[i] + 0.045, 0.22, E6 * pitch[i], E6 * pitch[i], Wave::Square, 0.22, {0.001, 0.06, 0.04});
    }
    return s.Finish(kPeak * 0.85);
}

std::vector<float> GemCount(int rate) {  // a tiny glassy tick, repeated quickly while counting
    Synth s(0.07, rate);
    s.Bell(0, 0.07, 2637, 0.8, 0.02, 1.5, 0.8);
    return s.Finish(kPeak * 0.6);
}

std::vector<float> StarAchieved(int rate) {  // a shimmering major chord that swells out
    Synth s(0.9, rate);
    const double chord[] = {C6, E6, G6};
    for (int i = 0; i < 3; ++i) s.Bell(i * 0.025, 0.85, chord[i], 0.4, 0.3, 3.01, 1.2);
    s.Noise(0, 0.6, 5000, 9000, 0.08, {0.02, 0.2, 0.2});
    return s.Finish(kPeak);
}

std::vector<float> Perfect(int rate) {  // a short fanfare: arpeggio up, then the chord held
    Synth s(1.1, rate);
    const double notes[] = {C5, E5, G5, C6};
    for (int i = 0; i < 4; ++i)
        s.Tone(i * 0.08, 0.12, notes[i], notes[i], Wave::Saw, 0.25, {0.005, 0.1, 0.03});
    for (double hz : {C5, E5, G5, C6})
        s.Tone(0.32, 0.75, hz, hz, Wave::Saw, 0.18, {0.01, 0.35, 0.2}, 5, 0.003);
    s.Bell(0.32, 0.7, C7, 0.15, 0.25);
    return s.Finish(kPeak);
}

std::vector<float> Tap(int rate) {  // a crisp, light click
    Synth s(0.05, rate);
    s.Tone(0, 0.04, 1400, 900, Wave::Sine, 0.8, {0.0005, 0.01, 0.01});
    s.Noise(0, 0.01, 8000, 3000, 0.3, {0.0005, 0.003, 0.004});
    return s.Finish(kPeak * 0.6);
}

std::vector<float> Count(int rate) {  // a clean countdown beep
    Synth s(0.16, rate);
    s.Tone(0, 0.15, A5, A5, Wave::Sine, 0.8, {0.003, 1e9, 0.04});
    s.Tone(0, 0.15, A5 * 2, A5 * 2, Wave::Sine, 0.1, {0.003, 0.05, 0.04});
    return s.Finish(kPeak * 0.7);
}

std::vector<float> Pause(int rate) {  // two muted notes down: everything holds
    Synth s(0.25, rate);
    s.Tone(0, 0.1, E6 / 2, E6 / 2, Wave::Triangle, 0.6, {0.004, 0.06, 0.02});
    s.Tone(0.09, 0.15, A5 / 2, A5 / 2, Wave::Triangle, 0.6, {0.004, 0.06, 0.06});
    return s.Finish(kPeak * 0.7);
}

std::vector<float> Dead(int rate) {  // a heavy falling buzz with an impact
    Synth s(0.8, rate);
    s.Tone(0, 0.75, 220, 50, Wave::Saw, 0.5, {0.005, 0.3, 0.15});
    s.Tone(0, 0.75, 110, 30, Wave::Square, 0.3, {0.005, 0.25, 0.15});
    s.Noise(0, 0.3, 3000, 300, 0.6, {0.001, 0.06, 0.05});
    return s.Finish(kPeak);
}

std::vector<float> ProgressMilestone(int rate) {  // a bright ding marking a star on the bar
    Synth s(0.55, rate);
    s.Bell(0, 0.55, G6, 0.7, 0.15, 2.0, 1.5);
    s.Bell(0.0, 0.55, D6, 0.25, 0.12, 2.0, 1.0);
    return s.Finish(kPeak * 0.8);
}

std::vector<float> FireworkWhistle(int rate) {  // a rocket climbing
    Synth s(0.75, rate);
    s.Tone(0, 0.72, 700, 2600, Wave::Sine, 0.6, {0.05, 1e9, 0.08}, 14, 0.01);
    s.Noise(0, 0.72, 1500, 6000, 0.25, {0.05, 0.4, 0.1});
    return s.Finish(kPeak * 0.7);
}

std::vector<float> FireworkExplode(int rate) {  // a burst with a low thump and crackles
    Synth s(1.2, rate);
    s.Noise(0, 1.15, 5000, 400, 1.0, {0.002, 0.25, 0.2});
    s.Tone(0, 0.4, 90, 45, Wave::Sine, 0.8, {0.002, 0.12, 0.1});
    const double crackles[] = {0.15, 0.22, 0.31, 0.37, 0.46, 0.55, 0.62, 0.74};
    for (double t : crackles) s.Noise(t, 0.015, 9000, 4000, 0.5, {0.0005, 0.004, 0.005});
    return s.Finish(kPeak);
}

const std::array<Effect, 18> kEffects{{
    {"fx-dialog-open", "a dialog or pop-up screen opens or closes", DialogOpen},
    {"fx-interface-change", "the shop or the music browser opens or closes", InterfaceChange},
    {"fx-purchase", "something is unlocked or bought", Purchase},
    {"fx-equip", "a skin or theme is put on", Equip},
    {"fx-favorite-add", "a song is added to the favourites", FavoriteAdd},
    {"fx-favorite-remove", "a song is removed from the favourites", FavoriteRemove},
    {"fx-single-coin", "a gem is collected", SingleCoin},
    {"fx-several-coins", "a gem-counting animation starts", SeveralCoins},
    {"fx-gem-count", "a gem is counted on the results", GemCount},
    {"fx-star-archieved", "a star is shown on the results", StarAchieved},
    {"fx-perfect", "the compliment on the results", Perfect},
    {"fx-tap", "a button appears on the results", Tap},
    {"fx-count", "a second of a countdown", Count},
    {"fx-pause", "the game is paused", Pause},
    {"fx-dead", "the avatar loses its last life", Dead},
    {"fx-progress-milestone", "a star marker of the progress bar appears", ProgressMilestone},
    {"fx-firework-whistle", "a bonus firework is launched", FireworkWhistle},
    {"fx-firework-explode", "a bonus firework bursts", FireworkExplode},
}};

}  // namespace

std::span<const Effect> Effects() { return kEffects; }

}  // namespace sfxgen
