#pragma once
// Pictures loaded from files, by id. The same path loads once and answers the same id.
#include <SDL_render.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Painter.h"

namespace engine::render {

class TextureStore {
public:
    explicit TextureStore(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureStore();
    TextureStore(const TextureStore&) = delete;
    TextureStore& operator=(const TextureStore&) = delete;

    TextureId Load(const std::string& path);
    void Unload(TextureId id);
    // Loads every picture again from its file, keeping its id (after the device lost them).
    void ReloadAll();
    SDL_Texture* Find(TextureId id) const;

private:
    SDL_Renderer* renderer_;
    std::vector<SDL_Texture*> textures_;  // id - 1; nullptr once unloaded
    std::unordered_map<std::string, TextureId> byPath_;
};

}  // namespace engine::render
