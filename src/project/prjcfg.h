#pragma once
// The project configuration record and its 292-byte file image "Prjcfg.dat".

#include "base/geometry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tess {

inline constexpr int kPrjcfgSize = 292;
inline constexpr int kProjectNameCapacity = 250;
// The largest project side the program accepts from a file or a command line.
inline constexpr int kMaxProjectSide = 8000;
// The resolutions a new project accepts, in pixels per inch.
inline constexpr float kMinProjectPPI = 1.0f;
inline constexpr float kMaxProjectPPI = 10000.0f;

// Field order and offsets are those of the file: name at 0 (length byte + 250 characters), one
// padding byte, then WidthPx at 252 ... HeightMM at 288.
struct Tprjcfg {
    std::uint8_t name[kProjectNameCapacity + 1] = {}; // short string, Latin-1
    std::uint8_t pad = 0;
    std::int32_t WidthPx = 0;
    std::int32_t HeightPx = 0;
    TPointF Centerpx;
    std::int32_t VCC = 0;
    std::int32_t HCC = 0;
    std::int32_t RulerSpacepx = 0;
    float ppi = 0.0f;
    float WidthMM = 0.0f;
    float HeightMM = 0.0f;

    QString Name() const;
    friend bool operator==(const Tprjcfg&, const Tprjcfg&) = default;
};
static_assert(sizeof(Tprjcfg) == kPrjcfgSize);

// Fills `cfg` for a new project (name cut to 250 Latin-1 bytes, centre, millimetre sizes, ruler
// counts). Throws an Error and leaves `cfg` unchanged when the resolution is not a finite number
// within kMinProjectPPI..kMaxProjectPPI or a side is not a positive pixel count. Resetting the drawing is the document's part.
void NewProject(Tprjcfg& cfg, const QString& name, int widthPx, int heightPx, float ppi);

// The 292-byte file image.
QByteArray PrjcfgToBytes(const Tprjcfg& cfg);

// Reads a file image over `cfg`: a shorter file fills only the bytes it holds and leaves the rest
// of the record as it was; bytes past 292 are ignored. The result is checked (sizes 1..8000, a
// positive finite resolution, finite millimetre sizes) before `cfg` changes; `source` names the
// file in the error.
void PrjcfgFromBytes(const QByteArray& bytes, Tprjcfg& cfg, const QString& source);

void SavePrjcfg(const Tprjcfg& cfg, const QString& path);
void LoadPrjcfg(Tprjcfg& cfg, const QString& path);

} // namespace tess
