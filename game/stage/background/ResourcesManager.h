#pragma once
// The flash shapes bullets and warnings draw (pictures), and their optional alternation every
// five seconds. Lives under the persistent root.
#include <string>
#include <vector>

#include "engine/core/Component.h"

class ResourcesManager : public engine::Component {
    ENGINE_COMPONENT(ResourcesManager)
public:
    static constexpr float kAlternateSeconds = 5.0f;

    std::vector<std::string> flashShapes;
    int CurrentShapeIndex = 0;

    static void DeclareFields(engine::FieldList<ResourcesManager>& f);
    void Awake() override;
    void Start() override;

    const std::vector<std::string>& FlashShapes() const { return flashShapes; }
    // The shape in use; empty when the list is empty.
    std::string CurrentShape() const;

private:
    engine::Routine Alternate();
};
