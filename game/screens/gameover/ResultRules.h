#pragma once
// What a finished run is worth on the results screen: its stars and the progress they stand for,
// the compliment, and the gem text.
#include <string>

namespace GameOverRules {

struct Stars {
    int count = 0;       // 0-3
    float progress = 0;  // percent of the song the stars were given for
};

// 99 % and more: 3 stars, 66 %: 2, 30 %: 1, else 0. An endless run (speed above 1) always earns
// 3 stars, and counts as the whole song.
Stars StarsFor(float gameProgress, float speedScale);

// With 3 stars: "P E R F E C T !" when no life was lost, else "A L L S T A R S !"; otherwise "N I C E".
std::string ComplimentFor(int stars, int livesLeft);

// Lives at the start of a fresh run: a run that still has them all lost none.
inline constexpr int kFullLives = 5;

// "+" followed by the gems won.
std::string GemText(int gems);

}  // namespace GameOverRules
