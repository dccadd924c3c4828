#pragma once
// The main window of the editor.

#include <QMainWindow>

namespace tess {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace tess
