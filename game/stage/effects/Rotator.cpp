/*
 * Adds Speed times the frame time to the object's local rotation each frame, so the turning rate
 * stays the same at any frame rate. The interface version looks up its rectangle on waking and
 * stays still without one.
 */
#include "stage/effects/Rotator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"

ENGINE_REGISTER_COMPONENT(Rotator)
ENGINE_REGISTER_COMPONENT(UIRotator)

void Rotator::DeclareFields(engine::FieldList<Rotator>& f) { f.Add("Speed", &Rotator::Speed); }
void Rotator::Update() { transform().localRotation += Speed * engine::Time::DeltaTime(); }

void UIRotator::DeclareFields(engine::FieldList<UIRotator>& f) { f.Add("Speed", &UIRotator::Speed); }
void UIRotator::Awake() { rect = GetComponent<engine::UIRect>(); }
// The interface rectangle turns with its object's transform.
void UIRotator::Update() {
    if (rect) transform().localRotation += Speed * engine::Time::DeltaTime();
}
