#pragma once
// Pictures for the silhouette themes: the coral reef's front layer (white, so the theme's
// palette tints it; its edges brighter than its body) and the aurora's curtains of light (in
// their own colours, drawn over the sky).
#include <string>

bool WriteReef(const std::string& outDir);
bool WriteAurora(const std::string& outDir);
