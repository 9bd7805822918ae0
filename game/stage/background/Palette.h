#pragma once
// Five colours of a theme background.
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace Ravlune::Utils {

struct Palette {
    engine::Color color1;      // the gradient's top ("_Color"), the front layer
    engine::Color color2;      // the gradient's bottom ("_Color1"), the back layer
    engine::Color FrontLayer;  // carried; no transition reads it
    engine::Color BackLayer;   // carried; no transition reads it
    engine::Color Fog;

    static void DeclareFields(engine::FieldList<Palette>& f) {
        f.Add("color1", &Palette::color1)
            .Add("color2", &Palette::color2)
            .Add("FrontLayer", &Palette::FrontLayer)
            .Add("BackLayer", &Palette::BackLayer)
            .Add("Fog", &Palette::Fog);
    }
};

}  // namespace Ravlune::Utils
