#pragma once
// The "PLT Loader" dialog: asks for the default line width, head and tail taper and whether the
// lines are splines, then imports a plotter (HPGL) file into the document's painting, fitted to the
// project. Controls: SpinBox_defaultWidth, SpinBox_defaultHead, SpinBox_DefaultTail,
// CheckBox_Spline, Button_importPlt ("Load PLT").

#include "app/prompts.h"
#include "drawing/plotter_import.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;

namespace tess {

class Document;
class DocumentSession;

// Client size of the dialog.
inline constexpr int kPltLoaderWidth = 294;
inline constexpr int kPltLoaderHeight = 289;

// The dialog's file chooser (OpenDialog1).
inline const FileDialogSpec kOpenPltDialog{QStringLiteral("Open Plotter File"), QStringLiteral("plt"),
                                           QStringLiteral("PLT (HPGL)|*.plt")};

class PltLoaderDialog : public QDialog {
    Q_OBJECT
public:
    // Imports into the painting of the session's document (one undo step, "Import Plotter File"),
    // fitted to the project's size. `prompts` answers the file chooser and reports failures; both
    // must outlive the dialog.
    PltLoaderDialog(DocumentSession& session, Prompts& prompts, QWidget* parent = nullptr);

    // Shows the dialog centred on its parent (or where it is, without one) and brings it forward.
    void ShowCentred();

    // "Load PLT": asks for a file (cancel: nothing happens), imports it with the values of the
    // number boxes and the check box, emits Imported and hides the dialog. A failed import is
    // reported through the prompts; the painting keeps its lines and the dialog stays open.
    void Button_importPltClick();

    // The loader with the values of the controls and the text lines of the last file read.
    const PlotterFileLoader& Loader() const { return loader_; }

signals:
    // The painting now holds the lines of `file`.
    void Imported(const QString& file);

private:
    DocumentSession& session_;
    const Document& doc_; // session_.Doc()
    Prompts& prompts_;
    PlotterFileLoader loader_;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* head_ = nullptr;
    QDoubleSpinBox* tail_ = nullptr;
    QCheckBox* spline_ = nullptr;
};

} // namespace tess
