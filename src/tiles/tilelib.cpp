/*
 * Finds tile libraries in search folders, lists their headers in a TileLibList, formats list lines
 * and information text, and loads one library's record with its tile and swatch sheets into a
 * TileLibrary. Listing reads only the first 852 bytes of each tilelib.dat through ReadLibHead,
 * while ReadTileLib reads the whole 429,280-byte image. Both replace the stored Folder field with
 * the folder the file was actually found in. A TileLibrary's members change only after the record
 * parses, so a refused load keeps the previous library current. The command-line views build a
 * fresh list on every call.
 */
#include "tiles/tilelib.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "base/geometry.h"
#include "base/picture_gate.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tess {

namespace {

// printf-style "%.<decimals>f" with the locale's decimal separator and no group separators, as the
// program's number formatting has always looked.
QString Fixed(double v, int decimals, const QLocale& locale)
{
    // The '.' from asprintf is swapped for the locale's separator: 20 with 2 decimals gives
    // "20.00", or "20,00" under a comma locale.
    QString s = QString::asprintf("%.*f", decimals, v);
    return s.replace(QLatin1Char('.'), locale.decimalPoint());
}

// A date stored as days since 1899-12-30; the whole days give the date (toward zero, as the
// format's negative values carry the time of day separately).
QString ShortDate(double days, const QLocale& locale)
{
    // Non-finite values and values beyond ten million days give an empty string; otherwise the
    // fraction is dropped, so 45000.75 and 45000.2 give the same date.
    if (!std::isfinite(days) || std::fabs(days) > 1.0e7)
        return QString();
    const QDate date = QDate(1899, 12, 30).addDays(qint64(std::trunc(days)));
    return locale.toString(date, QLocale::ShortFormat);
}

// The folder already ends in '/', so "a/b/" becomes "a/b/tilelib.dat".
QString TileLibPath(const QString& folder) { return folder + QString::fromLatin1(kTileLibFileName); }

} // namespace

