// tessarine-cli's project commands driven through the dispatcher, on temporary folders.
#include "cli/commands.h"
#include "cli_test_support.h"

#include "base/binary_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace tess::cli {
namespace {

class ProjectCommands : public ProjectFolderTest {};

TEST_F(ProjectCommands, NewWritesTheThreeFilesAndInfoReadsThem)
{
    // new writes three files: the project settings, an empty cell plan and the frame's border
    // paths; the sizes below pin each format.
    ASSERT_EQ(Cli({"new", dir, "--name", "Garden", "--size", "1200x900", "--ppi", "100"}).status, 0);
    EXPECT_EQ(QFileInfo(file("Prjcfg.dat")).size(), 292);
    // A new cell plan is four zero bytes, matching the "cells: 0" that info reports.
    EXPECT_EQ(ReadWholeFile(file("cellplan.Celldata")), QByteArray(4, '\0'));
    // Four border paths of two points: 4 + 4 * (14 + 3 * 16) bytes.
    EXPECT_EQ(QFileInfo(file("vector.VLdata")).size(), 4 + 4 * (14 + 48));

    const CommandResult info = Cli({"info", dir});
    ASSERT_EQ(info.status, 0) << info.err.toStdString();
    // info reads back the name, size and ppi given to new, the four border paths, and no regions
    // or cells yet.
    EXPECT_EQ(info.out, QStringLiteral("name: Garden\nwidth: 1200\nheight: 900\nppi: 100\npaths: 4\nregions: 0\ncells: 0\n"));
}

TEST_F(ProjectCommands, LineAcrossTheFrameTrimsToTwoRegions)
{
    ASSERT_EQ(Cli({"new", dir, "--size", "1000x1000"}).status, 0);
    // A spline from near the left border to near the right one, splitting the frame into an upper
    // and a lower part.
    ASSERT_EQ(Cli({"draw", dir, "spline", "10,500 400,450 600,550 990,500"}).status, 0);
    ASSERT_EQ(Cli({"trim", dir}).status, 0);
    const CommandResult regions = Cli({"regions", dir, "--preview", tmp.filePath(QStringLiteral("preview.png"))});
    ASSERT_EQ(regions.status, 0) << regions.err.toStdString();
    // Total2 and no unassigned area: the two regions cover the whole frame.
    EXPECT_TRUE(regions.out.endsWith(QStringLiteral("Total2\nUnassigned area: 0.0 %\n"))) << regions.out.toStdString();
    QImage preview(tmp.filePath(QStringLiteral("preview.png")));
    ASSERT_EQ(preview.size(), QSize(1000, 1000));
    EXPECT_EQ(preview.pixel(10, 10), 0xFFFFFFFFu);      // outside the frame
    // (500, 200) is above the line and (500, 800) below it, so the preview colours them
    // differently.
    EXPECT_NE(preview.pixel(500, 200), preview.pixel(500, 800)); // the two regions differ
}

TEST_F(ProjectCommands, SnappedPolylineClosesOnBorderAndTearerIsSeeded)
{
    ASSERT_EQ(Cli({"new", dir, "--size", "1000x1000"}).status, 0);
    // Ends 10 pixels from the border corners snap onto them.
    ASSERT_EQ(Cli({"draw", dir, "polyline", "60,60 500,500 940,940"}).status, 0);
    // A tearer with a fixed seed; the same commands in a second project below must give identical
    // bytes.
    ASSERT_EQ(Cli({"draw", dir, "tearer", "50,200 950,200", "--seed", "3"}).status, 0);
    const QByteArray first = ReadWholeFile(file("vector.VLdata"));

    QTemporaryDir other;
    const QString dir2 = other.filePath(QStringLiteral("p"));
    ASSERT_EQ(Cli({"new", dir2, "--size", "1000x1000"}).status, 0);
    ASSERT_EQ(Cli({"draw", dir2, "polyline", "60,60 500,500 940,940"}).status, 0);
    ASSERT_EQ(Cli({"draw", dir2, "tearer", "50,200 950,200", "--seed", "3"}).status, 0);
    // Drawing with the same seed is repeatable: both vector files match byte for byte.
    EXPECT_EQ(ReadWholeFile(QDir(dir2).filePath(QStringLiteral("vector.VLdata"))), first);

    const CommandResult regions = Cli({"regions", dir});
    EXPECT_TRUE(regions.out.contains(QStringLiteral("Total"))) << regions.out.toStdString();
    // The regions report must not end with a total of zero.
    EXPECT_FALSE(regions.out.endsWith(QStringLiteral("Total0\n")));
}

TEST_F(ProjectCommands, BadInputFailsWithAMessageAndChangesNothing)
{
    ASSERT_EQ(Cli({"new", dir}).status, 0);
    const QByteArray vector = ReadWholeFile(file("vector.VLdata"));
    // Bad commands: an existing project, zero ppi, an oversized or unreadable size, a single
    // point, an unknown shape, a bad coordinate, a --sharp index past the points, a tearer with
    // three points, a missing project, a trim with no folder, an unknown option and an unknown
    // command.
    const QStringList bad[] = {
        {"new", dir},                                    // already a project
        {"new", tmp.filePath("x"), "--ppi", "0"},
        {"new", tmp.filePath("y"), "--size", "20000x10"},
        {"new", tmp.filePath("z"), "--size", "axb"},
        {"draw", dir, "spline", "100,100"},              // one point
        {"draw", dir, "circle", "1,1 2,2"},
        {"draw", dir, "spline", "1,1 2,oops"},
        {"draw", dir, "spline", "100,100 200,200", "--sharp", "5"},
        {"draw", dir, "tearer", "1,1 2,2 3,3"},
        {"draw", tmp.filePath("missing"), "spline", "1,1 5,5"},
        {"trim"},
        {"info", dir, "--bogus"},
        {"frobnicate"},
    };
    for (const QStringList& args : bad) {
        const CommandResult r = Cli(args);
        EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
        // Every error message starts with the program name prefix.
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("tessarine-cli: "))) << r.err.toStdString();
    }
    // The project's vector file is unchanged, and the folders x and y named by the refused new
    // commands must not appear.
    EXPECT_EQ(ReadWholeFile(file("vector.VLdata")), vector);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("x")));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("y")));
}

