// Tile-library record, listing, information text and loading.
#include "tiles/tilelib.h"

#include "base/binary_io.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <climits>
#include <cstring>

namespace tess {
namespace {

// ---- a file image built by hand from the layout tables, independent of the writer ----

struct RawFile {
    // This is a zero-filled file image of kTileLibSize bytes. Each setter copies a value's raw
    // bytes to a byte offset. str writes a length byte followed by the text. The offsets come from
    // the layout, not from the writer.
    QByteArray bytes = QByteArray(kTileLibSize, '\0');

    void i32(int offset, std::int32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }
    void f32(int offset, float v) { std::memcpy(bytes.data() + offset, &v, 4); }
    void f64(int offset, double v) { std::memcpy(bytes.data() + offset, &v, 8); }
    void u8(int offset, std::uint8_t v) { bytes[offset] = char(v); }
    void str(int offset, const char* text)
    {
        const int n = int(std::strlen(text));
        bytes[offset] = char(n);
        std::memcpy(bytes.data() + offset + 1, text, size_t(n));
    }
    // Tile record i starts at 852 + 428 * i.
    static int rec(int i, int field) { return 852 + 428 * i + field; }
};

// Every header field gets its own value, so a field read from the wrong offset shows up. The
// header runs up to the tile count at 848.
RawFile KnownFile()
{
    RawFile f;
    f.i32(0, 314160);
    f.i32(4, 202301);
    f.i32(8, 60);
    f.i32(12, 0);
    f.f32(16, 20.0f);
    f.f32(20, 12.5f);
    f.f32(28, 8.5f);
    f.f32(32, 12.25f);
    f.f32(36, 1.75f);
    f.i32(44, 100);
    f.i32(48, 80);
    f.i32(68, 2);
    f.f64(72, 46037.75); // 2026-01-15 18:00
    f.str(80, "stored/folder/");
    f.str(336, "Glass");
    f.str(387, "Calle Vetri");
    f.str(438, "Vitreous glass");
    f.str(489, "Calle Vetri srl");
    f.str(540, "Worldwide");
    f.str(591, "1 sheet");
    f.str(642, "https://tiles.example.com/glass");
    f.str(743, "Frost proof");
    f.i32(848, 2);
    // Record fields, by offset within the record: InUse at 0, SrcRect at 4..16, Index at 20, the
    // source file at 100, colour bytes R, G, B, A and luma at 356..360, Enabled at 368, and the
    // name at 376. Tile 1's red, at 852 + 428 + 356 = 1636, is 11.
    for (int i = 0; i < 2; ++i) {
        f.i32(RawFile::rec(i, 0), 1);
        f.i32(RawFile::rec(i, 4), 100 * i);
        f.i32(RawFile::rec(i, 8), 0);
        f.i32(RawFile::rec(i, 12), 100 * i + 100);
        f.i32(RawFile::rec(i, 16), 100);
        f.i32(RawFile::rec(i, 20), i);
        f.str(RawFile::rec(i, 100), i == 0 ? "tiles/g00.png" : "tiles/g01.png");
        f.u8(RawFile::rec(i, 356), std::uint8_t(10 + i));
        f.u8(RawFile::rec(i, 357), 20);
        f.u8(RawFile::rec(i, 358), 30);
        f.u8(RawFile::rec(i, 359), 255);
        f.u8(RawFile::rec(i, 360), 18);
        f.u8(RawFile::rec(i, 368), std::uint8_t(i == 0 ? 1 : 0));
        f.str(RawFile::rec(i, 376), i == 0 ? "Snow" : "Coal");
    }
    return f;
}

TEST(TileLibFormat, ReadsEveryFieldAtItsOffset)
{
    const TTileLib lib = TileLibFromBytes(KnownFile().bytes, QStringLiteral("known"));
    const TTileLibHead& h = lib.Head;
    EXPECT_EQ(h.Signature1, 314160);
    EXPECT_EQ(h.Signature2, 202301);
    EXPECT_EQ(h.Shape, 60);
    EXPECT_EQ(h.SizeUnit, 0);
    EXPECT_EQ(h.TileWidth, 20.0f);
    EXPECT_EQ(h.TileHeight, 12.5f);
    EXPECT_EQ(h.CostRaw, 8.5f);
    EXPECT_EQ(h.CostDone, 12.25f);
    EXPECT_EQ(h.Weight, 1.75f);
    EXPECT_EQ(h.PixelWidth, 100);
    EXPECT_EQ(h.PixelHeight, 80);
    EXPECT_EQ(h.Colors, 2);
    EXPECT_EQ(h.LastUpdate, 46037.75);
    EXPECT_EQ(ShortText(h.Folder), "stored/folder/");
    EXPECT_EQ(ShortText(h.Name), "Glass");
    EXPECT_EQ(ShortText(h.Brand), "Calle Vetri");
    EXPECT_EQ(ShortText(h.Material), "Vitreous glass");
    EXPECT_EQ(ShortText(h.MadeBy), "Calle Vetri srl");
    EXPECT_EQ(ShortText(h.DeliveryTo), "Worldwide");
    EXPECT_EQ(ShortText(h.MOQ), "1 sheet");
    EXPECT_EQ(ShortText(h.Web), "https://tiles.example.com/glass");
    EXPECT_EQ(ShortText(h.Notes), "Frost proof");

    ASSERT_EQ(lib.Count(), 2);
    const TTileRec& t = lib.Tiles[1];
    EXPECT_EQ(t.InUse, 1);
    EXPECT_EQ(t.SrcRect, (TileSheetRect{100, 0, 200, 100}));
    EXPECT_EQ(t.Index, 1);
    EXPECT_EQ(ShortText(t.SourceFile), "tiles/g01.png");
    // The colour bytes are read as stored. Luma 18 is taken from the file, not recomputed.
    EXPECT_EQ(t.Color, (TColor5{11, 20, 30, 255, 18}));
    EXPECT_EQ(t.Enabled, 0);
    EXPECT_EQ(ShortText(t.TileName), "Coal");
    EXPECT_EQ(lib.Tiles[0].Enabled, 1);
}

TEST(TileLibFormat, WritesTheSameBytesAsTheLayoutTables)
{
    const RawFile known = KnownFile();
    // Reading and then writing must give the hand-built image back byte for byte. This means the
    // writer uses the same offsets and leaves every other byte zero.
    const QByteArray written = TileLibToBytes(TileLibFromBytes(known.bytes, QStringLiteral("known")));
    ASSERT_EQ(written.size(), kTileLibSize);
    EXPECT_TRUE(written == known.bytes);
}

TEST(TileLibFormat, ShortStringLengthIsClampedToTheField)
{
    RawFile f = KnownFile();
    // Name starts at 336 and the next string starts at 387, leaving 50 text bytes. TileName starts
    // at 376 in a 428-byte record, leaving 51.
    f.u8(336, 255); // Name holds at most 50 characters
    std::memset(f.bytes.data() + 337, 'n', 50);
    f.u8(RawFile::rec(0, 376), 200); // TileName holds at most 51
    std::memset(f.bytes.data() + RawFile::rec(0, 377), 't', 51);
    const TTileLib lib = TileLibFromBytes(f.bytes, QStringLiteral("long"));
    EXPECT_EQ(ShortText(lib.Head.Name), QString(50, QLatin1Char('n')));
    EXPECT_EQ(ShortText(lib.Tiles[0].TileName), QString(51, QLatin1Char('t')));
}

TEST(TileLibFormat, ShortFileFillsOnlyWhatItHolds)
{
    const RawFile known = KnownFile();
    // Cut inside the second record: the first is whole, the second keeps only its first 20 bytes.
    const TTileLib lib = TileLibFromBytes(known.bytes.left(852 + 428 + 20), QStringLiteral("short"));
    ASSERT_EQ(lib.Count(), 2);
    EXPECT_EQ(ShortText(lib.Tiles[0].TileName), "Snow");
    EXPECT_EQ(lib.Tiles[1].SrcRect, (TileSheetRect{100, 0, 200, 100}));
    EXPECT_EQ(lib.Tiles[1].Index, 0);
    EXPECT_EQ(lib.Tiles[1].Enabled, 0);

    // A header alone: no count stored, no tiles.
    const TTileLib head = TileLibFromBytes(known.bytes.left(400), QStringLiteral("head"));
    EXPECT_EQ(head.Count(), 0);
    EXPECT_EQ(ShortText(head.Head.Name), "Glass");
    EXPECT_EQ(ShortText(head.Head.Material), QString());
}

TEST(TileLibFormat, CountOutsideTheTableIsRefused)
{
    // Counts of -1 and 1002 are refused while 1001 is accepted, so the accepted range is 0..1001.
    // The header-only reader enforces the same limit.
    for (std::int32_t count : {-1, 1002, INT_MAX, INT_MIN}) {
        RawFile f = KnownFile();
        f.i32(848, count);
        EXPECT_THROW(TileLibFromBytes(f.bytes, QStringLiteral("bad")), Error) << count;
        EXPECT_THROW(TileLibHeadFromBytes(f.bytes, QStringLiteral("bad")), Error) << count;
    }
    RawFile full = KnownFile();
    full.i32(848, 1001);
    EXPECT_EQ(TileLibFromBytes(full.bytes, QStringLiteral("full")).Count(), 1001);

    TTileLib tooMany;
    tooMany.Tiles.resize(1002);
    // The writer refuses 1002 tiles, so WriteCount below has to patch bad counts in directly.
    EXPECT_THROW(TileLibToBytes(tooMany), Error);
}

TEST(TileLibFormat, ShapeAndUnitNames)
{
    const struct {
        int code;
        const char* name;
    } shapes[] = {{0, "Square"}, {10, "Round"},     {20, "Leaf"},    {30, "Triangle"}, {40, "Rhombus"},
                  {41, "Pave"},  {42, "Trapezium"}, {60, "Hexagon"}, {80, "Octagon"},  {50, ""},
                  {-1, ""},      {1, ""}};
    // Only the listed codes have names. Gaps such as 50, and values below 0, give an empty name.
    for (const auto& s : shapes)
        EXPECT_EQ(ShapeName(s.code), QString::fromLatin1(s.name)) << s.code;
    // Units 0..2 are named. Any other value gives "Unknown".
    EXPECT_EQ(UnitName(0), "mm");
    EXPECT_EQ(UnitName(1), "inch");
    EXPECT_EQ(UnitName(2), "pixel");
    EXPECT_EQ(UnitName(3), "Unknown");
    EXPECT_EQ(UnitName(-1), "Unknown");
}

TEST(TileLibInfo, NineteenLinesOfAKnownHeader)
{
    const TTileLibHead h = TileLibFromBytes(KnownFile().bytes, QStringLiteral("known")).Head;
    const QStringList expected = {
        "-= Glass =-",
        "Material: Vitreous glass",
        "Colors: 2",
        "Shape: Hexagon",
        "Size: 20.00,12.50mm",
        "Pixel Size: W100, H80",
        "-------",
        "Brand: Calle Vetri",
        "Made by: Calle Vetri srl",
        "Web: https://tiles.example.com/glass",
        "-------",
        "Cost of 1000 (Raw): 8.50 $",
        "Cost of 1000 (Done): 12.25 $",
        "Weight of 1000 : 1.75 Kg",
        "Delivery to: Worldwide",
        "MOQ: 1 sheet",
        "Notes: Frost proof",
        "-------",
        "Last Update: 15 Jan 2026",
    };
    EXPECT_EQ(LibInfoText(h, QLocale::c()), expected);
    EXPECT_EQ(LibLine(h, QLocale::c()), "Glass : 20.00 x 12.50");

    // The system's decimal separator and short date format.
    const QStringList german = LibInfoText(h, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german[4], "Size: 20,00,12,50mm");
    EXPECT_EQ(german[11], "Cost of 1000 (Raw): 8,50 $");
    EXPECT_EQ(german[18], "Last Update: 15.01.26");
    EXPECT_EQ(LibLine(h, QLocale(QLocale::German, QLocale::Germany)), "Glass : 20,00 x 12,50");

    // Costs above 1000 carry no group separator; an unknown shape leaves the line bare.
    TTileLibHead other = h;
    other.CostRaw = 1234.5f;
    other.Shape = 50;
    other.SizeUnit = 7;
    // A NaN date leaves the Last Update line with nothing after its label.
    other.LastUpdate = std::nan("");
    const QStringList lines = LibInfoText(other, QLocale::c());
    EXPECT_EQ(lines[3], "Shape: ");
    EXPECT_EQ(lines[4], "Size: 20.00,12.50Unknown");
    EXPECT_EQ(lines[11], "Cost of 1000 (Raw): 1234.50 $");
    EXPECT_EQ(lines[18], "Last Update: ");
}

TEST(TileLibSheets, SwatchFileNameFollowsTheScale)
{
    const struct {
        double scale;
        const char* file;
    } cases[] = {{1.0, "pickermap3248.bmp"}, {1.25, "pickermap4060.bmp"}, {1.5, "pickermap4872.bmp"},
                 {2.0, "pickermap6496.bmp"}};
    // Each scale picks its own swatch file name. Scale 2.0 is named here even though no test
    // folder holds that file.
    for (const auto& c : cases)
        EXPECT_EQ(SwatchFileName(c.scale), QString::fromLatin1(c.file)) << c.scale;
}

// ---- libraries on disk ----

class TileLibFolders : public ::testing::Test {
protected:
    // The library list also searches the working folder, so each test runs in a fresh empty one.
    // TearDown restores the previous working folder.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        oldCwd = QDir::currentPath();
        // An empty working folder, so only what a test makes is found.
        ASSERT_TRUE(QDir().mkpath(root.filePath("cwd")));
        QDir::setCurrent(root.filePath("cwd"));
        tilelibs = root.filePath("Tilelibs");
        QDir().mkpath(tilelibs);
    }
    void TearDown() override { QDir::setCurrent(oldCwd); }

