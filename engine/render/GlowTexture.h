#pragma once
#include <SDL_render.h>

namespace engine::render {

// A white disc whose alpha falls from 1 at the centre to 0 at the rim as (1 - d)^2, to be drawn
// tinted and scaled; nullptr (SDL_GetError says why) on failure.
SDL_Texture* CreateGlowTexture(SDL_Renderer* renderer);

}  // namespace engine::render
