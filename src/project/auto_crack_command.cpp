/*
 * Runs Auto Crack on a document: PlanAutoCrackFor checks for a ready source picture and then plans
 * against it and the network, and AutoCrackCommand applies a finished plan as one recorded network
 * step.
 */
#include "project/auto_crack_command.h"

#include "base/error.h"
#include "project/document.h"

namespace tess {

std::optional<AutoCrackPlan> PlanAutoCrackFor(const Document& doc, const AutoCrackParams& params,
                                              const AutoCrackProgress& progress, PlanLabels labels)
{
    // Either a cleared flag or a null bitmap stops planning before any work is done.
    if (!doc.ReadyHasPicture || doc.SrcReadyBitmap.isNull())
        throw Error(QStringLiteral("Auto Crack needs a source picture: load one and apply a crop first"));
    return PlanAutoCrack(doc.SrcReadyBitmap, doc.Network, params, progress, labels);
}

void AutoCrackCommand(Document& doc, const AutoCrackPlan& plan, QStringList& listing, AutoCrackTimes* times)
{
    // ApplyAutoCrack is all or nothing, so a failure records nothing.
    doc.Record(kStepAutoCrack, kPartNetwork, [&] { ApplyAutoCrack(doc.Network, plan, listing, times); });
}

} // namespace tess