    // A library folder with `count` tiles at 100 * i, named `name`, tiles of `size` mm.
    static void MakeLib(const QString& folder, const QString& name, float size = 20.0f, int count = 3)
    {
        QDir().mkpath(folder);
        TTileLib lib;
        lib.Head.Signature1 = kTileLibSignature1;
        lib.Head.Signature2 = kTileLibSignature2;
        lib.Head.TileWidth = size;
        lib.Head.TileHeight = size;
        SetShortText(lib.Head.Name, name);
        SetShortText(lib.Head.Folder, QStringLiteral("C:\\somewhere\\else\\"));
        for (int i = 0; i < count; ++i) {
            TTileRec t;
            t.InUse = 1;
            t.Index = i;
            t.SrcRect = {100 * i, 0, 100 * i + 100, 100};
            t.Enabled = 1;
            lib.Tiles.push_back(t);
        }
        WriteFileAtomic(folder + "/tilelib.dat", TileLibToBytes(lib));
    }
    // The default 300 x 100 sheet holds MakeLib's three 100-pixel tiles at x = 0, 100 and 200.
    static void MakeSheet(const QString& file, QRgb color, int w = 300, int h = 100)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(file));
    }
    // This overwrites the tile count at offset 848 in place, getting past TileLibToBytes, which
    // refuses such counts.
    static void WriteCount(const QString& folder, std::int32_t count)
    {
        QFile f(folder + "/tilelib.dat");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(848);
        f.write(reinterpret_cast<const char*>(&count), 4);
    }

    // The temporary folder and everything the test made in it go away when the fixture is
    // destroyed.
    QTemporaryDir root;
    QString oldCwd;
    QString tilelibs;
};

