/*
 * Compares the model's lives with those of the previous frame and records each one lost as a hit,
 * so a gain passes without an event.
 */
#include "autoplay/RunWatch.h"

#include "autoplay/RunRecord.h"
#include "autoplay/SceneLookup.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayModel.h"

ENGINE_REGISTER_COMPONENT(RunWatch)

void RunWatch::LateUpdate() {
    GameplayModel* model = FindKept(model_);
    if (!model) return;
    const int lives = model->Life;
    if (lives_ >= 0 && lives < lives_) {
        GameplayController* controller = FindKept(controller_);
        const std::string by = controller ? controller->LastObstacle : std::string();
        // One hit per life: a fall from 3 to 1 within a frame records 2 left, then 1 left.
        for (int left = lives_ - 1; left >= lives; --left)
            RunRecord::Hit(engine::Time::FrameCount(), left, by);
        engine::log::Info("Autoplay: hit by " + by + ", " + std::to_string(lives) + " lives left");
    }
    lives_ = lives;
}
