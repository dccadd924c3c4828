/*
 * Runs the autocrack command through the CLI dispatcher on a project made from a generated shapes
 * picture. It checks that the report gives a region count near the one asked for. A repeated seed
 * must write the same network file, while another seed and method must change it. Bad options must
 * exit with status 1, name the option and leave the network file as it was. A fixed run must
 * reproduce known digests of the report, the network file and the preview.
 */
#include "../segment/segment_fixtures.h"
#include "cli_test_support.h"
#include "project/project_folder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

namespace tess::cli {
namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class AutocrackCommand : public ProjectFolderTest {
protected:
    // Creates the project at 700x560 and sets a shapes picture of the same size as its source;
    // each step must exit with status 0.
    void MakeProject()
    {
        ASSERT_EQ(Cli({"new", dir, "--size", "700x560"}).status, 0);
        const QString picture = tmp.filePath(QStringLiteral("shapes.png"));
        ASSERT_TRUE(ShapesPicture(700, 560, 8).save(picture));
        ASSERT_EQ(Cli({"source", dir, picture}).status, 0);
    }
};

TEST_F(AutocrackCommand, CutsTheSourceIntoRegionsTheSameWayForASeed)
{
    MakeProject();
    const CommandResult first = Cli({"autocrack", dir, "--regions", "60", "--seed", "5", "--smooth", "1.5"});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("regions: (\\d+) \\(asked 60\\)")).match(first.out);
    ASSERT_TRUE(m.hasMatch()) << first.out.toStdString();
    // The count may differ from the 60 asked for by up to 9.
    EXPECT_NEAR(m.captured(1).toInt(), 60, 9);
    EXPECT_TRUE(first.out.contains(QStringLiteral("unassigned: 0.")));
    const QByteArray vector = ReadAll(file(kVectorFileName));

    // The regions command sees the same network; the same seed writes the same file again.
    const CommandResult regions = Cli({"regions", dir});
    // The regions listing must show, after "Total", the same count the autocrack report gave.
    EXPECT_TRUE(regions.out.contains(QStringLiteral("Total%1").arg(m.captured(1)))) << regions.out.toStdString();
    ASSERT_EQ(Cli({"autocrack", dir, "--regions", "60", "--seed", "5", "--smooth", "1.5"}).status, 0);
    // The same seed and options give a byte-identical network file.
    EXPECT_EQ(ReadAll(file(kVectorFileName)), vector);
    ASSERT_EQ(Cli({"autocrack", dir, "--regions", "60", "--seed", "6", "--smooth", "1.5", "--method", "seeds"}).status,
              0);
    // Another seed and method must change the file, so the equality above cannot come from a file
    // that never changes.
    EXPECT_NE(ReadAll(file(kVectorFileName)), vector);
}

TEST_F(AutocrackCommand, BadInputChangesNothing)
{
    MakeProject();
    const QByteArray vector = ReadAll(file(kVectorFileName));
    struct Case {
        QStringList args;
        const char* message;
    };
    // The cases are zero and 1002 regions, a non-number, no --regions at all, and bad values for
    // the other options; each error must name the offending option.
    const Case cases[] = {
        {{"--regions", "0"}, "--regions"},
        {{"--regions", "1002"}, "--regions"},
        {{"--regions", "x"}, "--regions"},
        {{}, "--regions"},
        {{"--regions", "50", "--smooth", "-1"}, "--smooth"},
        {{"--regions", "50", "--compactness", "500"}, "--compactness"},
        {{"--regions", "50", "--seed", "-3"}, "--seed"},
        {{"--regions", "50", "--method", "watershed"}, "--method"},
    };
    for (const Case& c : cases) {
        const CommandResult r = Cli(QStringList {"autocrack", dir} + c.args);
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
    }
    // None of the refused runs wrote the network file.
    EXPECT_EQ(ReadAll(file(kVectorFileName)), vector);

    // A project without a source picture.
    const QString bare = tmp.filePath(QStringLiteral("bare"));
    ASSERT_EQ(Cli({"new", bare}).status, 0);
    // bare has no source picture, so the run is refused with a message saying so.
    const CommandResult r = Cli({"autocrack", bare, "--regions", "10"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("source picture"))) << r.err.toStdString();
}

// A run writes the same network, preview and report as before (the report's timings aside).
TEST_F(AutocrackCommand, ARunWritesWhatItWroteBefore)
{
    MakeProject();
    const QString preview = tmp.filePath(QStringLiteral("preview.png"));
    const CommandResult r =
        Cli({"autocrack", dir, "--regions", "40", "--seed", "3", "--keep-lines", "--preview", preview});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QStringList report = r.out.split(QLatin1Char('\n'));
    // Lines starting "seconds:" hold timings that vary between runs, so they are dropped before
    // hashing.
    report.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("seconds:")); });
    const auto digest = [](const QByteArray& bytes) {
        // Only the first 16 hex digits of the SHA-256 are compared.
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16).toStdString();
    };
    // Any change to the report text, the network file or the preview shows as a digest mismatch
    // here.
    EXPECT_EQ(digest(report.join(QLatin1Char('\n')).toUtf8()), "5fd559485eace617") << r.out.toStdString();
    EXPECT_EQ(digest(ReadAll(file(kVectorFileName))), "e9dcdd0a3a3edae7");
    EXPECT_EQ(digest(ReadAll(preview)), "ab2f657f787f9776");
}

} // namespace
} // namespace tess::cli
