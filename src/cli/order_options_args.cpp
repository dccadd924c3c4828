/*
 * Maps --pieces-per-tile and --waste onto OrderOptions: each given value replaces its default, and
 * the result is checked with CheckOrderOptions before it is returned.
 */
#include "cli/order_options_args.h"

namespace tess::cli {

// Callers add these names to the value options they pass to ParseCommandLine, so ParseOrderOptions
// can find them.
QSet<QString> OrderOptionNames()
{
    return {QStringLiteral("pieces-per-tile"), QStringLiteral("waste")};
}

OrderOptions ParseOrderOptions(const CommandLine& cl)
{
    OrderOptions order;
    if (cl.has(QStringLiteral("pieces-per-tile")))
        order.PiecesPerTile = ParseInt(cl.value(QStringLiteral("pieces-per-tile")), QStringLiteral("--pieces-per-tile"));
    if (cl.has(QStringLiteral("waste")))
        order.WastePercent = ParseFloat(cl.value(QStringLiteral("waste")), QStringLiteral("--waste"));
    CheckOrderOptions(order);
    return order;
}

} // namespace tess::cli
