#pragma once
// "Auto Fill All Regions": every region of the document (or the listed ones) packed with tiles on
// worker threads while a window-modal progress dialog with "Cancel" shows how many are done; the
// cells are then saved region after region in one undoable step, and a message sums it up.

#include "tiles/auto_fill.h"

#include <functional>
#include <vector>

class QProgressDialog;
class QWidget;

namespace tess {

class DocumentSession;
struct Prompts;

inline const QString kStepAutoFillAll = QStringLiteral("Auto Fill All Regions");

// The summary message: "Auto Fill: 52 of 52 regions filled, 3012 tiles placed, coverage 0.712."
QString AutoFillSummaryText(const AutoFillSummary& summary);

// Starts the fill and returns at once with its progress dialog (a child of `parent`, deleted when
// the fill ends), or nullptr when there is nothing to fill (a message says so). The worker reads
// copies of the regions; the session's document is touched only on the user-interface thread, once
// the packing is done: its cell plan changes as one undo step (kStepAutoFillAll), and only when
// every region fits in the plan. The outcome is shown through `prompts` (summary message, "cancelled"
// message, or error), then `done` is called with the summary: Cancelled set when cancelled or
// when the regions changed meanwhile (nothing changed then), Regions empty on an error.
// `prompts` must outlive the fill. `regions` empty means every region.
QProgressDialog* StartAutoFillAll(QWidget* parent, DocumentSession& session, const AutoFillParams& params,
                                  const Prompts& prompts, std::function<void(const AutoFillSummary&)> done,
                                  std::vector<int> regions = {});

} // namespace tess
