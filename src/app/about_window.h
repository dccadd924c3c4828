#pragma once
// The about window ("About"): product name, version and a short description, with "Close" and
// "Visit Homepage".

#include <QDialog>

namespace tess {

inline constexpr char kProductName[] = "Tessarine";

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    // Shows the window centred on its parent (or where it is, without one).
    void ShowCentred();
};

} // namespace tess
