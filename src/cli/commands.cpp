#include "cli/commands.h"

#include "base/error.h"

#include <QString>

namespace tess::cli {
namespace {

const char* const kUsage =
    "Usage: tessarine-cli COMMAND [ARGS...]\n"
    "\n"
    "Scripted, headless access to Tessarine's mosaic design operations.\n"
    "\n"
    "Options:\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Commands:\n";

void Print(std::FILE* f, const QString& text) { std::fputs(text.toLocal8Bit().constData(), f); }

} // namespace

int Run(const QStringList& args, std::FILE* out, std::FILE* err)
{
    try {
        if (args.isEmpty() || args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h") ||
            args.front() == QLatin1String("help")) {
            Print(out, QString::fromLatin1(kUsage));
            return args.isEmpty() ? 1 : 0;
        }
        if (args.front() == QLatin1String("--version")) {
            Print(out, QStringLiteral("tessarine-cli %1\n").arg(QStringLiteral(TESSARINE_VERSION)));
            return 0;
        }
        throw Error(QStringLiteral("unknown command \"%1\" (see --help)").arg(args.front()));
    } catch (const std::exception& e) {
        Print(err, QStringLiteral("tessarine-cli: %1\n").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}

} // namespace tess::cli
