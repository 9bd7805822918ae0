/*
 * Loads pictures into a vector where id - 1 is the slot, with a map from path to id so that a
 * known path is not read again. Unload and ReloadAll change slots in place, so the ids already
 * handed out keep their meaning.
 */
#include "TextureStore.h"

#include <SDL_image.h>

#include "engine/core/Log.h"

namespace engine::render {

namespace {
// Pictures are stretched to their world size: smooth them on every back end (the software
// renderer of the headless one does not read the scale-quality hint).
void Prepare(SDL_Texture* texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
}
}  // namespace

TextureStore::~TextureStore() {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
}

TextureId TextureStore::Load(const std::string& path) {
    if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
    SDL_Texture* texture = IMG_LoadTexture(renderer_, path.c_str());
    if (!texture) {
        // A failure is not remembered, so the next Load of this path tries the file again.
        log::Warning("[Painter] cannot load picture '" + path + "': " + IMG_GetError());
        return 0;
    }
    Prepare(texture);
    textures_.push_back(texture);
    // Taken after the push, so the first id is 1 and 0 is left to mean failure.
    const auto id = static_cast<TextureId>(textures_.size());
    byPath_.emplace(path, id);
    return id;
}

void TextureStore::Unload(TextureId id) {
    if (id == 0 || id > textures_.size() || !textures_[id - 1]) return;
    SDL_DestroyTexture(textures_[id - 1]);
    // The slot stays empty instead of being erased, which would shift later ids. Loading the path
    // again gives a new id.
    textures_[id - 1] = nullptr;
    std::erase_if(byPath_, [id](const auto& kv) { return kv.second == id; });
}

void TextureStore::ReloadAll() {
    for (const auto& [path, id] : byPath_) {
        SDL_DestroyTexture(textures_[id - 1]);
        textures_[id - 1] = IMG_LoadTexture(renderer_, path.c_str());
        if (textures_[id - 1]) {
            Prepare(textures_[id - 1]);
        } else {
            // The path keeps its id with an empty slot, so a later ReloadAll tries it again.
            log::Warning("[Painter] cannot load picture '" + path + "' again: " + IMG_GetError());
        }
    }
}

SDL_Texture* TextureStore::Find(TextureId id) const {
    return (id == 0 || id > textures_.size()) ? nullptr : textures_[id - 1];
}

}  // namespace engine::render
