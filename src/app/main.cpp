// The desktop application.
#include "app/main_window.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessarine"));
    QApplication::setApplicationVersion(QStringLiteral(TESSARINE_VERSION));
    // The installed desktop entry and icon (packaging/); nothing is shown when they are not installed.
    QGuiApplication::setDesktopFileName(QStringLiteral("tessarine"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tessarine")));
    tess::MainWindow window;
    window.show();
    return app.exec();
}
