// Receives the attribution package's answers on the object the game names at initialisation.
#pragma once
#include <string>

#include "engine/core/World.h"

namespace sdk::attribution {

class AttributionCallbacks : public engine::Component {
    ENGINE_COMPONENT(AttributionCallbacks)
public:
    // The conversion data of this install, as JSON ({"af_status":"Organic","is_first_launch":true}).
    void OnConversionDataSuccess(const std::string& json);
    const std::string& ConversionData() const { return conversionData_; }
    int Received() const { return received_; }

private:
    std::string conversionData_;
    int received_ = 0;
};

}  // namespace sdk::attribution
