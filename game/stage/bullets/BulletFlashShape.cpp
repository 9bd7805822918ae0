/*
 * Start puts the current shape on the sprite that Awake found. Without a manager, sprite or shape
 * name the authored picture stays, but the rotation is zeroed either way.
 */
#include "stage/bullets/BulletFlashShape.h"

#include "core/GameContext.h"
#include "engine/graphics/Renderer.h"
#include "stage/background/ResourcesManager.h"

ENGINE_REGISTER_COMPONENT(BulletFlashShape)

void BulletFlashShape::Awake() { sprite_ = GetComponent<engine::SpriteRenderer>(); }

void BulletFlashShape::Start() {
    if (auto* shapes = GameContext::Get<ResourcesManager>(); shapes && sprite_) {
        std::string shape = shapes->CurrentShape();
        if (!shape.empty()) sprite_->sprite = shape;
    }
    transform().SetRotation(0);
}
