// Work folders and the first-run unpacking of the built-in data.
#include "project/work_folders.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "project/builtin_data.h"
#include "tiles/tilelib.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <utility>
#include <vector>

namespace tess {
namespace {

using Entries = std::vector<std::pair<QByteArray, QByteArray>>; // name, contents

// A ZIP archive made with libzip, names stored exactly as given.
QByteArray MakeZip(const QString& scratchFolder, const Entries& entries)
{
    // The archive is built on disk and read back as bytes, because libzip writes it only at
    // zip_close; the old file is removed so that every call starts from an empty archive.
    const QString path = QDir(scratchFolder).filePath(QStringLiteral("made.zip"));
    QFile::remove(path);
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(za, nullptr);
    for (const auto& [name, data] : entries) {
        // With freep 0, libzip does not own the bytes, so each entry's data must stay alive until
        // zip_close; it does, because `entries` outlives the loop.
        zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        // The names are stored verbatim, so entries with "..", backslashes, drive letters or a
        // leading slash reach the extractor unchanged.
        EXPECT_GE(zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8), 0) << name.constData();
    }
    EXPECT_EQ(zip_close(za), 0);
    return ReadWholeFile(path);
}

QByteArray FileBytes(const QString& path) { return ReadWholeFile(path); }

// Each test gets its own temporary root holding an empty Documents folder and a scratch folder for
// building archives.
class FirstRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        docs = root.filePath("Documents");
        QDir().mkpath(docs);
        QDir().mkpath(root.filePath("scratch"));
        // Five entries, one of them a directory entry, so a full unpack writes four files.
        // info.ini is the marker: it comes first in archive order, yet the extractor writes it
        // last.
        archive = MakeZip(root.filePath("scratch"), {
                                                        {"Tilelibs/info.ini", "[head]\ntitle=Test\nver=0.77\n"},
                                                        {"Tilelibs/demo10/", ""},
                                                        {"Tilelibs/demo10/tilelib.dat", "library bytes"},
                                                        {"Tilelibs/demo10/srcmap.jpg", "sheet bytes"},
                                                        {"Tilelibs/glass/tilelib.dat", "glass bytes"},
                                                    });
    }
    // Valid only after the test has assigned `folders` from CreateWorkFolders.
    QString Doc(const QString& rel) const { return QDir(folders.DocFolder).filePath(rel); }

    QTemporaryDir root;
    QString docs;
    QByteArray archive;
    // The manual is passed apart from the archive and written as a file of its own in the doc
    // folder.
    const QByteArray manual = QByteArrayLiteral("%PDF-1.4 manual");
    WorkFolders folders;
};

TEST_F(FirstRun, CreatesTheTreeThenUnpacksOnceOnly)
{
    // The doc folder is the documents path plus a fixed subfolder, and the five work subfolders
    // are created under it.
    folders = CreateWorkFolders(docs);
    EXPECT_EQ(folders.DocFolder, docs + "/Quillon 2026");
    for (const char* sub : {"debug", "Tilelibs", "Patterns", "Projects", "Workplans"})
        EXPECT_TRUE(QFileInfo(Doc(sub)).isDir()) << sub;
    EXPECT_TRUE(QFileInfo(folders.ProjectsFolder).isAbsolute());
    EXPECT_TRUE(QFileInfo(folders.WorkplanFolder).isAbsolute());

    const ExtractResult first = ExtractBuiltinData(folders, archive, manual);
    EXPECT_TRUE(first.ManualWritten);
    EXPECT_EQ(first.FilesWritten, 4);
    EXPECT_EQ(FileBytes(Doc("BrevantManual.pdf")), manual);
    EXPECT_EQ(FileBytes(Doc("Tilelibs/info.ini")), "[head]\ntitle=Test\nver=0.77\n");
    EXPECT_EQ(FileBytes(Doc("Tilelibs/demo10/tilelib.dat")), "library bytes");
    EXPECT_EQ(FileBytes(Doc("Tilelibs/glass/tilelib.dat")), "glass bytes");

    // Second run: nothing is written, even over edited files.
    WriteFileAtomic(Doc("Tilelibs/demo10/tilelib.dat"), "edited");
    WriteFileAtomic(Doc("BrevantManual.pdf"), "edited manual");
    // The marker and the manual both exist, so neither the archive nor the manual is written
    // again; edits survive.
    const ExtractResult second = ExtractBuiltinData(CreateWorkFolders(docs), archive, manual);
    EXPECT_FALSE(second.ManualWritten);
    EXPECT_EQ(second.FilesWritten, 0);
    EXPECT_EQ(FileBytes(Doc("Tilelibs/demo10/tilelib.dat")), "edited");
    EXPECT_EQ(FileBytes(Doc("BrevantManual.pdf")), "edited manual");
}

