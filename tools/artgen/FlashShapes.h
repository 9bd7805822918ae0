#pragma once
// The flash shapes bullets and warnings show: 128 x 128 white-on-transparent pictures, tinted
// by the renderer when drawn.
#include <string>

bool WriteFlashShapes(const std::string& outDir);
