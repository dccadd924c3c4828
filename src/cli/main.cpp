// tessarine-cli: headless, scripted access to the program's operations.
#include "cli/commands.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessarine-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSARINE_VERSION));
    return tess::cli::Run(QCoreApplication::arguments().mid(1), stdout, stderr);
}
