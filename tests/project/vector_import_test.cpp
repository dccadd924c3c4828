/*
 * Tests the SVG import command on a new document. A drawing of a circle and two crossing lines is
 * imported at actual size, and the test checks the summary's counts, that the import becomes
 * exactly one undo step, and that undo and redo bring back the networks from before and after it.
 * A drawing that holds only text must then throw an Error that names the file, and it must leave
 * both the step count and the network as they were.
 */
#include "project/vector_import.h"

#include "base/error.h"
#include "project/design_change.h"
#include "project/document.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tess {
namespace {

// Returns the path even when the file cannot be opened; the failed open is only recorded as a test
// failure, so the import that follows reports the missing content.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// An SVG import is one undo step; a refused file records nothing and changes nothing.
TEST(ImportSvgCommand, OneUndoStepAndNothingOnFailure)
{
    Document doc;
    doc.NewProject(QStringLiteral("svg"), 1000, 800, 50.8f);
    const CrackNetwork before = doc.Network;
    QTemporaryDir dir;
    const QString file = WriteFile(dir, QStringLiteral("cross.svg"),
                                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
                                   "<g transform=\"translate(50 50)\"><circle r=\"30\" fill=\"none\" stroke=\"#000\"/>"
                                   "<path d=\"M -45 0 H 45 M 0 -45 V 45\" stroke=\"#000\"/></g></svg>");
    const SvgImportSummary s = ImportSvgCommand(doc, file, SvgPlacement::ActualSize);
    EXPECT_EQ(s.Subpaths, 3);
    EXPECT_EQ(s.PathsBefore, 4);
    EXPECT_EQ(s.PathsAfter, doc.Network.CrackCount());
    EXPECT_GE(s.PathsAfter, 4 + 4 + 4) << "the circle and both lines cut at their four meetings and the middle";
    EXPECT_EQ(doc.History.Count(), 1);
    EXPECT_EQ(doc.History.UndoText(), kStepImportSvg);
    const CrackNetwork after = doc.Network;
    doc.History.Undo();
    EXPECT_TRUE(SameNetwork(doc.Network, before));
    doc.History.Redo();
    EXPECT_TRUE(SameNetwork(doc.Network, after));

    const QString empty = WriteFile(dir, QStringLiteral("words.svg"),
                                    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 9 9\"><text>hi</text></svg>");
    try {
        ImportSvgCommand(doc, empty, SvgPlacement::Fit);
        ADD_FAILURE() << "accepted a drawing without shapes";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("words.svg: no drawable shape"))) << e.what();
    }
    // Still one step: the refused import pushed nothing onto the history.
    EXPECT_EQ(doc.History.Count(), 1);
    EXPECT_TRUE(SameNetwork(doc.Network, after));
}

} // namespace
} // namespace tess
