#pragma once
// "Auto Crack" on the document: the planned lines handed over to the crack network as one undoable
// step (the network replaced, or the drawn lines kept, as planned).

#include "segment/auto_crack.h"

#include <QString>
#include <QStringList>

namespace tess {

class Document;

inline const QString kStepAutoCrack = QStringLiteral("Auto Crack");

// Plans with the document's ready picture and network (on the calling thread). Throws Error when
// the project has no source picture or a setting is out of range.
std::optional<AutoCrackPlan> PlanAutoCrackFor(const Document& doc, const AutoCrackParams& params,
                                              const AutoCrackProgress& progress = {},
                                              PlanLabels labels = PlanLabels::Keep);

// Applies `plan` (ApplyAutoCrack) as one recorded step; the rebuild's listing lines are appended to
// `listing`. On an Error nothing changes and nothing is recorded.
void AutoCrackCommand(Document& doc, const AutoCrackPlan& plan, QStringList& listing, AutoCrackTimes* times = nullptr);

} // namespace tess
