/*
 * Runs import-svg and export through the command line on a project folder. An SVG test file is
 * imported at its own size and the grown network is saved. The design is then exported as SVG and
 * PDF at its true size in millimetres. Each refused call must exit with status 1, start its error
 * with "tessarine-cli: ", keep vector.VLdata byte for byte and leave no output file.
 */
#include "cli_test_support.h"

#include <QFile>
#include <QRegularExpression>

namespace tess::cli {
namespace {

// A missing or unreadable file gives an empty array, so a comparison with it fails rather than
// stopping the test.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class VectorCommands : public ProjectFolderTest {};

TEST_F(VectorCommands, ImportSvgThenExportAtTrueSize)
{
    // 50.8 pixels per inch is 2 pixels per millimetre (25.4 mm to the inch), so 1000 x 800 pixels
    // export as 500 x 400 mm.
    ASSERT_EQ(Cli({QStringLiteral("new"), dir, QStringLiteral("--size"), QStringLiteral("1000x800"), QStringLiteral("--ppi"),
                   QStringLiteral("50.8")}).status, 0);
    const QString svg = QStringLiteral(TESS_TEST_DATA "/svg/nested_arcs.svg");
    // --actual-size keeps the SVG's own 200 x 100 mm; the same flag together with --fit is refused
    // below.
    const CommandResult imported = Cli({QStringLiteral("import-svg"), dir, svg, QStringLiteral("--actual-size")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.startsWith(QLatin1String("subpaths: 3\nsize: 200.00 x 100.00 mm\npaths: "))) << imported.out.toStdString();
    const CommandResult info = Cli({QStringLiteral("info"), dir});
    EXPECT_FALSE(info.out.contains(QLatin1String("paths: 4\n"))) << "the network grew and was saved";

    const QString out = tmp.filePath(QStringLiteral("design.svg"));
    const CommandResult exported = Cli({QStringLiteral("export"), dir, QStringLiteral("--svg"), out});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.startsWith(QLatin1String("size: 500.00 x 400.00 mm\n"))) << exported.out.toStdString();
    const QByteArray text = ReadAll(out);
    // The viewBox is in millimetres, so its 500 x 400 matches the stated width and height.
    EXPECT_TRUE(text.contains("width=\"500mm\" height=\"400mm\" viewBox=\"0 0 500 400\""));
    EXPECT_TRUE(text.contains("inkscape:label=\"Region numbers\""));

    const QString pdf = tmp.filePath(QStringLiteral("design.pdf"));
    ASSERT_EQ(Cli({QStringLiteral("export"), dir, QStringLiteral("--pdf"), pdf}).status, 0);
    EXPECT_TRUE(ReadAll(pdf).startsWith("%PDF"));
}

TEST_F(VectorCommands, RefusalsChangeNothing)
{
    ASSERT_EQ(Cli({QStringLiteral("new"), dir}).status, 0);
    const QByteArray network = ReadAll(file(QStringLiteral("vector.VLdata")));
    const QString words = tmp.filePath(QStringLiteral("words.svg"));
    {
        QFile f(words);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 9 9\"><text>hi</text></svg>");
    }
    const QString svg = QStringLiteral(TESS_TEST_DATA "/svg/nested_arcs.svg");
    // In turn: an SVG holding only text, a missing SVG file, --fit with --actual-size, a missing
    // project folder, export with no format, export with both formats, and an output path in a
    // folder that does not exist.
    const QStringList cases[] = {
        {QStringLiteral("import-svg"), dir, words},
        {QStringLiteral("import-svg"), dir, tmp.filePath(QStringLiteral("missing.svg"))},
        {QStringLiteral("import-svg"), dir, svg, QStringLiteral("--fit"), QStringLiteral("--actual-size")},
        {QStringLiteral("import-svg"), tmp.filePath(QStringLiteral("nowhere")), svg},
        {QStringLiteral("export"), dir},
        {QStringLiteral("export"), dir, QStringLiteral("--svg"), tmp.filePath(QStringLiteral("a.svg")), QStringLiteral("--pdf"),
         tmp.filePath(QStringLiteral("a.pdf"))},
        {QStringLiteral("export"), dir, QStringLiteral("--svg"), tmp.filePath(QStringLiteral("no/such/folder/a.svg"))},
    };
    for (const QStringList& args : cases) {
        const CommandResult r = Cli(args);
        EXPECT_EQ(r.status, 1) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QLatin1String("tessarine-cli: "))) << r.err.toStdString();
        EXPECT_EQ(ReadAll(file(QStringLiteral("vector.VLdata"))), network) << args.join(u' ').toStdString();
    }
    // The case asking for both formats must have written neither file.
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("a.svg"))));
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("a.pdf"))));
}

} // namespace
} // namespace tess::cli
