#pragma once
// tessarine-cli demo: a complete design from built-in data only.

#include <QStringList>

#include <cstdio>

namespace tess::cli {

int RunDemo(const QStringList& args, std::FILE* out);

} // namespace tess::cli
