/*
 * Checks a picture file's bytes before decoding and rations memory between decodes.
 * CheckPictureBytes has Qt read only the header for the format and size, applies the size and
 * pixels-per-byte limits, then walks the structure of a BMP, PNG, JPEG or GIF.
 * DecodeCheckedPicture runs those checks, then decodes while holding a PictureMemory share sized
 * from the header. All shares are summed in one process-wide counter guarded by a mutex.
 */
#include "base/picture_gate.h"

#include "base/binary_io.h"
#include "base/error.h"

#include <QBuffer>
#include <QImageReader>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace tess {

namespace {

// A file no decoder takes: no error of the checks, simply not a picture.
struct NotAPicture : Error {
    using Error::Error;
};

std::mutex gMemoryMutex;
std::condition_variable gMemoryFreed;
// Sum of the bytes of every PictureMemory alive at this moment; changed only under gMemoryMutex.
qint64 gMemoryInUse = 0;

std::uint32_t U32(const QByteArray& b, qsizetype at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}
std::uint16_t U16(const QByteArray& b, qsizetype at)
{
    std::uint16_t v = 0;
    std::memcpy(&v, b.constData() + at, 2);
    return v;
}
unsigned Byte(const QByteArray& b, qsizetype at) { return static_cast<unsigned char>(b[at]); }

// An uncompressed BMP must hold every row its header claims.
void CheckBmp(const QByteArray& b)
{
    if (b.size() < 54)
        throw Error(QStringLiteral("the BMP header is cut short"));
    // Offsets follow the BMP file layout: the pixel data offset at 10, the info header size at 14,
    // then width, height, bit count and compression.
    const std::uint32_t offset = U32(b, 10);
    const std::uint32_t headerSize = U32(b, 14);
    if (headerSize < 40)
        return; // the old 12-byte header: no compression field, checked by size below
    const std::int64_t w = std::int32_t(U32(b, 18));
    const std::int64_t h = std::int32_t(U32(b, 22));
    const unsigned bpp = U16(b, 28);
    const std::uint32_t compression = U32(b, 30);
    if (compression != 0 && compression != 3 && compression != 6)
        return; // run-length and embedded formats: the ratio check covers them
    // Rows are padded to whole 32-bit words: width 100 at 24 bits gives (2400 + 31) / 32 = 75
    // words, 300 bytes a row. A negative height marks rows stored top-down, hence abs.
    const std::int64_t stride = ((std::abs(w) * bpp + 31) / 32) * 4;
    const std::int64_t need = std::int64_t(offset) + stride * std::abs(h);
    if (need > b.size())
        throw Error(QStringLiteral("the pixel data is not all there (%1 bytes of %2)").arg(b.size()).arg(need));
}

void CheckPng(const QByteArray& b)
{
    // Searches from the end; an IEND found anywhere after the 8-byte signature passes.
    if (b.lastIndexOf("IEND") < 8)
        throw Error(QStringLiteral("the pixel data is not all there (the PNG has no end chunk)"));
}

// The markers up to the first scan have lengths; the scan's end is the end-of-picture marker.
void CheckJpeg(const QByteArray& b)
{
    qsizetype p = 2;
    while (p + 4 <= b.size()) {
        if (Byte(b, p) != 0xFF)
            break;
        const unsigned marker = Byte(b, p + 1);
        // A run of 0xFF bytes is fill before a marker, so the walk steps one byte and reads again.
        if (marker == 0xFF) {
            ++p;
            continue;
        }
        // These markers stand alone with no length field, so only their two marker bytes are
        // skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            p += 2;
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker's, hence the step of 2
        // + length.
        const qsizetype length = (qsizetype(Byte(b, p + 2)) << 8) | Byte(b, p + 3);
        if (marker == 0xDA) {
            // Only looks for the end marker past the scan header; the entropy-coded data in
            // between is not walked.
            if (b.indexOf("\xFF\xD9", p + 2 + length) < 0)
                throw Error(QStringLiteral("the pixel data is not all there (the JPEG ends inside its scan)"));
            return;
        }
        p += 2 + length;
    }
    throw Error(QStringLiteral("the pixel data is not all there (the JPEG has no scan)"));
}

// Walks the blocks of a GIF to the end of its first frame's data.
void CheckGif(const QByteArray& b)
{
    const auto cut = [] { return Error(QStringLiteral("the pixel data is not all there (the GIF is cut short)")); };
    if (b.size() < 13)
        throw cut();
    qsizetype p = 13;
    // Bit 7 of the screen descriptor's packed byte flags a global colour table of 3 * 2^(n + 1)
    // bytes, n being the low three bits: n = 7 gives 768.
    if (Byte(b, 10) & 0x80)
        p += 3 * (qsizetype(1) << ((Byte(b, 10) & 7) + 1));
    const auto skipSubBlocks = [&] {
        for (;;) {
            if (p >= b.size())
                throw cut();
            const unsigned n = Byte(b, p++);
            if (n == 0)
                return;
            p += n;
        }
    };
    for (;;) {
        if (p >= b.size())
            throw cut();
        const unsigned block = Byte(b, p++);
        if (block == 0x21) { // extension: label, then sub-blocks
            ++p;
            skipSubBlocks();
        } else if (block == 0x2C) { // image: descriptor, colour table, code size, data
            if (p + 9 > b.size())
                throw cut();
            const unsigned flags = Byte(b, p + 8);
            // The image descriptor's packed byte is the last of its 9 bytes; it sizes a local
            // colour table the same way as the global one.
            p += 9;
            if (flags & 0x80)
                p += 3 * (qsizetype(1) << ((flags & 7) + 1));
            ++p; // LZW minimum code size
            skipSubBlocks();
            // Only the first frame's data is walked; the check ends here.
            return;
        } else if (block == 0x3B) {
            throw Error(QStringLiteral("the GIF holds no picture"));
        } else {
            throw Error(QStringLiteral("the GIF's blocks are damaged"));
        }
    }
}

} // namespace

