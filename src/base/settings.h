#pragma once
// Program-wide settings that are set at start and changed only from the windows: the display
// options of the crack drawing and the scalars that several subsystems read. The application owns
// one instance; tests make their own.

#include "base/geometry.h"
#include "base/tool_mode.h"

#include <cstdint>

namespace tess {

struct TDisplayOption {
    std::uint8_t ShowLineID = 0; // draw each crack path's index number
    std::uint8_t ShowGrid = 1;   // draw the composition guide over the canvas
    float BaseLineWidth = 2.0f;  // stroke width of crack paths
    AlphaColor LineColor = 0xFF000000;
    AlphaColor LineBorderColor = 0xFF191970;
    AlphaColor LineSelectedColor = 0xFF00FF00;
    AlphaColor RegionSelectedColor = 0xFF00FF00;
    AlphaColor LineSingleHeadColor = 0xFFEE82EE;
};

// Parameters of the tearer random walk: heading drift and step length, in radians and pixels.
struct TearerSettings {
    float AngleMean = 0.0f;
    float AngleDev = 0.1f;
    float StepMean = 20.0f;
    float StepDev = 0.1f;
};

struct Settings {
    TDisplayOption DisplayOption;
    TearerSettings TearerParams;
    float SceneScale = 1.0f;   // device pixels per logical unit of the canvas
    float DisplayScale = 1.0f; // the display-scale track bar
    Tool ToolMode = Tool::Spline;
    int NewPointType = 0;
    bool ArraySwitch = true;
    int PhotoSampleSize = 50;
    int RegionSampleSize = 30;
    float CellPlanScale = 2.0f;
    float FillerScale = 0.5f;
};

// Writes the defaults into a display-options record.
inline void ResetDisplayOptions(TDisplayOption& option) { option = TDisplayOption{}; }

} // namespace tess
