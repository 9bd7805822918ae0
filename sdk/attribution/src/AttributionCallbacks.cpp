/*
 * Keeps the latest conversion data, replacing the one before, and counts and logs each delivery.
 */
#include "attribution/AttributionCallbacks.h"

#include "engine/core/Log.h"

namespace sdk::attribution {

ENGINE_REGISTER_COMPONENT(AttributionCallbacks)

void AttributionCallbacks::OnConversionDataSuccess(const std::string& json) {
    conversionData_ = json;
    ++received_;
    engine::log::Info("[Attribution] conversion data: " + json);
}

}  // namespace sdk::attribution