PictureHeader CheckPictureBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    PictureHeader header;
    header.Format = reader.format();
    header.Size = reader.size();
    if (header.Format.isEmpty())
        throw NotAPicture(QStringLiteral("not a picture in any format this program reads (%1)").arg(reader.errorString()));
    if (!header.Size.isValid() || header.Size.isEmpty())
        throw NotAPicture(QStringLiteral("the picture's header names no size"));
    const qint64 w = header.Size.width(), h = header.Size.height();
    // w and h are qint64, so their product cannot overflow even when the header claims sides far
    // above the limit.
    if (w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels)
        throw Error(QStringLiteral("the picture claims %1 x %2 pixels; at most %3 million pixels and %4 pixels a side are accepted")
                        .arg(w)
                        .arg(h)
                        .arg(kMaxPicturePixels / 1'000'000)
                        .arg(kMaxPictureSide));
    // Pictures of up to a million pixels skip the ratio test; above that, for example, 10000 x
    // 10000 pixels need at least 1000 bytes of file.
    if (w * h > 1'000'000 && w * h > kMaxPixelsPerFileByte * bytes.size())
        throw Error(QStringLiteral("the pixel data is not all there (%1 x %2 pixels claimed by %3 bytes)")
                        .arg(w)
                        .arg(h)
                        .arg(bytes.size()));
    if (header.Format == "bmp")
        CheckBmp(bytes);
    else if (header.Format == "png")
        CheckPng(bytes);
    else if (header.Format == "jpeg")
        CheckJpeg(bytes);
    else if (header.Format == "gif")
        CheckGif(bytes);
    return header;
}

QImage ReadCheckedPicture(const QString& path, const std::function<void(QImageReader&, QSize)>& setup)
{
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(path, kMaxPictureFileBytes);
    } catch (const Error& e) {
        QString m = e.message();
        // When the message begins with the path, that prefix is dropped, because PictureError adds
        // it again.
        if (m.startsWith(path + QStringLiteral(": ")))
            m = m.mid(path.size() + 2);
        throw PictureError(path, m, false);
    }
    return DecodeCheckedPicture(bytes, path, setup);
}

QImage DecodeCheckedPicture(const QByteArray& bytes, const QString& path,
                            const std::function<void(QImageReader&, QSize)>& setup)
{
    PictureHeader header;
    try {
        header = CheckPictureBytes(bytes);
    } catch (const NotAPicture& e) {
        // NotAPicture derives from Error, so it must be caught first to be reported as not
        // refused.
        throw PictureError(path, e.message(), false);
    } catch (const Error& e) {
        throw PictureError(path, e.message(), true);
    }
    {
        // Example: a 12000 x 9000 photo asks for 108 million x 8 = 864 million bytes, so three
        // such decodes fit in the budget at once and a fourth waits.
        const PictureMemory memory(qint64(header.Size.width()) * header.Size.height() * kDecodeBytesPerPixel);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, header.Format);
        reader.setAutoTransform(false);
        // The checks above bound what a decoder may allocate; Qt's own limit would refuse photos
        // far smaller than the largest accepted picture.
        QImageReader::setAllocationLimit(int(kMaxPicturePixels * kDecodeBytesPerPixel / (1024 * 1024)) + 1);
        if (setup)
            setup(reader, header.Size);
        QImage image = reader.read();
        if (image.isNull())
            throw PictureError(path, QStringLiteral("the picture cannot be decoded (%1)").arg(reader.errorString()), false);
        // The memory share is released when this block ends, after the conversion to ARGB32 has
        // been made.
        return std::move(image).convertToFormat(QImage::Format_ARGB32);
    }
}

PictureMemory::PictureMemory(qint64 bytes) : bytes_(bytes)
{
    std::unique_lock<std::mutex> lock(gMemoryMutex);
    // A decode with nothing else in use always proceeds, so one larger than the whole budget runs
    // alone instead of waiting forever.
    gMemoryFreed.wait(lock, [&] { return gMemoryInUse == 0 || gMemoryInUse + bytes_ <= kPictureMemoryBudget; });
    gMemoryInUse += bytes_;
}

PictureMemory::~PictureMemory()
{
    {
        const std::lock_guard<std::mutex> lock(gMemoryMutex);
        gMemoryInUse -= bytes_;
    }
    // Notifies all waiters, because the freed bytes may let several smaller decodes start.
    gMemoryFreed.notify_all();
}

qint64 PictureMemory::InUse()
{
    const std::lock_guard<std::mutex> lock(gMemoryMutex);
    return gMemoryInUse;
}

} // namespace tess
