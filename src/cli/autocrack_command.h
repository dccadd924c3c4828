#pragma once
// tessarine-cli autocrack DIR --regions N [--compactness C] [--smooth S] [--seed K] [--keep-lines]
//                             [--method slic|lsc|seeds] [--preview PNG]
// Cuts the project's source picture into about N pieces that follow its shapes and makes their
// borders the crack network (replacing the drawn lines, or keeping them with --keep-lines), as the
// "Auto Crack..." dialog does; saves the network and prints the region count.

#include <QStringList>

#include <cstdio>

namespace tess::cli {

// `args` are the arguments after the command name. Returns 0; every failure throws tess::Error,
// and then no file is changed.
int RunAutocrack(const QStringList& args, std::FILE* out);

} // namespace tess::cli