QString LibFolderOf(const QString& path)
{
    // Only '/' counts as a separator; a bare "tilelib.dat" gives an empty folder, meaning the
    // working folder.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

TTileLibHead ReadLibHead(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: cannot open for reading (%2)").arg(path, f.errorString()));
    // Only the header and the count (852 bytes) are read; a shorter file is padded with zeros by
    // TileLibHeadFromBytes, and the count is still checked.
    const QByteArray start = f.read(kTileRecsOffset);
    if (f.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("%1: read failed (%2)").arg(path, f.errorString()));
    TTileLibHead head = TileLibHeadFromBytes(start, path);
    // The stored folder is discarded in favour of where the file is now, cut by SetShortText to
    // what the 256-byte field holds.
    SetShortText(head.Folder, LibFolderOf(path));
    return head;
}

QString LibLine(const TTileLibHead& head, const QLocale& locale)
{
    return ShortText(head.Name) + QStringLiteral(" : ") + Fixed(head.TileWidth, 2, locale) + QStringLiteral(" x ") +
           Fixed(head.TileHeight, 2, locale);
}

QStringList LibInfoText(const TTileLibHead& h, const QLocale& locale)
{
    const QString rule = QStringLiteral("-------");
    return {
        QStringLiteral("-= ") + ShortText(h.Name) + QStringLiteral(" =-"),
        QStringLiteral("Material: ") + ShortText(h.Material),
        QStringLiteral("Colors: ") + QString::number(h.Colors),
        QStringLiteral("Shape: ") + ShapeName(h.Shape),
        QStringLiteral("Size: ") + Fixed(h.TileWidth, 2, locale) + QLatin1Char(',') + Fixed(h.TileHeight, 2, locale) +
            UnitName(h.SizeUnit),
        QStringLiteral("Pixel Size: W%1, H%2").arg(h.PixelWidth).arg(h.PixelHeight),
        rule,
        QStringLiteral("Brand: ") + ShortText(h.Brand),
        QStringLiteral("Made by: ") + ShortText(h.MadeBy),
        QStringLiteral("Web: ") + ShortText(h.Web),
        rule,
        QStringLiteral("Cost of 1000 (Raw): ") + Fixed(h.CostRaw, 2, locale) + QStringLiteral(" $"),
        QStringLiteral("Cost of 1000 (Done): ") + Fixed(h.CostDone, 2, locale) + QStringLiteral(" $"),
        QStringLiteral("Weight of 1000 : ") + Fixed(h.Weight, 2, locale) + QStringLiteral(" Kg"),
        QStringLiteral("Delivery to: ") + ShortText(h.DeliveryTo),
        QStringLiteral("MOQ: ") + ShortText(h.MOQ),
        QStringLiteral("Notes: ") + ShortText(h.Notes),
        rule,
        QStringLiteral("Last Update: ") + ShortDate(h.LastUpdate, locale),
    };
}

QString SwatchFileName(double sceneScale)
{
    // Half-even rounding of both sizes, written with no separator between them: scale 1.25 gives
    // 40 and 60, so "pickermap4060.bmp".
    const long long w = RoundHalfEven(sceneScale * 32.0);
    const long long h = RoundHalfEven(sceneScale * 48.0);
    return QStringLiteral("pickermap%1%2.bmp").arg(w).arg(h);
}

QString TileSheetPath(const QString& folder)
{
    const QString jpg = folder + QStringLiteral("srcmap.jpg");
    // The bmp path is returned even when that file is missing; loadSheet then reports it.
    return QFileInfo::exists(jpg) ? jpg : folder + QStringLiteral("srcmap.bmp");
}

// ---- TileLibList ----

void TileLibList::ListTileLibs(const QString& tilelibFolder, QStringList& messages)
{
    // The working folder is searched first, then tilelibFolder; naming the same folder twice lists
    // its libraries twice.
    ListTileLibs(QStringList{QString(), tilelibFolder}, messages);
}

void TileLibList::ListTileLibs(const QStringList& searchFolders, QStringList& messages)
{
    // The list is replaced, but `messages` is only appended to.
    entries_.clear();
    int skipped = 0;
    for (const QString& searchFolder : searchFolders) {
        // For the working folder `base` stays empty, so entries get relative paths such as
        // "lib1/tilelib.dat".
        const QDir dir(searchFolder.isEmpty() ? QStringLiteral(".") : searchFolder);
        const QString base = searchFolder.isEmpty() ? QString() : dir.path() + QLatin1Char('/');
        // Without NoDotAndDotDot, "." and ".." are included, so a tilelib.dat lying directly in a
        // search folder or in its parent is found too.
        for (const QString& e : dir.entryList(QDir::Dirs, QDir::Name)) {
            const QString path = base + e + QLatin1Char('/') + QString::fromLatin1(kTileLibFileName);
            if (!QFileInfo(path).isFile())
                continue;
            // Only accepted libraries fill the 501 slots; once they are full, each further folder
            // with a tilelib.dat counts as skipped without being read.
            if (int(entries_.size()) >= kMaxTileLibs) {
                ++skipped;
                continue;
            }
            try {
                // The entry keeps the full folder from LibFolderOf for loading, while Head.Folder
                // holds the cut copy.
                entries_.push_back({ReadLibHead(path), LibFolderOf(path)});
            } catch (const Error& err) {
                messages << err.message();
            }
        }
    }
    // A single summary message is added after all folders are scanned.
    if (skipped > 0)
        messages << QStringLiteral("%1 more tile libraries were found but not listed: the list holds at most %2")
                        .arg(skipped)
                        .arg(kMaxTileLibs);
}

QStringList TileLibList::Lines(const QLocale& locale) const
{
    QStringList lines;
    for (const TileLibEntry& e : entries_)
        lines << LibLine(e.Head, locale);
    return lines;
}

int TileLibList::FindLast(const QString& name) const
{
    // Searching from the end makes later entries win among equal names, that is, tilelibFolder
    // over the working folder.
    for (int i = Count() - 1; i >= 0; --i)
        if (ShortText(entries_[size_t(i)].Head.Name) == name)
            return i;
    return -1;
}

int TileLibList::SelectDefaultLib() const
{
    if (entries_.empty())
        return -1;
    // max turns FindLast's -1 into 0, so a list without "demo10" selects its first entry.
    return std::max(0, FindLast(QStringLiteral("demo10")));
}

// ---- TileLibrary ----

bool TileLibrary::ReadTileLib(const QString& path, double sceneScale, QStringList& messages)
{
    // The record is parsed into a local first; the members stay untouched until it is accepted.
    TTileLib lib;
    try {
        // Bytes past the record are ignored, so a huge file costs no more than a proper one.
        CheckReadableFile(path, kAnyFileSize);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("%1: cannot open for reading (%2)").arg(path, f.errorString()));
        // At most kTileLibSize bytes are read; TileLibFromBytes pads a short image with zeros.
        const QByteArray bytes = f.read(kTileLibSize);
        if (f.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("%1: read failed (%2)").arg(path, f.errorString()));
        lib = TileLibFromBytes(bytes, path);
    } catch (const Error& err) {
        messages << err.message();
        return false;
    }
    const QString folder = LibFolderOf(path);
    // As in ReadLibHead, the stored folder is replaced by the one actually read from.
    SetShortText(lib.Head.Folder, folder);

    // Returns a null QImage and adds a message when the file is missing or ReadCheckedPicture
    // throws a PictureError; refused pictures report their own reason, and other failures get a
    // generic text.
    auto loadSheet = [&](const QString& file, const QString& consequence) {
        QImage image;
        if (!QFileInfo::exists(file)) {
            messages << QStringLiteral("%1: not found; %2").arg(file, consequence);
        } else {
            try {
                image = ReadCheckedPicture(file);
            } catch (const PictureError& e) {
                messages << (e.Refused() ? QStringLiteral("%1: %2; %3").arg(file, e.Reason(), consequence)
                                         : QStringLiteral("%1: cannot be read as a picture; %2").arg(file, consequence));
            }
        }
        return image;
    };
    QImage tiles = loadSheet(TileSheetPath(folder), QStringLiteral("the tiles are drawn flat in their colours"));
    QImage swatches =
        loadSheet(folder + SwatchFileName(sceneScale), QStringLiteral("the swatch preview stays empty"));

    // Both sheets are replaced even when null, so no picture of the previous library stays in use.
    lib_ = std::move(lib);
    tileSheet_ = std::move(tiles);
    pickerSheet_ = std::move(swatches);
    folder_ = folder;
    return true;
}