TEST_F(TileLibFolders, EmptySearchGivesAnEmptyList)
{
    TileLibList list;
    QStringList messages;
    list.ListTileLibs(tilelibs, messages);
    EXPECT_TRUE(list.IsEmpty());
    // With nothing listed there is no default. Loading index -1 then fails and leaves nothing
    // loaded.
    EXPECT_EQ(list.SelectDefaultLib(), -1);
    EXPECT_TRUE(messages.isEmpty());

    TileLibrary current;
    EXPECT_FALSE(current.LoadTileLib(list, list.SelectDefaultLib(), 1.0, messages));
    EXPECT_FALSE(current.IsLoaded());
}

TEST_F(TileLibFolders, ListsWorkingFolderFirstThenTheLibraryFolder)
{
    MakeLib(root.filePath("cwd/here"), "Local", 10.0f);
    MakeLib(tilelibs + "/b_glass", "Glass", 20.0f);
    MakeLib(tilelibs + "/a_marble", "Marble", 18.5f);
    QDir().mkpath(tilelibs + "/not_a_library");

    TileLibList list;
    QStringList messages;
    list.ListTileLibs(tilelibs, messages);
    // The working folder's library comes first. The library folder follows in folder-name order,
    // so a_marble precedes b_glass even though it was made later.
    EXPECT_EQ(list.Lines(QLocale::c()),
              (QStringList{"Local : 10.00 x 10.00", "Marble : 18.50 x 18.50", "Glass : 20.00 x 20.00"}));
    EXPECT_TRUE(messages.isEmpty());
    // The working folder's library carries a relative folder; the header's Folder is rewritten.
    EXPECT_EQ(list.Entry(0).Folder, "here/");
    EXPECT_EQ(ShortText(list.Entry(0).Head.Folder), "here/");
    EXPECT_EQ(list.Entry(2).Folder, tilelibs + "/b_glass/");
}

