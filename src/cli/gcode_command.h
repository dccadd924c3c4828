#pragma once
// tessarine-cli gcode FILE.plt --out FILE.nc [--size WxH] [--ppi R] [--width W] [--head H]
//                     [--tail T] [--spline]
// Imports a plotter file as the "PLT Loader" does, fitted to the size, and writes the drawing's
// G-code.

#include <QStringList>

#include <cstdio>

namespace tess::cli {

// `args` are the arguments after the command name. Prints a short summary on `out` and returns 0;
// every failure throws tess::Error, and then no file is written.
int RunGcode(const QStringList& args, std::FILE* out);

} // namespace tess::cli
