#pragma once
// "Export Work Plan...": the choices of a printable work plan (file, paper, orientation, scale,
// light colours under the codes) and the export of the open design with the current tile library
// and the mosaic layer as the cover picture.

#include "output/work_plan.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

namespace tess {

class MainWindow;

inline const QString kWorkPlanDialogTitle = QStringLiteral("Export Work Plan");

class WorkPlanDialog : public QDialog {
    Q_OBJECT
public:
    explicit WorkPlanDialog(MainWindow& window);

    // Fills the file name with the project's default in the "Workplans" work folder and names the
    // library the cells' codes come from; the other choices keep their last values.
    void Prepare();

    WorkPlanOptions Options() const;
    QString FileName() const;

    // "Export": writes the plan; the dialog closes on success and reports the file and pages in
    // the main window's message box; a failure is reported naming the file, and the dialog stays.
    void ExportClick();
    // "Browse...": the save dialog for the file.
    void BrowseClick();

private:
    MainWindow& window_;
    QLineEdit* file_ = nullptr;
    QComboBox* paper_ = nullptr;
    QCheckBox* landscape_ = nullptr;
    QDoubleSpinBox* scale_ = nullptr;
    QCheckBox* tint_ = nullptr;
    QLabel* library_ = nullptr;
};

// The design of the main window as the work plan sees it.
WorkPlanDesign WorkPlanDesignOf(MainWindow& window);

// Shows the window's work plan dialog (made on first use) filled for the open project.
void ShowWorkPlanDialog(MainWindow& window);

} // namespace tess