TEST_F(TileLibFolders, LibraryInTheSearchedFolderItselfIsListedThroughDot)
{
    MakeLib(tilelibs, "Loose");
    TileLibList list;
    QStringList messages;
    list.ListTileLibs(QStringList{tilelibs}, messages);
    ASSERT_EQ(list.Count(), 1);
    // A tilelib.dat placed directly in the searched folder is listed through a "." entry.
    EXPECT_EQ(list.Entry(0).Folder, tilelibs + "/./");
}

TEST_F(TileLibFolders, Demo10IsTheDefaultEvenWhenNotFirstAndTheLaterOfTwo)
{
    MakeLib(tilelibs + "/a", "Glass");
    MakeLib(tilelibs + "/b", "demo10", 10.0f, 2);
    MakeLib(tilelibs + "/c", "demo100");
    MakeLib(tilelibs + "/d", "demo10", 12.0f, 5);
    MakeLib(tilelibs + "/e", "Demo10");
    TileLibList list;
    QStringList messages;
    list.ListTileLibs(tilelibs, messages);
    ASSERT_EQ(list.Count(), 5);
    const int chosen = list.SelectDefaultLib();
    // The match is exact and case-sensitive, so "demo100" and "Demo10" are passed over. Of the two
    // "demo10" entries, the later one, index 3 (folder d), wins.
    EXPECT_EQ(chosen, 3);

    TileLibrary current;
    ASSERT_TRUE(current.LoadTileLib(list, chosen, 1.0, messages));
    // Five tiles show the load came from folder d, not from b with its two tiles.
    EXPECT_EQ(current.CurrentLib().Count(), 5);
    EXPECT_EQ(current.Folder(), tilelibs + "/d/");
}

