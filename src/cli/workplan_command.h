#pragma once
// tessarine-cli workplan DIR [--out PLAN.pdf] [--paper A4|Letter|A3] [--landscape] [--tilelib NAME]
//                            [--scale S] [--tint] [--pieces-per-tile N] [--waste PCT]
// The printable work plan of a project folder (output/work_plan.h). Without --out the plan is
// written into the "Workplans" work folder under the project's name.

#include <QStringList>

#include <cstdio>

namespace tess::cli {

// `args` are the arguments after the command name. Prints the file, the pages and the counts on
// `out` and returns 0; every failure throws tess::Error, and then no file is written.
int RunWorkplan(const QStringList& args, std::FILE* out);

} // namespace tess::cli
