#pragma once
// Holds the progression-gated features. None is registered yet, so no look-up finds one; the
// persistent root leaves its slot for this manager empty.
#include <memory>
#include <vector>

#include "meta/profile/BaseFeature.h"

class FeatureManager {
public:
    std::vector<std::shared_ptr<IBaseFeature>> features;

    template <class T>
    T* GetFeature() const {
        return nullptr;
    }
};
