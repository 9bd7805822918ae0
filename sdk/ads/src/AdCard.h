// The package's own object: advances the network once a frame in real time and shows the card of
// the ad being shown (and the banner) on a canvas above every other.
#pragma once
#include "engine/core/World.h"

namespace engine {
class UIImage;
class UIText;
}  // namespace engine

namespace sdk::ads {

class AdCard : public engine::Component {
    ENGINE_COMPONENT(AdCard)
public:
    static constexpr int kSortingOrder = 30000;
    void Awake() override;
    void Update() override;

private:
    void Refresh();

    engine::Ref<engine::GameObject> card_, banner_;
    engine::Ref<engine::UIText> title_, countdown_, hint_, bannerText_;
    engine::Ref<engine::UIImage> progress_;
};

}  // namespace sdk::ads
