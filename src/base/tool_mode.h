#pragma once
// The drawing tools of the editor canvas (Settings::ToolMode). The values are the described tool
// numbers, which the tool buttons use as their ids; 0 and 6 are no tool.

#include <cstdint>
#include <optional>

namespace tess {

enum class Tool : std::uint8_t {
    LinePicker = 1,   // "Line": toggles the selection of crack paths
    RegionPicker = 2, // "Region": selects the region under the pointer
    Spline = 3,       // "Spline" (the tool at start)
    Polyline = 4,     // "Polyline"
    Tearer = 5,       // "Tearer": random-walk crack toward the pointer
    Ellipse = 7,      // "Ellipse": first click, latest click and pointer
    ClosedSP = 8,     // "ClosedSP": closed spline region
    Polygon = 9,      // "Polygon"
    Magnifier = 10,   // magnifier (icon only)
};

// The tool's number (a button id).
inline constexpr int ToolId(Tool tool) { return int(tool); }

// The tool numbered `id`; nothing for a number that is no tool (0, 6, below 1, above 10).
inline constexpr std::optional<Tool> ToolFromId(int id)
{
    switch (id) {
    case 1: return Tool::LinePicker;
    case 2: return Tool::RegionPicker;
    case 3: return Tool::Spline;
    case 4: return Tool::Polyline;
    case 5: return Tool::Tearer;
    case 7: return Tool::Ellipse;
    case 8: return Tool::ClosedSP;
    case 9: return Tool::Polygon;
    case 10: return Tool::Magnifier;
    default: return std::nullopt;
    }
}

} // namespace tess
