// What keeps a project whole on the command line: one writer at a time, `new` leaving nothing on
// a full disk, `info` checking the cell plan, and numbers checked where they enter.
#include "cli/commands.h"
#include "cli_test_support.h"

#include "../support/file_size_limit.h"
#include "base/binary_io.h"
#include "base/project_lock.h"
#include "project/project_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace tess::cli {
namespace {

class WriterSafety : public ProjectFolderTest {};

TEST_F(WriterSafety, AWriterIsRefusedWhileAnotherProcessHoldsTheProject)
{
    // The project starts with one drawn line, and its two files are read here so that they can be
    // compared byte for byte after the refused writers have run.
    ASSERT_EQ(Cli({"new", dir, "--size", "1000x1000"}).status, 0);
    ASSERT_EQ(Cli({"draw", dir, "polyline", "0,500 1000,500"}).status, 0);
    const QByteArray vector = ReadWholeFile(file(kVectorFileName));
    const QByteArray plan = ReadWholeFile(file(kCellPlanFileName));

    // Another Tessarine (a child process) has the project open.
    int ready[2], release[2];
    // The ready pipe lets the parent wait until the child holds the lock, so the writers cannot
    // run first and win. The release pipe keeps the child blocked in read(), with the lock held,
    // until the parent writes to it.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The lock is taken before the byte is written to ready, so when the parent's read
        // returns, the project is already held.
        const auto lock = ProjectLock::ForFolder(dir);
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // The expected refusal names the child's pid, the process that holds the lock, not the pid of
    // the test process that runs Cli.
    const QString inUse = QStringLiteral("tessarine-cli: %1 is in use by another Tessarine (pid %2)\n").arg(dir).arg(pid);
    // The source image need not exist. The whole of stderr must equal the in-use message, so the
    // refusal has to come before any check of the path it was given.
    const QStringList writers[] = {
        {"draw", dir, "polyline", "500,0 500,1000"},
        {"trim", dir},
        {"fill", dir, "--size", "40"},
        {"source", dir, tmp.filePath(QStringLiteral("any.png"))},
        {"tile-mosaic", dir},
    };
    for (const QStringList& args : writers) {
        const CommandResult r = Cli(args);
        // Each writer must exit with status 1 and print exactly the in-use line, with nothing else
        // on stderr.
        EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.err.toStdString(), inUse.toStdString()) << args.join(' ').toStdString();
    }
    // Readers work while it is held.
    const CommandResult info = Cli({"info", dir});
    // info and regions only read, so they must succeed while the lock is held.
    EXPECT_EQ(info.status, 0) << info.err.toStdString();
    EXPECT_EQ(Cli({"regions", dir}).status, 0);
    (void)!::write(release[1], &c, 1);
    // waitpid reaps the child, so its lock is gone before the race trials begin.
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
    // Both files are unchanged, so no refused writer wrote anything before it was turned away.
    EXPECT_EQ(ReadWholeFile(file(kVectorFileName)), vector);
    EXPECT_EQ(ReadWholeFile(file(kCellPlanFileName)), plan);

