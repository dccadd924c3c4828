#pragma once
// The four built-in tile ranges: their catalogue texts and colour cards.

#include <QString>

#include <vector>

namespace tess::builtin {

enum class Material { Glass, Smalti, Ceramic, Marble };

struct TileColour {
    const char* code; // catalogue code, also the first word of the tile name
    const char* name;
    unsigned rgb;     // 0xRRGGBB of the body colour
    unsigned vein;    // 0xRRGGBB of veins (marble) or 0 for a shade of the body colour
    bool metal;       // metal leaf under glass (smalti golds and silvers)
};

struct TileRange {
    const char* folder; // folder under "Tilelibs/"
    const char* name;
    Material material;
    int shape; // shape code of the library header
    float width, height; // mm
    float costRaw, costDone, weight;
    const char* brand;
    const char* materialText;
    const char* madeBy;
    const char* deliveryTo;
    const char* moq;
    const char* web;
    const char* notes;
    unsigned seed;
    std::vector<TileColour> colours;
};

const std::vector<TileRange>& BuiltinRanges();

} // namespace tess::builtin
