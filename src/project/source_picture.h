#pragma once
// The project's source picture: reading a picture file safely, cutting the crop into the ready
// picture, the edge layer computed from it, and PNG encoding for the project folder.

#include "base/geometry.h"
#include "base/picture_gate.h"
#include "imaging/photo_picture.h"
#include "project/picture_origin.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tess {

class CropEditor;
class Document;
class FileGroupCommit;

// Largest source picture accepted: the picture gate's limits (base/picture_gate.h).
inline constexpr qint64 kMaxSourcePixels = kMaxPicturePixels;
inline constexpr int kMaxSourceSide = kMaxPictureSide;
// The decoders' allocation limit (imaging/photo_picture.h) admits the largest accepted picture.
static_assert(qint64(kPictureAllocationLimitMB) * 1024 * 1024 >= kMaxSourcePixels * 8);
// Threshold of the edge layer's gradient sum.
inline constexpr int kEdgeThreshold = 100;
// Clear value of the edge layer under the edge map (its border pixels keep it).
inline constexpr AlphaColor kEdgeLayerClear = 0x01010101;

// Reads a picture file in any format Qt decodes (by content, whatever the extension), as
// Format_ARGB32, through the picture gate. Throws Error "Loading bitmap failed (<file>)." when the
// file cannot be read or decoded, and the same message with the reason when the gate refuses it
// (a header claiming more than the limits, pixel data that is not all there).
QImage LoadPictureFile(const QString& path);

// LoadPictureFile for a file already read into memory: `bytes` is the content of `path`, which
// names the file in the errors.
QImage DecodePictureBytes(const QByteArray& bytes, const QString& path);

// Whether `bytes` start with the PNG signature.
bool IsPngData(const QByteArray& bytes);

// The edge layer for a ready picture: a picture of its size cleared to 0x01010101 with the edge
// map (threshold 100) of `ready` over it.
QImage EdgeLayerBitmap(const QImage& ready);

// The picture as a PNG file image; `fileName` names the file in the error when encoding fails.
QByteArray PngBytes(const QImage& image, const QString& fileName);

// LoadPictureFile for a source picture: when the file is a PNG, `origin` describes it (its path,
// the digest of the bytes decoded and the picture's identity), so that a save can write
// "mainsource_org.png" from the file itself; otherwise `origin` is cleared. The file's bytes are
// let go once decoded.
QImage ReadSourcePicture(const QString& path, PictureOrigin& origin);

// Adds the two source pictures to a project save: "mainsource_org.png" (`orgPath`) and
// "mainsource_Ready.png" (`readyPath`). When `origin` describes `org` and its file still holds the
// bytes decoded, the original's file is that PNG copied as it is (the same pixels, nothing
// re-encoded; the copy is checked against the digest, and a file changed meanwhile fails the
// save); otherwise the original is encoded as PNG. The encodings run side by side at the fast level
// straight into their files, when the group commits. The pictures are held (shared) by the group
// until then; a null picture adds nothing (the caller removes or keeps its file). A caller that no longer needs `org` may hand it over (std::move) so that it is let go
// when the file's bytes replace it.
void AddSourcePictures(FileGroupCommit& group, QImage org, const PictureOrigin& origin, const QString& orgPath,
                       QImage ready, const QString& readyPath);

// "Use Crop": cuts the crop rectangle out of doc.SrcOrgBitmap into doc.SrcReadyBitmap at project
// size. Returns false and changes nothing while no picture is loaded or the rectangle covers less
// than one view unit in either direction.
bool ApplyCrop(Document& doc, const CropEditor& crop, float sceneScale);

} // namespace tess
