#pragma once
// The one way the program reads a picture file (source pictures, photos, tile and swatch sheets):
// the file is checked before anything is decoded, and decoding waits for its share of a memory
// budget so that many pictures decoded in parallel cannot exhaust the machine.
//
// The checks, in order: a regular file of at most kMaxPictureFileBytes; a header Qt can read,
// naming a size; no side above kMaxPictureSide and no more than kMaxPicturePixels pixels; and pixel
// data that can be all there: no more than kMaxPixelsPerFileByte pixels for each byte of the file,
// and for the formats whose structure tells, the data complete (a BMP's rows, a PNG's end chunk,
// a JPEG's end marker after its scan, a GIF's first frame and trailer).

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "base/error.h"

#include <functional>

class QImageReader;

namespace tess {

inline constexpr qint64 kMaxPicturePixels = 150'000'000; // a 12000 x 9000 photo is 108 million
inline constexpr int kMaxPictureSide = 32000;
inline constexpr qint64 kMaxPictureFileBytes = qint64(1) << 30;
// Even the best compression of a flat colour stays well below this many pixels per file byte.
inline constexpr qint64 kMaxPixelsPerFileByte = 100'000;
// Decodes running at once share this many bytes (a picture larger than all of it runs alone).
inline constexpr qint64 kPictureMemoryBudget = qint64(3) << 30;
// Bytes a decode may hold per pixel: the decoded picture and its 32-bit copy.
inline constexpr qint64 kDecodeBytesPerPixel = 8;

// What ReadCheckedPicture throws: "<path>: <reason>", with the reason and whether the file is
// simply no picture it can read (missing, another kind of file, undecodable) or a picture refused
// by the checks.
class PictureError : public Error {
public:
    PictureError(const QString& path, const QString& reason, bool refused)
        : Error(path + QStringLiteral(": ") + reason), reason_(reason), refused_(refused)
    {
    }
    const QString& Reason() const { return reason_; }
    bool Refused() const { return refused_; }

private:
    QString reason_;
    bool refused_;
};

struct PictureHeader {
    QByteArray Format; // as Qt names it: "png", "jpeg", "gif", "bmp", ...
    QSize Size;
};

// Checks the file's bytes and returns what its header claims; throws Error with the reason (the
// caller adds the file name).
PictureHeader CheckPictureBytes(const QByteArray& bytes);

// Reads the picture file at `path` through every check, as Format_ARGB32, no orientation tag
// applied. `setup` may set a clip rectangle or a scaled size on the reader (it gets the header's
// size). Throws PictureError.
QImage ReadCheckedPicture(const QString& path, const std::function<void(QImageReader&, QSize)>& setup = {});
// The same checks and decoding for a file's bytes already read (at most kMaxPictureFileBytes);
// `path` only names the file in errors.
QImage DecodeCheckedPicture(const QByteArray& bytes, const QString& path,
                            const std::function<void(QImageReader&, QSize)>& setup = {});

// A share of the decoding budget, held while it lives; waits until it fits.
class PictureMemory {
public:
    explicit PictureMemory(qint64 bytes);
    ~PictureMemory();
    PictureMemory(const PictureMemory&) = delete;
    PictureMemory& operator=(const PictureMemory&) = delete;
    // Bytes held by all decodes at this moment.
    static qint64 InUse();

private:
    qint64 bytes_;
};

} // namespace tess