    // Writers started together: each either draws its line or is refused; no line is lost.
    for (int trial = 0; trial < 5; ++trial) {
        // The path count is taken from the text after "paths: " up to the end of that line. If
        // that line is missing, toInt gives 0.
        const int before = Cli({"info", dir}).out.section(QStringLiteral("paths: "), 1).section('\n', 0, 0).toInt();
        pid_t kids[2];
        const char* lines[2] = {"100,0 100,1000", "0,100 1000,100"};
        for (int k = 0; k < 2; ++k) {
            kids[k] = ::fork();
            // Each child calls Run directly, sends both streams to /dev/null and passes Run's
            // return value out as its exit status.
            if (kids[k] == 0) {
                std::FILE* null = std::fopen("/dev/null", "w");
                ::_exit(tess::cli::Run({QStringLiteral("draw"), dir, QStringLiteral("polyline"), QString::fromLatin1(lines[k]),
                             QStringLiteral("--no-snap")},
                            null, null));
            }
        }
        int ok = 0;
        for (pid_t kid : kids) {
            ::waitpid(kid, &status, 0);
            // A child counts as a success only if it exited normally with status 0. A child killed
            // by a signal is a failure.
            ok += WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        // At least one of the two racing writers must succeed. The other may be refused with the
        // in-use error.
        ASSERT_GE(ok, 1);
        const int after = Cli({"info", dir}).out.section(QStringLiteral("paths: "), 1).section('\n', 0, 0).toInt();
        // Each drawn line adds paths; a lost update would leave only one line's worth.
        EXPECT_EQ(after > before, true);
        if (ok == 2) {
            // Four or more new paths show that both lines are in the file. A lost update would
            // show a smaller rise.
            EXPECT_GE(after - before, 4) << "both lines drawn, both kept";
        }
        ASSERT_EQ(Cli({"trim", dir}).status, 0);
    }
}

TEST_F(WriterSafety, NewOnAFullDiskLeavesNoFileBehind)
{
    {
        // The limit lasts only for this block, so later calls can write normally again.
        const testing::FileSizeLimit full(100); // "Prjcfg.dat" alone needs 292 bytes
        const CommandResult r = Cli({"new", dir});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QLatin1String("File too large"))) << r.err.toStdString();
    }
    // The folder that new created is removed again when new fails.
    EXPECT_FALSE(QFileInfo::exists(dir));
    // An existing empty folder stays, and stays empty.
    ASSERT_TRUE(QDir().mkpath(dir));
    {
        const testing::FileSizeLimit full(100);
        EXPECT_EQ(Cli({"new", dir}).status, 1);
    }
    // Hidden entries count too, so a leftover dot file, such as a lock file, would fail this
    // check.
    EXPECT_TRUE(QDir(dir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // Once the limit is lifted, new succeeds in the same folder, so the failed attempt left
    // nothing in its way.
    EXPECT_EQ(Cli({"new", dir}).status, 0);
}

TEST_F(WriterSafety, ProjectFilesThatAreNoFilesOrTooLargeAreRefusedAtOnce)
{
    ASSERT_EQ(Cli({"new", dir, "--size", "600x400"}).status, 0);
    const QByteArray vector = ReadWholeFile(file(kVectorFileName));

    // Random bytes as the cell plan: info checks it like every reader.
    WriteFileAtomic(file(kCellPlanFileName), QByteArray::fromHex("6092535200000000ffffffff"));
    CommandResult r = Cli({"info", dir});
    EXPECT_EQ(r.status, 1);
    // The error must name the cell plan file, so the user can tell which file was refused.
    EXPECT_TRUE(r.err.contains(kCellPlanFileName)) << r.err.toStdString();
    WriteFileAtomic(file(kCellPlanFileName), QByteArray(4, '\0'));

    // /dev/zero and a 3 GB file in place of the network.
    ASSERT_TRUE(QFile::remove(file(kVectorFileName)));
    // /dev/zero never ends, so it must be refused for not being a regular file, before any of it
    // is read.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file(kVectorFileName)));
    for (const char* command : {"info", "fill"}) {
        r = Cli({command, dir});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QLatin1String("not a regular file"))) << r.err.toStdString();
    }
    ASSERT_TRUE(QFile::remove(file(kVectorFileName)));
    {
        QFile big(file(kVectorFileName));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // 3 << 30 is 3221225472 bytes. The file is sparse, so it takes almost no disk space, but
        // the size check must still refuse it without reading it.
        ASSERT_TRUE(big.resize(qint64(3) << 30)); // sparse
    }
    r = Cli({"info", dir});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("holds at most"))) << r.err.toStdString();
    ASSERT_TRUE(QFile::remove(file(kVectorFileName)));
    // The vector file is put back, so the folder ends as a valid project.
    WriteFileAtomic(file(kVectorFileName), vector);
}

TEST_F(WriterSafety, NumbersAreCheckedWhereTheyEnter)
{
    ASSERT_EQ(Cli({"new", dir, "--size", "600x400"}).status, 0);
    const QByteArray vector = ReadWholeFile(file(kVectorFileName));
    const QString plt = tmp.filePath(QStringLiteral("a.plt"));
    WriteFileAtomic(plt, "IN;PU0,0;PD100,100;PU;\n");
    // Each case pairs a command with the text its error must contain. Each one is out of range: a
    // ppi far below 1, or above 10000, or a point far outside the 600 x 400 frame.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"new", tmp.filePath("a"), "--ppi", "1e-45"}, "within 1..10000 pixels per inch"},
        {{"new", tmp.filePath("b"), "--ppi", "0.5"}, "within 1..10000 pixels per inch"},
        {{"new", tmp.filePath("c"), "--ppi", "20000"}, "within 1..10000 pixels per inch"},
        {{"gcode", plt, "--out", tmp.filePath("a.nc"), "--ppi", "1e-40"}, "within 1..10000 pixels per inch"},
        {{"draw", dir, "polyline", "-1e9,200 1e9,200"}, "lies too far outside the 600 x 400 project"},
        {{"draw", dir, "spline", "10,10 300,1000"}, "300,1000 lies too far outside"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Cli(c.args);
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
    }
    // Nothing that was refused may change the project or create an output: the vector file is
    // unchanged, and the folders a, b, c and the file a.nc do not exist.
    EXPECT_EQ(ReadWholeFile(file(kVectorFileName)), vector);
    for (const char* name : {"a", "b", "c", "a.nc"})
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QLatin1String(name))));
    // Just outside the frame is still a line.
    EXPECT_EQ(Cli({"draw", dir, "polyline", "-50,200 650,200"}).status, 0);
}

} // namespace
} // namespace tess::cli
