#pragma once
// The pictures of the "Paper Dunes" theme: layered cut-paper dunes under a sky, one picture per
// palette for each layer (the theme cross-fades them when its palette changes), plus the white
// sky and horizon pictures that the theme tints.
#include <string>

bool WritePaperDunes(const std::string& outDir);
