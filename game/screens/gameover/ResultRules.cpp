/*
 * Holds the pure rules that turn progress, speed and lives into what the results screen shows.
 */
#include "screens/gameover/ResultRules.h"

#include "services/analytics/EngineAnalytics.h"

namespace GameOverRules {

Stars StarsFor(float gameProgress, float speedScale) {
    // The progress of 100 passes every star threshold of the screen.
    if (speedScale > 1) return {3, 100};
    return {Talmer::Services::EngineAnalytics::StarsFor(gameProgress), gameProgress};
}

std::string ComplimentFor(int stars, int livesLeft) {
    if (stars < 3) return "N I C E";
    return livesLeft >= kFullLives ? "P E R F E C T !" : "A L L S T A R S !";
}

std::string GemText(int gems) {
    std::string text = "+";
    text += std::to_string(gems);
    return text;
}

}  // namespace GameOverRules
