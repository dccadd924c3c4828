/*
 * Exercises ByteWriter, ByteReader, WriteFileAtomic and ReadWholeFile. Values the writer produces
 * are read back in the same order. Every out-of-range read, skip or seek must throw an Error that
 * names the source and must leave the position where it was. An atomic write must either replace
 * the whole file or keep the earlier one with no extra files. ErrorOf turns a throwing call into
 * its message, so the checks can search the message for the file name.
 */
#include "base/binary_io.h"

#include "../support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace tess;

namespace {

// Builds expected byte strings from small integers; each value is narrowed to char, so 0xFE and -2
// give the same byte.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The message of the Error `f` throws, or "" when it throws none.
std::string ErrorOf(const std::function<void()>& f)
{
    // Only tess::Error is caught, so any other exception escapes and fails the test; a call that
    // throws nothing gives an empty string, in which no name is found.
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(ByteReader, ReadsLittleEndianFieldsInOrder)
{
    ByteWriter w;
    w.i32(-2);
    w.u32(0xA1B2C3D4u);
    w.f32(1.5f);
    w.f64(-0.25);
    w.i64(-(std::int64_t(1) << 40));
    w.u8(7);
    const QByteArray data = w.take();
    // The i32, u32 and f32 take 4 bytes each, the f64 and i64 take 8 each and the u8 takes 1, for
    // 29 bytes: the writer adds no padding or length prefix.
    ASSERT_EQ(data.size(), 4 + 4 + 4 + 8 + 8 + 1);
    // -2 as a 32-bit two's complement value is 0xFFFFFFFE; stored low byte first it is FE FF FF
    // FF, which pins the byte order to little-endian.
    EXPECT_EQ(data.left(4), Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(data.mid(4, 4), Bytes({0xD4, 0xC3, 0xB2, 0xA1}));

    ByteReader r(data, QStringLiteral("x.dat"));
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.u32(), 0xA1B2C3D4u);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.f64(), -0.25);
    EXPECT_EQ(r.i64(), -(std::int64_t(1) << 40));
    EXPECT_EQ(r.u8(), 7);
    // All 29 bytes were consumed, so no field was read twice or skipped.
    EXPECT_EQ(r.remaining(), 0);
}

// Every access past the bytes present throws, names the source and leaves the position alone.
TEST(ByteReader, RefusesEveryAccessPastTheEnd)
{
    const QByteArray data = Bytes({1, 2, 3, 4, 5, 6});
    struct Case {
        const char* what;
        qsizetype start;
        std::function<void(ByteReader&)> access;
    };
    // Each case starts at its own position in the six bytes; for example, an i32 at 3 needs bytes
    // 3 to 6 but only 3 remain, and skip(6) from 1 would reach 7.
    const Case cases[] = {
        {"i32 over the end", 3, [](ByteReader& r) { r.i32(); }},
        {"f64 longer than the data", 0, [](ByteReader& r) { r.f64(); }},
        {"u8 at the end", 6, [](ByteReader& r) { r.u8(); }},
        {"bytes over the end", 2, [](ByteReader& r) { char b[8]; r.bytes(b, 5); }},
        {"negative byte count", 0, [](ByteReader& r) { char b[1]; r.bytes(b, -1); }},
        {"skip over the end", 1, [](ByteReader& r) { r.skip(6); }},
        {"negative skip", 3, [](ByteReader& r) { r.skip(-2); }},
        {"seek past the end", 0, [](ByteReader& r) { r.seek(7); }},
        {"seek before the start", 0, [](ByteReader& r) { r.seek(-1); }},
    };
    for (const Case& c : cases) {
        ByteReader r(data, QStringLiteral("table.bin"));
        // A fresh reader for each case, so a position moved by one case cannot hide a failure in
        // the next.
        r.seek(c.start);
        const std::string message = ErrorOf([&] { c.access(r); });
        EXPECT_NE(message.find("table.bin: "), std::string::npos) << c.what << ": " << message;
        // The position must be unchanged after the throw, so a caller that catches the error can
        // go on reading from where it was.
        EXPECT_EQ(r.pos(), c.start) << c.what;
    }
    ByteReader r(data, QStringLiteral("table.bin"));
    // canRead counts from the current position, here 0: 6 bytes fit, 7 do not, and a negative
    // count is refused rather than treated as zero.
    EXPECT_TRUE(r.canRead(6));
    EXPECT_FALSE(r.canRead(7));
    EXPECT_FALSE(r.canRead(-1));
    r.seek(6); // the end itself is a valid position
    EXPECT_EQ(r.remaining(), 0);
}

TEST(WriteFileAtomic, ReplacesTheWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dat"));
    // The first write is longer, so a leftover tail would show as 'x' bytes after "short".
    WriteFileAtomic(path, QByteArray(1000, 'x'));
    WriteFileAtomic(path, QByteArrayLiteral("short"));
    EXPECT_EQ(ReadWholeFile(path), QByteArrayLiteral("short"));
    // Hidden files are listed too, so a dot-named temporary left beside a.dat would fail this.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.dat")});
}

// A write that fails keeps the earlier file byte for byte, leaves no temporary file behind and
// says which file it was.
TEST(WriteFileAtomic, FailureKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.dat"));
    const QByteArray old(300, 'o');
    WriteFileAtomic(path, old);

    std::string message;
    {
        const tess::testing::FileSizeLimit disk(1024); // a full disk after 1 KiB
        message = ErrorOf([&] { WriteFileAtomic(path, QByteArray(64 * 1024, 'n')); });
    }
    EXPECT_NE(message.find("plan.dat"), std::string::npos) << message;
    // The message must carry the system's reason, not a generic unknown-error text.
    EXPECT_EQ(message.find("Unknown error"), std::string::npos) << message;
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plan.dat")});

    // The parent folders do not exist, so the write must fail without creating the file.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/x.dat"));
    message = ErrorOf([&] { WriteFileAtomic(missing, QByteArrayLiteral("x")); });
    EXPECT_NE(message.find("x.dat"), std::string::npos) << message;
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(ReadWholeFile, MissingFileNamesIt)
{
    const std::string message = ErrorOf([] { ReadWholeFile(QStringLiteral("/nonexistent/file.VLdata")); });
    EXPECT_NE(message.find("/nonexistent/file.VLdata"), std::string::npos) << message;
}
