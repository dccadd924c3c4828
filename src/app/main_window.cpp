#include "app/main_window.h"

namespace tess {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Tessarine"));
    resize(1200, 960);
}

} // namespace tess
