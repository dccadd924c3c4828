// Builds the program's built-in data: the ZIP archive of the four built-in tile libraries and the
// user manual as a PDF document. Run at build time; the same input gives the same bytes.
//
//   tessarine_builtin_data OUTDIR MANUAL.md [--unpacked DIR]
//
// writes OUTDIR/Tilelibs.zip and OUTDIR/BrevantManual.pdf; --unpacked also writes the archive's
// files under DIR, for looking at them.

#include "base/binary_io.h"
#include "base/error.h"
#include "imaging/color.h"
#include "tiles/tilelib_format.h"

#include "ranges.h"
#include "tile_art.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextFrame>
#include <QTextTable>
#include <QTimeZone>
#include <QUrl>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

namespace tess::builtin {
namespace {

using Entry = std::pair<QString, QByteArray>; // archive path, contents

// Every date the data carries: the libraries' "Last Update" and the archive's file times.
const QDate kReleaseDate(2026, 1, 15);

QByteArray Encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        throw Error(QStringLiteral("cannot encode a %1 picture").arg(QString::fromLatin1(format)));
    return bytes;
}

TColor5 AverageOf(const QImage& tile)
{
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < tile.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(tile.constScanLine(y));
        for (int x = 0; x < tile.width(); ++x) {
            r += qRed(line[x]);
            g += qGreen(line[x]);
            b += qBlue(line[x]);
        }
    }
    const double n = double(tile.width()) * tile.height();
    TColor5 c;
    c.R = std::uint8_t(std::lround(r / n));
    c.G = std::uint8_t(std::lround(g / n));
    c.B = std::uint8_t(std::lround(b / n));
    c.A = 255;
    c.L = IntegerLuma(c.R, c.G, c.B);
    return c;
}

void AddLibrary(const TileRange& range, std::vector<Entry>& entries)
{
    const int count = int(range.colours.size());
    std::vector<QImage> tiles;
    for (int i = 0; i < count; ++i)
        tiles.push_back(PaintTile(range, i));

    // Tile sheet: room for 80 x 2 cells of 100 x 100; the tiles fill the top row from the left.
    QImage sheet(8000, 200, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    {
        QPainter p(&sheet);
        for (int i = 0; i < count; ++i)
            p.drawImage(kTilePixels * i, 0, tiles[size_t(i)]);
    }

    TTileLib lib;
    TTileLibHead& h = lib.Head;
    h.Signature1 = kTileLibSignature1;
    h.Signature2 = kTileLibSignature2;
    h.Shape = range.shape;
    h.SizeUnit = 0;
    h.TileWidth = range.width;
    h.TileHeight = range.height;
    h.CostRaw = range.costRaw;
    h.CostDone = range.costDone;
    h.Weight = range.weight;
    h.PixelWidth = kTilePixels;
    h.PixelHeight = kTilePixels;
    h.Colors = count;
    h.LastUpdate = double(QDate(1899, 12, 30).daysTo(kReleaseDate));
    SetShortText(h.Name, QString::fromLatin1(range.name));
    SetShortText(h.Brand, QString::fromLatin1(range.brand));
    SetShortText(h.Material, QString::fromLatin1(range.materialText));
    SetShortText(h.MadeBy, QString::fromLatin1(range.madeBy));
    SetShortText(h.DeliveryTo, QString::fromLatin1(range.deliveryTo));
    SetShortText(h.MOQ, QString::fromLatin1(range.moq));
    SetShortText(h.Web, QString::fromLatin1(range.web));
    SetShortText(h.Notes, QString::fromLatin1(range.notes));
    for (int i = 0; i < count; ++i) {
        const TileColour& c = range.colours[size_t(i)];
        TTileRec t;
        t.InUse = 1;
        t.SrcRect = {kTilePixels * i, 0, kTilePixels * i + kTilePixels, kTilePixels};
        t.Index = i;
        SetShortText(t.SourceFile, QStringLiteral("swatches/%1/%2.png")
                                       .arg(QString::fromLatin1(range.folder), QString::fromLatin1(c.code)));
        t.Color = AverageOf(tiles[size_t(i)]);
        t.Enabled = 1;
        SetShortText(t.TileName, QString::fromLatin1(c.code) + QLatin1Char(' ') + QString::fromLatin1(c.name));
        lib.Tiles.push_back(t);
    }

    const QString dir = QStringLiteral("Tilelibs/%1/").arg(QString::fromLatin1(range.folder));
    entries.emplace_back(dir + QStringLiteral("tilelib.dat"), TileLibToBytes(lib));
    entries.emplace_back(dir + QStringLiteral("srcmap.jpg"), Encode(sheet, "JPG", 92));
    for (const auto& [w, h2] : {std::pair{32, 48}, std::pair{48, 72}}) {
        const QImage swatches = PaintSwatchSheet(range, tiles, w, h2).convertToFormat(QImage::Format_RGB32);
        entries.emplace_back(dir + QStringLiteral("pickermap%1%2.bmp").arg(w).arg(h2), Encode(swatches, "BMP"));
    }
}

void WriteZip(const QString& path, const std::vector<Entry>& entries, std::time_t mtime)
{
    QFile::remove(path);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        throw Error(QStringLiteral("%1: cannot create the archive").arg(path));
    for (const auto& [name, data] : entries) {
        zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = src ? zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(src);
            const QString why = QString::fromUtf8(zip_strerror(za));
            zip_discard(za);
            throw Error(QStringLiteral("%1: cannot add %2 (%3)").arg(path, name, why));
        }
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(za, zip_uint64_t(index), mtime, 0);
    }
    if (zip_close(za) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        throw Error(QStringLiteral("%1: cannot write the archive (%2)").arg(path, why));
    }
}

