/*
 * Tests the auto-crack command on a document with a ready picture and one drawn line. A plan is
 * made from the parameters and applied with a listing, and the result must be a single undo step
 * that restores and reapplies the network exactly; planning without a source picture throws.
 */
#include "project/auto_crack_command.h"

#include "../segment/segment_fixtures.h"
#include "base/error.h"
#include "crack/line_paths.h"
#include "project/design_change.h"
#include "project/document.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tess {
namespace {

TEST(AutoCrackCommand, OneUndoStepEitherWay)
{
    // Both settings run the same checks; they differ only in how much of the vertical line at x
    // 300 must survive.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        Document doc;
        doc.NewProject(QStringLiteral("t"), 600, 480, 50.8f);
        doc.SrcReadyBitmap = ShapesPicture(600, 480, 4);
        doc.ReadyHasPicture = true;
        Tooline line;
        line.LineType = TLineType::LTpolyline;
        line.AddCtrlPoint(TPointF {300, 20}, kSmoothPointType);
        line.AddCtrlPoint(TPointF {300, 460}, kSmoothPointType);
        AddPolylineAsPaths(doc.Network, line);
        const CrackNetwork before = doc.Network;

        AutoCrackParams params;
        params.Regions = 40;
        params.KeepLines = keep;
        const auto plan = PlanAutoCrackFor(doc, params);
        ASSERT_TRUE(plan);
        QStringList listing;
        AutoCrackCommand(doc, *plan, listing);
        // The region count is a target, so it is checked within 6 of the 40 asked for.
        EXPECT_NEAR(doc.Network.RegionCount(), 40, 6);
        EXPECT_EQ(listing.last(), QStringLiteral("Total%1").arg(doc.Network.RegionCount()));
        // Kept, the line still runs inside the frame from y 50 to 430 (in pieces); replaced, it is gone.
        double onLine = 0;
        // Adds up the segments lying exactly on x 300; kept, they total 430 - 50 = 380.
        for (const TcrackPathA& p : doc.Network.CrackPaths)
            for (int k = 0; k + 1 < p.ct; ++k)
                if (p.pn[k].P.x == 300.0f && p.pn[k + 1].P.x == 300.0f)
                    onLine += std::abs(double(p.pn[k + 1].P.y) - p.pn[k].P.y);
        if (keep)
            EXPECT_NEAR(onLine, 380.0, 1e-3);
        else
            EXPECT_LT(onLine, 300.0);
        const CrackNetwork after = doc.Network;

        // Whichever setting, the command is one history entry.
        ASSERT_EQ(doc.History.Count(), 1);
        EXPECT_EQ(doc.History.UndoText(), kStepAutoCrack);
        doc.History.Undo();
        EXPECT_TRUE(SameNetwork(doc.Network, before));
        doc.History.Redo();
        EXPECT_TRUE(SameNetwork(doc.Network, after));
    }
}

TEST(AutoCrackCommand, NeedsASourcePicture)
{
    Document doc;
    doc.NewProject(QStringLiteral("t"), 400, 300, 50.8f);
    // A new project has no picture loaded, so planning refuses.
    EXPECT_THROW(PlanAutoCrackFor(doc, AutoCrackParams {}), Error);
}

} // namespace
} // namespace tess
