/*
 * Chooses a title once, at start, and writes it to the label on the same object; later song
 * changes are not followed.
 */
#include "screens/menu/TitleBinding.h"

#include "core/GameContext.h"
#include "engine/graphics/UI.h"
#include "songs/AudioManager.h"

ENGINE_REGISTER_COMPONENT(TitleBinding)

void TitleBinding::Start() {
    auto* label = GetComponent<engine::UIText>();
    if (!label) return;
    GameState* game = GameContext::State();
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    // The tutorial comes first, even when CustomSong is set.
    if (game && game->TutorialMode) {
        label->text = "Tutorial";
    } else if (CustomSong) {
        if (catalogue && catalogue->Song) label->text = catalogue->Song->name;
    } else if (catalogue) {
        if (auto song = catalogue->GetCurrentSong()) label->text = song->Name;
    }
}