TEST_F(TileLibFolders, FirstLibraryIsTheDefaultWithoutDemo10)
{
    MakeLib(tilelibs + "/a", "Glass");
    MakeLib(tilelibs + "/b", "Stone");
    TileLibList list;
    QStringList messages;
    list.ListTileLibs(tilelibs, messages);
    EXPECT_EQ(list.SelectDefaultLib(), 0);
}

TEST_F(TileLibFolders, BadCountIsRefusedFromListAndLoad)
{
    MakeLib(tilelibs + "/good", "Good");
    MakeLib(tilelibs + "/huge", "Huge");
    WriteCount(tilelibs + "/huge", 5000);
    MakeLib(tilelibs + "/negative", "Negative");
    WriteCount(tilelibs + "/negative", -3);

    TileLibList list;
    QStringList messages;
    list.ListTileLibs(tilelibs, messages);
    EXPECT_EQ(list.Lines(QLocale::c()), QStringList{"Good : 20.00 x 20.00"});
    // There is one message per refused library, naming the file and the bad count.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains("huge/tilelib.dat") && messages[0].contains("5000")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains("-3"));

    // Loading it directly leaves the current library as it was.
    TileLibrary current;
    MakeSheet(tilelibs + "/good/srcmap.bmp", qRgb(0, 0, 255));
    ASSERT_TRUE(current.ReadTileLib(tilelibs + "/good/tilelib.dat", 1.0, messages));
    messages.clear();
    // A failed read leaves the previously loaded library and its sheet in place.
    EXPECT_FALSE(current.ReadTileLib(tilelibs + "/huge/tilelib.dat", 1.0, messages));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(ShortText(current.CurrentLib().Head.Name), "Good");
    EXPECT_FALSE(current.TileSheet().isNull());
}

TEST_F(TileLibFolders, MoreThan501LibrariesListTheFirst501AndSaySo)
{
    // Header-only files keep this quick; a short file is a valid library.
    for (int i = 0; i < kMaxTileLibs + 2; ++i) {
        const QString folder = tilelibs + QString::asprintf("/lib%04d", i);
        QDir().mkpath(folder);
        TTileLib lib;
        SetShortText(lib.Head.Name, QStringLiteral("L%1").arg(i));
        // Each file is cut at the start of the tile records, which is still a valid library with
        // no tiles.
        WriteFileAtomic(folder + "/tilelib.dat", TileLibToBytes(lib).left(kTileRecsOffset));
    }
    TileLibList list;
    QStringList messages;
    list.ListTileLibs(tilelibs, messages);
    EXPECT_EQ(list.Count(), kMaxTileLibs);
    // The zero-padded folder names sort in number order, so L0 to L500 fill the list.
    EXPECT_EQ(ShortText(list.Entry(kMaxTileLibs - 1).Head.Name), "L500");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("2 more tile libraries")) << messages[0].toStdString();
}