bool TileLibrary::LoadTileLib(const TileLibList& list, int index, double sceneScale, QStringList& messages)
{
    // An out-of-range index returns false without a message.
    if (index < 0 || index >= list.Count())
        return false;
    // Entry.Folder is the full path found on disk, not the cut Head.Folder.
    const QString path = TileLibPath(list.Entry(index).Folder);
    // The file can vanish between listing and loading.
    if (!QFileInfo::exists(path)) {
        messages << QStringLiteral("%1: no longer exists").arg(path);
        return false;
    }
    return ReadTileLib(path, sceneScale, messages);
}

QRect TileLibrary::TileSourceRect(int tile) const
{
    if (tile < 0 || tile >= lib_.Count() || tileSheet_.isNull())
        return QRect();
    const TileSheetRect& s = lib_.Tiles[size_t(tile)].SrcRect;
    // 64-bit values keep r - l and b - t from overflowing with extreme stored int32 values.
    // SrcRect (-5, 10, 120, 60) on a 100x50 sheet clamps to left 0, top 10, right 100, bottom 50,
    // giving QRect(0, 10, 100, 40).
    const std::int64_t l = std::max<std::int64_t>(s.Left, 0);
    const std::int64_t t = std::max<std::int64_t>(s.Top, 0);
    const std::int64_t r = std::min<std::int64_t>(s.Right, tileSheet_.width());
    const std::int64_t b = std::min<std::int64_t>(s.Bottom, tileSheet_.height());
    // A rectangle outside the sheet, or one with right <= left, gives an empty result.
    if (r <= l || b <= t)
        return QRect();
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

// ---- command-line views ----

QStringList TileLibListLines(const QString& tilelibFolder, QStringList& messages, const QLocale& locale)
{
    TileLibList list;
    list.ListTileLibs(tilelibFolder, messages);
    return list.Lines(locale);
}

QStringList TileLibInfo(const QString& tilelibFolder, const QString& name, QStringList& messages,
                        const QLocale& locale)
{
    TileLibList list;
    list.ListTileLibs(tilelibFolder, messages);
    // Same last-match, case-sensitive rule as SelectDefaultLib.
    const int i = list.FindLast(name);
    if (i < 0)
        throw Error(QStringLiteral("no tile library named \"%1\"").arg(name));
    return LibInfoText(list.Entry(i).Head, locale);
}

} // namespace tess
