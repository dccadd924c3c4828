// tessarine-cli: headless, scripted access to the program's operations.
#include "cli/commands.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Fonts (text in SVG drawings and exported PDFs) need a GUI application; it never opens a
    // window: the offscreen platform gives one without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessarine-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSARINE_VERSION));
    return tess::cli::Run(QCoreApplication::arguments().mid(1), stdout, stderr);
}