TEST_F(TileLibFolders, JpegSheetIsPreferredOverBmp)
{
    const QString lib = tilelibs + "/both";
    MakeLib(lib, "Both");
    MakeSheet(lib + "/srcmap.jpg", qRgb(255, 0, 0));
    MakeSheet(lib + "/srcmap.bmp", qRgb(0, 0, 255));
    // When both srcmap files exist, the JPEG path is returned.
    EXPECT_EQ(TileSheetPath(lib + "/"), lib + "/srcmap.jpg");

    TileLibrary current;
    QStringList messages;
    ASSERT_TRUE(current.ReadTileLib(lib + "/tilelib.dat", 1.0, messages));
    // JPEG is lossy, so the red is checked with margins rather than exactly.
    const QColor c = QColor::fromRgba(current.TileSheet().pixel(150, 50));
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.blue(), 50);
    // The loaded sheet is held as ARGB32 whatever file it came from.
    EXPECT_EQ(current.TileSheet().format(), QImage::Format_ARGB32);

    QFile::remove(lib + "/srcmap.jpg");
    ASSERT_TRUE(current.ReadTileLib(lib + "/tilelib.dat", 1.0, messages));
    // Once the JPEG is gone, the BMP's exact blue is read.
    EXPECT_EQ(current.TileSheet().pixel(150, 50), qRgb(0, 0, 255));
}

TEST_F(TileLibFolders, SwatchSheetIsChosenByScale)
{
    const QString lib = tilelibs + "/scaled";
    MakeLib(lib, "Scaled");
    MakeSheet(lib + "/srcmap.bmp", qRgb(1, 2, 3));
    MakeSheet(lib + "/pickermap3248.bmp", qRgb(9, 9, 9), 160, 48);
    MakeSheet(lib + "/pickermap4060.bmp", qRgb(9, 9, 9), 200, 60);
    MakeSheet(lib + "/pickermap4872.bmp", qRgb(9, 9, 9), 240, 72);
    const struct {
        double scale;
        QSize size;
    } cases[] = {{1.0, {160, 48}}, {1.25, {200, 60}}, {1.5, {240, 72}}};
    for (const auto& c : cases) {
        TileLibrary current;
        QStringList messages;
        ASSERT_TRUE(current.ReadTileLib(lib + "/tilelib.dat", c.scale, messages));
        EXPECT_EQ(current.PickerSheet().size(), c.size) << c.scale;
        EXPECT_TRUE(messages.isEmpty());
    }
}

TEST_F(TileLibFolders, MissingSheetLoadsEmptyNotThePreviousLibrarysSheet)
{
    MakeLib(tilelibs + "/with", "With");
    MakeSheet(tilelibs + "/with/srcmap.bmp", qRgb(0, 255, 0));
    MakeSheet(tilelibs + "/with/pickermap3248.bmp", qRgb(0, 255, 0), 160, 48);
    MakeLib(tilelibs + "/without", "Without");

    TileLibrary current;
    QStringList messages;
    ASSERT_TRUE(current.ReadTileLib(tilelibs + "/with/tilelib.dat", 1.0, messages));
    // A non-empty source rect shows the sheet from "with" was loaded. The next read must not keep
    // it.
    EXPECT_FALSE(current.TileSourceRect(0).isEmpty());
    EXPECT_TRUE(messages.isEmpty());

    ASSERT_TRUE(current.ReadTileLib(tilelibs + "/without/tilelib.dat", 1.0, messages));
    EXPECT_EQ(ShortText(current.CurrentLib().Head.Name), "Without");
    EXPECT_TRUE(current.TileSheet().isNull());
    EXPECT_TRUE(current.PickerSheet().isNull());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(current.TileSourceRect(i).isEmpty()) << i;
    // Two messages are expected, one for each missing picture. The first names srcmap.bmp.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains("srcmap.bmp") && messages[0].contains("flat"));

    // A sheet that is not a picture counts as missing.
    QFile junk(tilelibs + "/without/srcmap.jpg");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a jpeg");
    junk.close();
    messages.clear();
    ASSERT_TRUE(current.ReadTileLib(tilelibs + "/without/tilelib.dat", 1.0, messages));
    EXPECT_TRUE(current.TileSheet().isNull());
    EXPECT_TRUE(messages[0].contains("cannot be read as a picture"));
}