// Whether to unpack the archive and whether to write the manual are decided separately. Removing
// only the marker rewrites all four archive files, overwriting the edited library. notes.txt is
// left alone because it is not in the archive, and the edited manual stays because it still
// exists.
TEST_F(FirstRun, DeletedMarkerUnpacksAgainOverSameNamedFilesOnly)
{
    folders = CreateWorkFolders(docs);
    ExtractBuiltinData(folders, archive, manual);
    WriteFileAtomic(Doc("Tilelibs/demo10/tilelib.dat"), "edited");
    WriteFileAtomic(Doc("Tilelibs/demo10/notes.txt"), "mine");
    WriteFileAtomic(Doc("BrevantManual.pdf"), "edited manual");
    QFile::remove(Doc("Tilelibs/info.ini"));

    const ExtractResult again = ExtractBuiltinData(folders, archive, manual);
    EXPECT_FALSE(again.ManualWritten);
    EXPECT_EQ(again.FilesWritten, 4);
    EXPECT_EQ(FileBytes(Doc("Tilelibs/demo10/tilelib.dat")), "library bytes");
    EXPECT_EQ(FileBytes(Doc("Tilelibs/demo10/notes.txt")), "mine");
    EXPECT_EQ(FileBytes(Doc("BrevantManual.pdf")), "edited manual");
    EXPECT_TRUE(QFileInfo::exists(Doc("Tilelibs/info.ini")));
}

// The reverse case: with the marker present but the manual gone, only the manual is written and
// FilesWritten is 0, so the edited library is kept.
TEST_F(FirstRun, DeletedManualIsWrittenAloneAgain)
{
    folders = CreateWorkFolders(docs);
    ExtractBuiltinData(folders, archive, manual);
    QFile::remove(Doc("BrevantManual.pdf"));
    WriteFileAtomic(Doc("Tilelibs/glass/tilelib.dat"), "edited");
    const ExtractResult r = ExtractBuiltinData(folders, archive, manual);
    EXPECT_TRUE(r.ManualWritten);
    EXPECT_EQ(r.FilesWritten, 0);
    EXPECT_EQ(FileBytes(Doc("Tilelibs/glass/tilelib.dat")), "edited");
}

TEST_F(FirstRun, MarkerIsWrittenLastSoAFailedUnpackIsRepeated)
{
    folders = CreateWorkFolders(docs);
    // A folder standing where a file must go makes the unpack fail after the marker's turn in the
    // archive order has passed.
    QDir().mkpath(Doc("Tilelibs/glass/tilelib.dat"));
    EXPECT_THROW(ExtractBuiltinData(folders, archive, manual), Error);
    EXPECT_FALSE(QFileInfo::exists(Doc("Tilelibs/info.ini")));

    QDir(Doc("Tilelibs/glass/tilelib.dat")).removeRecursively();
    const ExtractResult r = ExtractBuiltinData(folders, archive, manual);
    // With the blocking folder gone, the next run writes all four files and the marker.
    EXPECT_EQ(r.FilesWritten, 4);
    EXPECT_TRUE(QFileInfo::exists(Doc("Tilelibs/info.ini")));
}

TEST_F(FirstRun, HostileEntryRefusesTheWholeArchive)
{
    folders = CreateWorkFolders(docs);
    // Parent steps with either separator, an absolute path, a drive-letter path and a bare "..".
    // Each one sits between two harmless entries.
    const char* hostile[] = {"../evil.txt", "Tilelibs/../../evil.txt", "/tmp/tessarine-evil.txt", "..\\evil.txt",
                             "Tilelibs\\..\\..\\evil.txt", "C:/evil.txt", ".."};
    for (const char* name : hostile) {
        const QByteArray bad = MakeZip(root.filePath("scratch"), {{"Tilelibs/demo10/tilelib.dat", "good"},
                                                                  {name, "evil"},
                                                                  {"Tilelibs/info.ini", "[head]"}});
        try {
            ExtractBuiltinData(folders, bad, manual);
            ADD_FAILURE() << name << " was accepted";
        } catch (const Error& e) {
            // The message has to name the offending entry.
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(name))) << e.what();
        }
        // Nothing of the archive was written, inside or outside.
        EXPECT_FALSE(QFileInfo::exists(Doc("Tilelibs/demo10/tilelib.dat"))) << name;
        EXPECT_FALSE(QFileInfo::exists(Doc("Tilelibs/info.ini"))) << name;
        EXPECT_FALSE(QFileInfo::exists(docs + "/evil.txt")) << name;
        EXPECT_FALSE(QFileInfo::exists(root.filePath("evil.txt"))) << name;
        EXPECT_FALSE(QFileInfo::exists("/tmp/tessarine-evil.txt")) << name;
    }
}