// Lines from a file: the same network as one draw call per line, loaded and saved once.
TEST_F(ProjectCommands, DrawFileGivesTheNetworkOfOneCallPerLine)
{
    // Seven lines covering each shape kind and the --no-snap, --seed and --sharp options.
    const QList<QStringList> lines = {
        {"spline", "10,300 400,250 800,350 990,300"},
        {"polyline", "600,10 600,990", "--no-snap"},
        {"polygon", "700,600 850,620 800,760"},
        {"ellipse", "300,700 360,700 300,660"},
        {"closed-spline", "200,150 300,150 300,220 200,220"},
        {"tearer", "60,800 950,820", "--seed", "3"},
        {"spline", "100,100 200,400 300,100", "--sharp", "1"},
    };
    QFile f(tmp.filePath("lines.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A comment and a blank line first, which the reader must skip.
    f.write("# a garden\n\n");
    for (const QStringList& l : lines) {
        QStringList quoted = l;
        // The point list, the second field, goes in double quotes so its spaces stay inside one
        // argument.
        quoted[1] = '"' + quoted[1] + '"';
        // Fields are joined by two spaces, with a trailing comment and a CRLF ending, to exercise
        // the line reader's handling of whitespace, comments and line ends.
        f.write((quoted.join("  ") + "   # note\r\n").toUtf8());
    }
    f.close();

    ASSERT_EQ(Cli({"new", dir, "--size", "1000x1000"}).status, 0);
    const CommandResult batch = Cli({"draw", dir, "--file", tmp.filePath("lines.txt")});
    ASSERT_EQ(batch.status, 0) << batch.err.toStdString();
    // The output reports all seven lines as read.
    EXPECT_TRUE(batch.out.startsWith(QStringLiteral("lines: 7\npaths: "))) << batch.out.toStdString();

    const QString single = tmp.filePath(QStringLiteral("single"));
    ASSERT_EQ(Cli({"new", single, "--size", "1000x1000"}).status, 0);
    // The same lines as separate draw commands on a second project.
    for (const QStringList& l : lines)
        ASSERT_EQ(Cli(QStringList{"draw", single} + l).status, 0) << l.join(' ').toStdString();
    // Batch and one-by-one drawing must save the same vector file.
    EXPECT_EQ(ReadWholeFile(file("vector.VLdata")), ReadWholeFile(QDir(single).filePath("vector.VLdata")));
}

// All or nothing: a bad line, found while reading or while drawing, names its line and leaves the
// project as it was.
TEST_F(ProjectCommands, DrawFileFailsWholeNamingTheLine)
{
    ASSERT_EQ(Cli({"new", dir, "--size", "1000x1000"}).status, 0);
    const QByteArray vector = ReadWholeFile(file("vector.VLdata"));
    struct Case {
        const char* text;
        const char* where;
    } cases[] = {
        {"spline \"10,10 500,500\"\n# fine so far\npolyline \"1,1 2,oops\"\n", ":3: "},
        {"spline \"10,10 500,500\"\ncircle \"1,1 2,2\"\n", ":2: "},
        {"\n\n\npolygon \"1,1 5,5 9,1\n", ":4: "},                  // quote not closed
        {"ellipse \"100,100 150,100\" --sharp 7\n", ":1: "},            // no such point
        {"spline \"10,10 500,500\" --file x\n", ":1: "},                // not a line option
        {"spline \"10,10 500,500\"\ntearer \"300,300 301,300\" --seed 1\n", ":2: "}, // no walk: fails drawing
    };
    for (const Case& c : cases) {
        QFile f(tmp.filePath("bad.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        const CommandResult r = Cli({"draw", dir, "--file", tmp.filePath("bad.txt")});
        EXPECT_EQ(r.status, 1) << c.text;
        EXPECT_TRUE(r.err.contains(tmp.filePath("bad.txt") + c.where)) << r.err.toStdString();
        // After every failing case the vector file is unchanged, even when earlier lines of the
        // same file were valid.
        EXPECT_EQ(ReadWholeFile(file("vector.VLdata")), vector) << c.text;
    }
    // A missing lines file is refused, and so is a shape given on the command line together with
    // --file.
    EXPECT_EQ(Cli({"draw", dir, "--file", tmp.filePath("missing.txt")}).status, 1);
    EXPECT_EQ(Cli({"draw", dir, "spline", "1,1 5,5", "--file", tmp.filePath("bad.txt")}).status, 1);
    EXPECT_EQ(ReadWholeFile(file("vector.VLdata")), vector);
}

TEST(Cli, HelpAndVersion)
{
    const CommandResult help = Cli({"--help"});
    EXPECT_EQ(help.status, 0);
    // The help text must include the usage of the regions command.
    EXPECT_TRUE(help.out.contains(QStringLiteral("regions DIR")));
    const CommandResult version = Cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("tessarine-cli ")));
}

} // namespace
} // namespace tess::cli