TEST_F(TileLibFolders, SourceRectangleIsCutToTheSheet)
{
    const QString lib = tilelibs + "/rects";
    QDir().mkpath(lib);
    TTileLib data;
    // These rects are checked against a 300 x 100 sheet below.
    const TileSheetRect rects[] = {
        {0, 0, 100, 100},              // inside
        {250, 50, 350, 150},           // hangs over the right and bottom edges
        {-20, -10, 30, 40},            // hangs over the left and top edges
        {400, 0, 500, 100},            // wholly outside
        {80, 80, 20, 20},              // inside out
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, // absurd
        {10, 10, 10, 60},              // no width
    };
    for (const TileSheetRect& r : rects) {
        TTileRec t;
        t.SrcRect = r;
        data.Tiles.push_back(t);
    }
    WriteFileAtomic(lib + "/tilelib.dat", TileLibToBytes(data));
    MakeSheet(lib + "/srcmap.bmp", qRgb(5, 5, 5), 300, 100);

    TileLibrary current;
    QStringList messages;
    ASSERT_TRUE(current.ReadTileLib(lib + "/tilelib.dat", 1.0, messages));
    EXPECT_EQ(current.TileSourceRect(0), QRect(0, 0, 100, 100));
    // The rect is clipped to the sheet. For example, {250, 50, 350, 150} keeps x 250..300 and y
    // 50..100, giving 50 x 50.
    EXPECT_EQ(current.TileSourceRect(1), QRect(250, 50, 50, 50));
    EXPECT_EQ(current.TileSourceRect(2), QRect(0, 0, 30, 40));
    EXPECT_TRUE(current.TileSourceRect(3).isEmpty());
    EXPECT_TRUE(current.TileSourceRect(4).isEmpty());
    EXPECT_EQ(current.TileSourceRect(5), QRect(0, 0, 300, 100));
    EXPECT_TRUE(current.TileSourceRect(6).isEmpty());
    // Indices 7 and -1 are past the seven tiles, and they give an empty rect rather than failing.
    EXPECT_TRUE(current.TileSourceRect(7).isEmpty());
    EXPECT_TRUE(current.TileSourceRect(-1).isEmpty());
}

TEST_F(TileLibFolders, FolderOutsideLatin1AndBeyond255CharactersStillLoads)
{
    // The folder has a non-Latin-1 name and is made longer than 300 characters.
    QString deep = tilelibs + QString::fromUtf8("/Мозаика");
    while (deep.size() < 300)
        deep += QStringLiteral("/abcdefghijklmnopqrstuvwxyz");
    MakeLib(deep, "Deep");
    MakeSheet(deep + "/srcmap.bmp", qRgb(7, 7, 7));

    TileLibList list;
    QStringList messages;
    list.ListTileLibs(QStringList{QFileInfo(deep).absolutePath()}, messages);
    ASSERT_EQ(list.Count(), 1) << messages.join('\n').toStdString();
    // The header's Folder is cut to 255 characters, the most a short string holds, yet the load
    // below still finds the sheet.
    EXPECT_EQ(ShortText(list.Entry(0).Head.Folder).size(), 255);
    TileLibrary current;
    ASSERT_TRUE(current.LoadTileLib(list, 0, 1.0, messages));
    EXPECT_FALSE(current.TileSheet().isNull());
}

TEST_F(TileLibFolders, CommandLineViews)
{
    MakeLib(tilelibs + "/a", "Glass");
    MakeLib(tilelibs + "/b", "Stone", 15.0f);
    QStringList messages;
    EXPECT_EQ(TileLibListLines(tilelibs, messages, QLocale::c()),
              (QStringList{"Glass : 20.00 x 20.00", "Stone : 15.00 x 15.00"}));
    // The library is found by its name and gives the same 19 lines as LibInfoText. A name that no
    // listed library has throws.
    const QStringList info = TileLibInfo(tilelibs, "Stone", messages, QLocale::c());
    ASSERT_EQ(info.size(), 19);
    EXPECT_EQ(info[0], "-= Stone =-");
    EXPECT_THROW(TileLibInfo(tilelibs, "Nothing", messages), Error);
}

} // namespace
} // namespace tess
