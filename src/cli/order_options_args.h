#pragma once
// The bill's order options shared by the commands that order tiles (tile-mosaic, workplan):
// "--pieces-per-tile N" and "--waste PCT".

#include "cli/args.h"
#include "tiles/order_bill.h"

#include <QSet>
#include <QString>

namespace tess::cli {

// The option names, to add to a command's value options.
QSet<QString> OrderOptionNames();

// The options given on `cl` over the defaults (2 pieces per tile, 10 % waste), checked with
// CheckOrderOptions; a malformed or out-of-range value throws an Error naming it.
OrderOptions ParseOrderOptions(const CommandLine& cl);

} // namespace tess::cli
