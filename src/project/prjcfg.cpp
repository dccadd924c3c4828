/*
 * Fills, writes and reads the project configuration record. NewProject checks the resolution and
 * size, then derives the millimetre size, centre and ruler counts. PrjcfgToBytes writes the fields
 * in a fixed order that PrjcfgFromBytes reads back, and SavePrjcfg and LoadPrjcfg move those bytes
 * to and from a file.
 */
#include "project/prjcfg.h"

#include "base/binary_io.h"
#include "base/error.h"

#include <QFile>

#include <cmath>
#include <cstring>

namespace tess {

QString Tprjcfg::Name() const
{
    return FromShortString(reinterpret_cast<const char*>(name), kProjectNameCapacity);
}

void NewProject(Tprjcfg& cfg, const QString& name, int widthPx, int heightPx, float ppi)
{
    // The isfinite test catches NaN, which the <= 0 test alone would let through.
    if (!std::isfinite(ppi) || ppi <= 0.0f)
        throw Error(QStringLiteral("the resolution must be greater than 0 pixels per inch (got %1)").arg(ppi));
    // A resolution far outside what any output uses only makes millimetre sizes overflow or vanish.
    if (ppi < kMinProjectPPI || ppi > kMaxProjectPPI)
        throw Error(QStringLiteral("the resolution must lie within %1..%2 pixels per inch (got %3)")
                        .arg(double(kMinProjectPPI))
                        .arg(double(kMaxProjectPPI))
                        .arg(double(ppi)));
    if (widthPx <= 0 || heightPx <= 0)
        throw Error(QStringLiteral("the project size must be positive (got %1 x %2 pixels)").arg(widthPx).arg(heightPx));

    // Builds a copy and assigns it whole at the end, so cfg never holds a half-filled record.
    Tprjcfg next = cfg;
    const QByteArray field = ToShortString(name, kProjectNameCapacity);
    std::memcpy(next.name, field.constData(), sizeof next.name);
    next.WidthPx = widthPx;
    next.HeightPx = heightPx;
    // Half-pixel centres are kept: a width of 801 gives 400.5.
    next.Centerpx = {float(widthPx / 2.0), float(heightPx / 2.0)};
    next.ppi = ppi;
    // Example: 1000 pixels at 254 ppi give 1000 / 254 * 25.4 = 100 mm.
    next.WidthMM = float(double(widthPx) / ppi * 25.4);
    next.HeightMM = float(double(heightPx) / ppi * 25.4);
    next.RulerSpacepx = 100;
    // Counts ruler spacings, rounding up: 1050 pixels give 11.
    next.HCC = int(std::ceil(widthPx / 100.0));
    next.VCC = int(std::ceil(double(heightPx) / next.RulerSpacepx));
    cfg = next;
}

QByteArray PrjcfgToBytes(const Tprjcfg& cfg)
{
    ByteWriter w;
    w.bytes(cfg.name, sizeof cfg.name);
    // One zero byte separates the name from the numbers; the reader skips it.
    w.u8(0);
    w.i32(cfg.WidthPx);
    w.i32(cfg.HeightPx);
    w.f32(cfg.Centerpx.x);
    w.f32(cfg.Centerpx.y);
    w.i32(cfg.VCC);
    w.i32(cfg.HCC);
    w.i32(cfg.RulerSpacepx);
    w.f32(cfg.ppi);
    w.f32(cfg.WidthMM);
    w.f32(cfg.HeightMM);
    return w.take();
}

void PrjcfgFromBytes(const QByteArray& bytes, Tprjcfg& cfg, const QString& source)
{
    // Lay the bytes present over the current record image, then decode that image field by field.
    QByteArray image = PrjcfgToBytes(cfg);
    // A short input changes only the leading fields it covers, and the rest keep cfg's values.
    // Bytes past kPrjcfgSize are ignored.
    const qsizetype n = std::min<qsizetype>(bytes.size(), kPrjcfgSize);
    std::memcpy(image.data(), bytes.constData(), size_t(n));

    ByteReader r(image, source);
    Tprjcfg next;
    r.bytes(next.name, sizeof next.name);
    r.skip(1);
    next.WidthPx = r.i32();
    next.HeightPx = r.i32();
    next.Centerpx.x = r.f32();
    next.Centerpx.y = r.f32();
    next.VCC = r.i32();
    next.HCC = r.i32();
    next.RulerSpacepx = r.i32();
    next.ppi = r.f32();
    next.WidthMM = r.f32();
    next.HeightMM = r.f32();

    // The checks run on the decoded copy, before cfg is assigned.
    if (next.WidthPx < 1 || next.WidthPx > kMaxProjectSide || next.HeightPx < 1 || next.HeightPx > kMaxProjectSide)
        r.fail(QStringLiteral("project size %1 x %2 pixels is outside 1..%3")
                   .arg(next.WidthPx)
                   .arg(next.HeightPx)
                   .arg(kMaxProjectSide));
    if (!std::isfinite(next.ppi) || next.ppi <= 0.0f)
        r.fail(QStringLiteral("resolution %1 is not a positive number").arg(next.ppi));
    if (!std::isfinite(next.WidthMM) || !std::isfinite(next.HeightMM) || !std::isfinite(next.Centerpx.x) ||
        !std::isfinite(next.Centerpx.y))
        r.fail(QStringLiteral("a size or centre value is not a finite number"));
    // A length byte above the capacity would read past the name field.
    if (next.name[0] > kProjectNameCapacity)
        next.name[0] = kProjectNameCapacity;
    cfg = next;
}

void SavePrjcfg(const Tprjcfg& cfg, const QString& path) { WriteFileAtomic(path, PrjcfgToBytes(cfg)); }

void LoadPrjcfg(Tprjcfg& cfg, const QString& path)
{
    // Only the record's bytes are read: whatever follows them is ignored anyway.
    CheckReadableFile(path, kAnyFileSize);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: cannot open for reading (%2)").arg(path, f.errorString()));
    // read returns fewer bytes at the end of a short file without setting an error. Such a record
    // is then completed from cfg's current values.
    const QByteArray bytes = f.read(kPrjcfgSize);
    if (f.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("%1: read failed (%2)").arg(path, f.errorString()));
    PrjcfgFromBytes(bytes, cfg, path);
}

} // namespace tess
