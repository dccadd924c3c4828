#pragma once
// Little-endian record reading and writing for the program's fixed binary files, plus whole-file
// reads and atomic whole-file writes. Readers check every access against the bytes present.

#include "base/error.h"

#include <QByteArray>
#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace tess {

// Appends little-endian values to a growing buffer.
class ByteWriter {
public:
    void i32(std::int32_t v) { raw(&v, 4); }
    void u32(std::uint32_t v) { raw(&v, 4); }
    void i64(std::int64_t v) { raw(&v, 8); }
    void f32(float v) { raw(&v, 4); }
    void f64(double v) { raw(&v, 8); }
    void u8(std::uint8_t v) { data_.append(char(v)); }
    void bytes(const void* p, qsizetype n) { data_.append(static_cast<const char*>(p), n); }
    void zeros(qsizetype n) { data_.append(n, '\0'); }

    qsizetype size() const { return data_.size(); }
    const QByteArray& data() const { return data_; }
    QByteArray take() { return std::move(data_); }

private:
    static_assert(std::endian::native == std::endian::little, "this build assumes a little-endian host");
    void raw(const void* p, qsizetype n) { data_.append(static_cast<const char*>(p), n); }
    QByteArray data_;
};

// Reads little-endian values from a buffer; any read past the end throws an Error naming the
// source (usually the file name) and the offset.
class ByteReader {
public:
    ByteReader(const QByteArray& data, QString source) : data_(data), source_(std::move(source)) {}

    qsizetype pos() const { return pos_; }
    qsizetype size() const { return data_.size(); }
    qsizetype remaining() const { return data_.size() - pos_; }
    bool canRead(qsizetype n) const { return n >= 0 && n <= remaining(); }
    const QString& source() const { return source_; }

    std::int32_t i32() { return get<std::int32_t>(); }
    std::uint32_t u32() { return get<std::uint32_t>(); }
    std::int64_t i64() { return get<std::int64_t>(); }
    float f32() { return get<float>(); }
    double f64() { return get<double>(); }
    std::uint8_t u8() { return get<std::uint8_t>(); }

    void bytes(void* out, qsizetype n)
    {
        need(n);
        std::memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
    }
    void skip(qsizetype n)
    {
        need(n);
        pos_ += n;
    }
    void seek(qsizetype p)
    {
        if (p < 0 || p > data_.size())
            fail(QStringLiteral("offset %1 lies outside the %2 bytes present").arg(p).arg(data_.size()));
        pos_ = p;
    }

    [[noreturn]] void fail(const QString& what) const { throw Error(source_ + QStringLiteral(": ") + what); }

private:
    template <typename T>
    T get()
    {
        T v;
        bytes(&v, sizeof(T));
        return v;
    }
    void need(qsizetype n) const
    {
        if (!canRead(n))
            fail(QStringLiteral("ends at byte %1; %2 more bytes needed at offset %3")
                     .arg(data_.size())
                     .arg(n)
                     .arg(pos_));
    }

    const QByteArray& data_;
    QString source_;
    qsizetype pos_ = 0;
};

// Throws an Error naming the file unless `path` is a regular file (links followed) of at most
// `maxBytes` bytes: devices, pipes and folders are refused before anything is read.
void CheckReadableFile(const QString& path, qint64 maxBytes);
// For formats whose readers read a fixed number of bytes and ignore the rest.
inline constexpr qint64 kAnyFileSize = std::numeric_limits<qint64>::max();

// Reads a whole file of at most `maxBytes` bytes (CheckReadableFile first, and never more than
// that many bytes even when the file grows meanwhile); throws an Error naming the file when it
// cannot be opened or read. Readers of a format pass the largest file the format allows.
inline constexpr qint64 kDefaultMaxReadBytes = qint64(256) * 1024 * 1024;
QByteArray ReadWholeFile(const QString& path, qint64 maxBytes = kDefaultMaxReadBytes);

// Writes a whole file atomically (atomic_file.h: a synced temporary file renamed over the target,
// then the folder synced): a failed write leaves any existing file untouched. Throws an Error
// naming the file and the system's reason (a full disk, a failed sync) on failure.
void WriteFileAtomic(const QString& path, const QByteArray& data);

// Short string: a length byte followed by `capacity` 8-bit characters (Latin-1 here). Characters
// outside Latin-1 become '?'; the text is cut to `capacity` bytes.
QByteArray ToShortString(const QString& text, int capacity);
// Reads the text of a short-string field; a length byte above the capacity is clamped to it.
QString FromShortString(const char* field, int capacity);

} // namespace tess
