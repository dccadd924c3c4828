#pragma once
// Command dispatch of tessarine-cli. Returns the process exit status: 0 on success, 1 on any error
// (message on `err` as "tessarine-cli: <message>").

#include <QStringList>

#include <cstdio>

namespace tess::cli {

int Run(const QStringList& args, std::FILE* out, std::FILE* err);

} // namespace tess::cli
