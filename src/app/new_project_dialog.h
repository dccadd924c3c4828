#pragma once
// The new-project dialog ("New Project"): name, size in pixels and resolution of a new project.
// Its button only reports the click; the project commands create the project.

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tess {

inline constexpr int kNewProjectMinSide = 1000;
inline constexpr int kNewProjectBoxMaxSide = 8000; // the boxes' own limit
inline constexpr int kNewProjectMaxSide = 4000;    // what the program allows once it runs
inline constexpr int kNewProjectStartSide = 2000;
inline constexpr double kNewProjectMaxPPI = 300.0;

class NewProjectDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewProjectDialog(QWidget* parent = nullptr);

    // Before each showing: the status line "Display res: %5.1f  Pixels per Inch" and the
    // resolution box take the current drawing resolution.
    void Prepare(float drawingPPI);
    // Lowers (or raises) the largest width and height the two size boxes accept.
    void SetSideMaximum(int maximum);

    QString Name() const;
    int WidthPx() const;
    int HeightPx() const;
    float PPI() const;

signals:
    // "Create Project and Load Source Pic >>" was clicked.
    void CreateClicked();

private:
    QLineEdit* name_;
    QSpinBox* width_;
    QSpinBox* height_;
    QDoubleSpinBox* ppi_;
    QLabel* screenPPI_;
    QPushButton* create_;
};

} // namespace tess
