// tessarine-cli: headless, scripted access to the program's operations.
#include "cli/commands.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Text in PDFs needs fonts, and fonts need a GUI application; it never opens a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessarine-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSARINE_VERSION));
    return tess::cli::Run(QCoreApplication::arguments().mid(1), stdout, stderr);
}