TEST_F(FirstRun, DamagedArchiveIsAnError)
{
    folders = CreateWorkFolders(docs);
    // Bytes that only begin like a ZIP entry must throw, and no marker may be left behind.
    EXPECT_THROW(ExtractBuiltinData(folders, QByteArrayLiteral("PK\3\4 not really"), manual), Error);
    EXPECT_FALSE(QFileInfo::exists(Doc("Tilelibs/info.ini")));
}

TEST_F(FirstRun, MissingDocumentsFolderFailsOnTheManual)
{
    folders = CreateWorkFolders(root.filePath("Documents/no/such"));
    // Removing the doc folder after creating it leaves the extraction with nowhere to write, so it
    // must throw Error.
    QDir(folders.DocFolder).removeRecursively();
    EXPECT_THROW(ExtractBuiltinData(folders, archive, manual), Error);
}

// The archive this build carries: four libraries, "demo10" among them, each complete.
TEST_F(FirstRun, BuiltinDataUnpacksFourCompleteLibraries)
{
    // Uses the archive and manual compiled into the build, so it is skipped when the build has
    // none.
    if (!HasBuiltinData())
        GTEST_SKIP() << "this build carries no built-in data";
    folders = CreateWorkFolders(docs);
    const ExtractResult r = ExtractBuiltinData(folders);
    EXPECT_TRUE(r.ManualWritten);
    EXPECT_TRUE(FileBytes(Doc("BrevantManual.pdf")).startsWith("%PDF"));
    const QByteArray ini = FileBytes(Doc("Tilelibs/info.ini"));
    EXPECT_TRUE(ini.startsWith("[head]")) << ini.constData();
    EXPECT_TRUE(ini.contains("\ntitle=") && ini.contains("\nver=0.77")) << ini.constData();

    TileLibList list;
    QStringList messages;
    list.ListTileLibs(QStringList{folders.TilelibFolder}, messages);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The listed libraries must number exactly four, and the default chosen among them must be
    // "demo10".
    ASSERT_EQ(list.Count(), 4);
    const int chosen = list.SelectDefaultLib();
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(ShortText(list.Entry(chosen).Head.Name), "demo10");

    for (int i = 0; i < list.Count(); ++i) {
        TileLibrary lib;
        // Each library is loaded at two scales. The tile sheet stays 8000 x 200 either way, while
        // the picker sheet scales.
        for (double scale : {1.0, 1.5}) {
            messages.clear();
            ASSERT_TRUE(lib.LoadTileLib(list, i, scale, messages));
            EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
            const TTileLib& data = lib.CurrentLib();
            EXPECT_GE(data.Count(), 40);
            EXPECT_LE(data.Count(), 60);
            EXPECT_EQ(data.Head.Colors, data.Count());
            EXPECT_EQ(lib.TileSheet().size(), QSize(8000, 200));
            // Rounds up to whole rows of five: 48 tiles give (48 + 4) / 5 = 10 rows, so the picker
            // is 160 x 480 at scale 1 and 240 x 720 at 1.5.
            const int rows = (data.Count() + 4) / 5;
            EXPECT_EQ(lib.PickerSheet().size(), QSize(5 * 32, rows * 48) * scale);
            for (int t = 0; t < data.Count(); ++t) {
                // Tile t is the 100 x 100 square at x = 100t in the first row. SrcRect stores the
                // far corner, while the QRect stores width and height: tile 3 is {300, 0, 400,
                // 100} against QRect(300, 0, 100, 100).
                EXPECT_EQ(data.Tiles[size_t(t)].SrcRect, (TileSheetRect{100 * t, 0, 100 * t + 100, 100}));
                EXPECT_EQ(lib.TileSourceRect(t), QRect(100 * t, 0, 100, 100));
                EXPECT_EQ(data.Tiles[size_t(t)].Color.A, 255);
            }
        }
    }
}

} // namespace
} // namespace tess