// Widest picture on a page, in the document's 96-per-inch units: an A4 page less the writer's
// 15 mm margins and the 2 cm margins QTextDocument::print puts around an unpaginated document
// leaves 140 mm.
constexpr double kManualImageWidth = 140.0 / 25.4 * 96.0;

// Every picture the manual shows, read from the manual's folder (a link is relative to it) and
// added to the document; a picture wider than a page is scaled down to the page's width. A link to
// a picture that is missing or unreadable is an error: the manual would show an empty box.
void AddManualImages(QTextDocument& doc, const QDir& base)
{
    // The image fragments first: changing a format while walking the blocks would move them.
    struct Image {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Image> images;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                images.push_back({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    QSet<QString> added;
    for (Image& image : images) {
        const QString name = image.format.name();
        const QString path = base.filePath(name);
        const QImage picture(path);
        if (picture.isNull())
            throw Error(QStringLiteral("%1: the manual shows this picture, but it cannot be read").arg(path));
        if (!added.contains(name)) {
            // As a pixmap: every use then hands the PDF writer the same pixmap, which it embeds
            // once; an image would be converted anew, and embedded again, for every use.
            doc.addResource(QTextDocument::ImageResource, QUrl(name), QPixmap::fromImage(picture));
            added.insert(name);
        }
        const double width = std::min<double>(picture.width(), kManualImageWidth);
        image.format.setWidth(width);
        image.format.setHeight(width * picture.height() / picture.width());
        QTextCursor cursor(&doc);
        cursor.setPosition(image.position);
        cursor.setPosition(image.position + image.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(image.format);
    }
}

QByteArray RenderManual(const QString& markdownPath)
{
    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.0);
    doc.setDefaultFont(font);
    doc.setMarkdown(QString::fromUtf8(ReadWholeFile(markdownPath)), QTextDocument::MarkdownDialectGitHub);
    // setMarkdown drops resources added before it: the pictures come after.
    AddManualImages(doc, QFileInfo(markdownPath).absoluteDir());
    // Markdown tables come without padding and with doubled borders; give them a lighter grid.
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setBorderCollapse(true);
            format.setBorder(1);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderBrush(QColor(0x90, 0x90, 0x90));
            format.setCellPadding(3);
            format.setCellSpacing(0);
            table->setFormat(format);
        }

    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Tessarine User Manual"));
        writer.setCreator(QStringLiteral("Tessarine"));
        doc.print(&writer);
    }
    // The writer stamps the current time; replace it by the release date, keeping the length so
    // the cross-reference offsets stay right.
    static const QRegularExpression stamp(QStringLiteral("/CreationDate \\(D:(\\d{14})"));
    const QString text = QString::fromLatin1(pdf);
    const QRegularExpressionMatch m = stamp.match(text);
    if (m.hasMatch()) {
        const QByteArray fixed = kReleaseDate.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "120000";
        pdf.replace(m.capturedStart(1), 14, fixed);
    }
    return pdf;
}

int Run(const QStringList& args)
{
    if (args.size() != 2 && !(args.size() == 4 && args[2] == QLatin1String("--unpacked"))) {
        std::fputs("usage: tessarine_builtin_data OUTDIR MANUAL.md [--unpacked DIR]\n", stderr);
        return 2;
    }
    const QDir out(args[0]);
    QDir().mkpath(out.path());

    std::vector<Entry> entries;
    for (const TileRange& range : BuiltinRanges())
        AddLibrary(range, entries);
    // The marker goes last, as the unpacker also writes it last.
    entries.emplace_back(QStringLiteral("Tilelibs/info.ini"),
                         QByteArrayLiteral("[head]\r\ntitle=Tessarine built-in tile libraries\r\nver=0.77\r\n"));

    const std::time_t mtime = QDateTime(kReleaseDate, QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
    WriteZip(out.filePath(QStringLiteral("Tilelibs.zip")), entries, mtime);
    WriteFileAtomic(out.filePath(QStringLiteral("BrevantManual.pdf")), RenderManual(args[1]));

    if (args.size() == 4) {
        const QDir unpacked(args[3]);
        for (const auto& [name, data] : entries) {
            QDir().mkpath(QFileInfo(unpacked.filePath(name)).absolutePath());
            WriteFileAtomic(unpacked.filePath(name), data);
        }
    }
    return 0;
}

} // namespace
} // namespace tess::builtin

int main(int argc, char* argv[])
{
    // Reproducible output: hash order fixes the order of the fonts in the PDF, and the archive
    // stores file times as local time.
    QHashSeed::setDeterministicGlobalSeed();
    qputenv("TZ", "UTC");
    tzset();
    QGuiApplication app(argc, argv);
    try {
        return tess::builtin::Run(QGuiApplication::arguments().mid(1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessarine_builtin_data: %s\n", e.what());
        return 1;
    }
}
