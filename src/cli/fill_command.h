#pragma once
// tessarine-cli fill DIR [--region K|all] [--shape N] [--size W,H] [--spacing S] [--seed N]
// Automatic tile filling of a project folder: the regions are rebuilt from the loaded network, the
// chosen region (or every region) is packed with tiles of the shape and size as the Tile Filler's
// "Auto Fill" does, and the cell plan is saved. One line per region,
// "region K tiles T coverage C", then a total line.

#include <QStringList>

#include <cstdio>

namespace tess::cli {

// `args` are the arguments after the command name. Returns 0; every failure throws tess::Error,
// and then no file is changed.
int RunFill(const QStringList& args, std::FILE* out);

} // namespace tess::cli
