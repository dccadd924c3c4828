#pragma once
// tessarine-cli commands for vector files: import-svg and export.

#include <QStringList>

#include <cstdio>

namespace tess::cli {

// import-svg DIR FILE.svg [--fit|--actual-size]
int RunImportSvg(const QStringList& args, std::FILE* out);
// export DIR --svg OUT.svg | --pdf OUT.pdf
int RunExport(const QStringList& args, std::FILE* out);

} // namespace tess::cli
