#pragma once
// "Auto Crack...": the dialog that cuts the source picture into about N pieces following its
// shapes and makes their borders the crack network. A change of a setting plans again on a worker
// thread shortly afterwards (progress bar, "Cancel" stops it) and the preview shows the planned
// lines over the picture; "Apply" hands them to the network as one undoable step.

#include "segment/auto_crack.h"

#include <QDialog>
#include <QFutureWatcher>

#include <atomic>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

namespace tess {

class MainWindow;

// The planned lines drawn over the picture, scaled to fit within maxSide pixels.
QImage AutoCrackPreviewPicture(const QImage& picture, const AutoCrackPlan& plan, int maxSide);

class AutoCrackDialog : public QDialog {
    Q_OBJECT
public:
    explicit AutoCrackDialog(MainWindow& window);
    ~AutoCrackDialog() override;

    AutoCrackParams Params() const;
    // A plan is running, or about to start after a change of settings.
    bool IsWorking() const;
    // The plan of the current settings, once the preview shows it.
    const std::optional<AutoCrackPlan>& Plan() const { return plan_; }
    QString StatusText() const;
    const QImage& PreviewImage() const { return previewImage_; }

    // Plans with the current settings now (a change of a setting does this after a short pause).
    void StartPreview();
    // "Apply": the planned lines replace the network (or join the kept lines) as one step "Auto
    // Crack"; the regions are shown in the region preview and the dialog closes.
    void ApplyClick();
    // "Cancel": stops the planning under way; the last preview stays but cannot be applied.
    void CancelClick();

signals:
    void PreviewReady(); // the plan of the current settings is shown
    void PlanningEnded(); // planning finished, was cancelled or failed

private:
    struct Job;
    struct Outcome;
    void SettingsChanged();
    void JobFinished();
    void PollProgress();
    void StopJob();
    void UpdateButtons();

    MainWindow& window_;
    QSpinBox* regions_;
    QDoubleSpinBox* compactness_;
    QDoubleSpinBox* smooth_;
    QSpinBox* seed_;
    QComboBox* method_;
    QCheckBox* keepLines_;
    QLabel* preview_;
    QProgressBar* progress_;
    QLabel* status_;
    QPushButton* apply_;
    QPushButton* cancel_;
    QTimer* pause_;
    QTimer* poll_;

    std::shared_ptr<Job> job_;
    bool restart_ = false;
    QFutureWatcher<std::shared_ptr<Outcome>>* watcher_;
    std::optional<AutoCrackPlan> plan_;
    QImage previewImage_;
};

// Tools > "Auto Crack...": shows the dialog for the window's document (a message when the project
// has no source picture yet).
void ShowAutoCrackDialog(MainWindow& window);

} // namespace tess
