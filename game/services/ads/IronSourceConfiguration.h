#pragma once
// The ad package's configuration asset "ironsource": the app keys and whether the player has
// given consent to personalised ads.
#include <string>

#include "engine/core/Fields.h"

namespace Lumetra::Quillon::Core {

struct IronSourceConfiguration {
    std::string appKeyIos;
    std::string appKeyAndroid;
    bool consent = true;
    // The key the package is started with (one key serves every platform we build for now).
    const std::string& GetKey() const { return appKeyAndroid; }
    static void DeclareFields(engine::FieldList<IronSourceConfiguration>& f) {
        f.Add("appKeyIos", &IronSourceConfiguration::appKeyIos)
            .Add("appKeyAndroid", &IronSourceConfiguration::appKeyAndroid)
            .Add("consent", &IronSourceConfiguration::consent);
    }
};

}  // namespace Lumetra::Quillon::Core