namespace tess::cli {
namespace {

// The tile-library list comes from the work folders under the documents folder, unpacked on first
// use like the desktop program does.
TEST(TilelibsCommand, ListsTheBuiltInLibrariesAndShowsInformation)
{
    QTemporaryDir home;
    // HOME points at an empty temporary folder and XDG_CONFIG_HOME is cleared, so the command
    // starts from a fresh home folder.
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    const CommandResult list = Cli({"tilelibs"});
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    // Empty output means this build has no built-in libraries, so the test is skipped rather than
    // failed.
    if (list.out.isEmpty())
        GTEST_SKIP() << "this build carries no built-in data";
    EXPECT_TRUE(list.out.contains(QStringLiteral("demo10 : 20")));
    // Four line feeds in the listing: four libraries are listed.
    EXPECT_EQ(list.out.count(QLatin1Char('\n')), 4);

    const CommandResult info = Cli({"tilelibs", "--info", "demo10"});
    ASSERT_EQ(info.status, 0);
    EXPECT_TRUE(info.out.startsWith(QStringLiteral("-= demo10 =-\n")));
    // The information block for demo10 is 19 lines long.
    EXPECT_EQ(info.out.count(QLatin1Char('\n')), 19);

    const CommandResult missing = Cli({"tilelibs", "--info", "no such library"});
    // An unknown library name is refused and named in the error.
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("no such library")));
}

} // namespace
} // namespace tess::cli
