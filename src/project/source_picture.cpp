/*
 * Reads, checks, encodes and writes the project's source pictures. Every checked read goes through
 * ReadPicture, which turns the picture gate's errors into "Loading bitmap failed" messages.
 * ReadSourcePicture records a PictureOrigin (absolute path, byte count, Blake2b-256 digest, image
 * cache key) for PNG files; AddSourcePictures uses it to copy an unchanged PNG file byte for byte
 * into the save group instead of re-encoding, checking size and digest again during the copy.
 * ApplyCrop makes the ready picture from the original at project size.
 */
#include "project/source_picture.h"

#include "base/atomic_file.h"
#include "base/binary_io.h"
#include "base/error.h"
#include "base/file_group.h"
#include "base/picture_file.h"
#include "base/picture_gate.h"
#include "imaging/edge_map.h"
#include "project/crop.h"
#include "project/document.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <functional>

namespace tess {

namespace {

QString LoadFailed(const QString& path) { return QStringLiteral("Loading bitmap failed (%1).").arg(path); }

// Runs a checked read, turning the gate's refusal into the loader's message.
QImage ReadPicture(const std::function<QImage()>& read, const QString& path)
{
    try {
        return read();
    } catch (const PictureError& e) {
        // A failure that is not a refusal gets the bare message; a refusal adds its reason with a
        // capital first letter and a closing full stop.
        if (!e.Refused())
            throw Error(LoadFailed(path));
        QString reason = e.Reason();
        reason[0] = reason[0].toUpper();
        throw Error(LoadFailed(path) + QLatin1Char(' ') + reason + QLatin1Char('.'));
    }
}

} // namespace

QImage LoadPictureFile(const QString& path)
{
    return ReadPicture([&] { return ReadCheckedPicture(path); }, path);
}

QImage DecodePictureBytes(const QByteArray& bytes, const QString& path)
{
    return ReadPicture([&] { return DecodeCheckedPicture(bytes, path); }, path);
}

bool IsPngData(const QByteArray& bytes)
{
    // The eight-byte PNG file signature; the array also holds a terminating zero, so the length is
    // given explicitly below.
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    return bytes.startsWith(QByteArrayView(signature, 8));
}

QImage EdgeLayerBitmap(const QImage& ready)
{
    QImage edges(ready.size(), QImage::Format_ARGB32);
    edges.fill(kEdgeLayerClear);
    EdgeMap(ready, edges, kEdgeThreshold);
    return edges;
}

QByteArray PngBytes(const QImage& image, const QString& fileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(kFastPngQuality);
    // A null image throws the same error as a failed write.
    if (image.isNull() || !writer.write(image))
        throw Error(QStringLiteral("%1: the picture could not be encoded as PNG").arg(fileName));
    return bytes;
}

namespace {

QByteArray DigestOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}

constexpr qint64 kCopyPiece = qint64(4) << 20;

// Reads the file in pieces, handing each to `piece`; returns the digest of the whole, or an empty
// digest when the file cannot be read.
QByteArray ReadFileInPieces(const QString& path, const std::function<void(const QByteArray&)>& piece)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    for (;;) {
        const QByteArray chunk = in.read(kCopyPiece);
        // An empty chunk ends the loop; it is the end of the file only when no error is set,
        // otherwise the empty digest reports that the file could not be read.
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                return {};
            break;
        }
        hash.addData(chunk);
        if (piece)
            piece(chunk);
    }
    return hash.result();
}

// Whether the origin's file still holds the bytes its picture was decoded from.
bool FileStillMatches(const PictureOrigin& origin)
{
    // The size comparison runs first, so a file of another length is not read and hashed.
    return QFileInfo(origin.Path).size() == origin.Size && ReadFileInPieces(origin.Path, {}) == origin.Digest;
}

} // namespace

QImage ReadSourcePicture(const QString& path, PictureOrigin& origin)
{
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(path, kMaxPictureFileBytes);
    } catch (const Error&) {
        throw Error(LoadFailed(path));
    }
    QImage picture = DecodePictureBytes(bytes, path);
    // The origin is reset first, so only a PNG file gets a record a save can copy from.
    origin = PictureOrigin();
    if (IsPngData(bytes)) {
        origin.Path = QFileInfo(path).absoluteFilePath();
        origin.Digest = DigestOf(bytes);
        origin.Size = bytes.size();
        // QImage::cacheKey changes when the image is modified, so the stored key identifies this
        // unmodified decoded picture.
        origin.PictureKey = picture.cacheKey();
    }
    return picture;
}

void AddSourcePictures(FileGroupCommit& group, QImage org, const PictureOrigin& origin, const QString& orgPath,
                       QImage ready, const QString& readyPath)
{
    if (org.isNull()) {
        // no original to write
    } else if (origin.Describes(org) && FileStillMatches(origin)) {
        // Releases this function's reference to the pixels, which the copy does not need.
        org = QImage(); // the file stands for it
        group.WriteWith(orgPath, [origin, orgPath](StagedFile& out) {
            qint64 copied = 0;
            const QByteArray digest = ReadFileInPieces(origin.Path, [&](const QByteArray& piece) {
                out.Write(piece);
                copied += piece.size();
            });
            // Example: a file shortened from 5,000,000 to 4,000,000 bytes after the first check
            // gives copied ≠ Size, so this write throws.
            if (copied != origin.Size || digest != origin.Digest)
                throw Error(QStringLiteral("%1: the picture file changed while it was copied to %2; nothing was saved")
                                .arg(origin.Path, orgPath));
        });
    } else {
        // The image is captured by value, a shared QImage copy, so the encoding can still run
        // after this function returns.
        group.WriteConcurrently(orgPath, [org, orgPath](StagedFile& out) { WritePictureTo(out, org, "png", orgPath); });
    }
    if (!ready.isNull())
        group.WriteConcurrently(readyPath, [ready, readyPath](StagedFile& out) { WritePictureTo(out, ready, "png", readyPath); });
}

bool ApplyCrop(Document& doc, const CropEditor& crop, float sceneScale)
{
    // Returns false without touching the document when there is no original, no crop view or no
    // usable crop.
    if (doc.SrcOrgBitmap.isNull() || crop.CropViewBitmap.isNull() || !crop.HasUsableCrop())
        return false;
    // The crop rectangle in original-picture pixels, derived from the view with sceneScale and the
    // original's width.
    const TRectF source = crop.SourceRect(doc.SrcOrgBitmap.width(), sceneScale);
    // The result has the project's pixel size, the size LoadProject also gives the ready picture.
    doc.SrcReadyBitmap = CropToProject(doc.SrcOrgBitmap, source, doc.Prjcfg.WidthPx, doc.Prjcfg.HeightPx);
    doc.ReadyHasPicture = true;
    return true;
}

} // namespace tess
