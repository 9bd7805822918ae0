#pragma once
// Loads a service's configuration asset: the service type names it with
//     static constexpr const char* ConfigurationName = "ironsource";  using ConfigurationType = ...;
// (inherited by subclasses), and the asset is the JSON text resource of that name.
#include <optional>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "services/core/ServiceTypes.h"

namespace Lumetra::Quillon::Core {

class ConfigurationService : public ServiceObject {
public:
    template <class Service, class Config>
    std::optional<Config> GetConfiguration() const {
        if constexpr (!requires { Service::ConfigurationName; }) {
            return std::nullopt;
        } else {
            return Load<Config>(Service::ConfigurationName);
        }
    }

    template <class Config>
    static std::optional<Config> Load(const std::string& name) {
        auto text = engine::Resources::LoadText(name);
        if (!text) {
            engine::log::Error("Could not found " + name + " asset");
            return std::nullopt;
        }
        auto j = engine::Json::parse(*text, nullptr, false);
        Config config{};
        engine::LoadContext ctx;
        ctx.file = name;
        if (j.is_discarded() || !engine::FieldIO<Config>::Load(j, config, ctx)) {
            engine::log::Error(ctx.error.empty() ? name + ": not valid JSON" : ctx.error);
            return std::nullopt;
        }
        return config;
    }
};

}  // namespace Lumetra::Quillon::Core
