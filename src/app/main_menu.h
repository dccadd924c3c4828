#pragma once
// The main window's menu bar: "File", "Edit", "Tools" and "Help" carrying the window's commands with
// their shortcuts, and the line services that have no button: plotter import ("PLT Loader"),
// G-code export, element files and tiles along the working line.
//
// Menu entries of existing buttons act through their button (a click), so they are enabled, checked
// and wired exactly as the button is; the button's own shortcut moves to the menu entry, since two
// window shortcuts on one key would cancel each other. The window's key actions (Undo, Redo,
// Escape, Delete, "A", "S") are put into "Edit" as they are.

#include "app/prompts.h"

#include <QObject>

#include <functional>

class QAction;

namespace tess {

class MainWindow;
class PltLoaderDialog;

// File dialogs of the line services.
inline const FileDialogSpec kExportGcodeDialog{QStringLiteral("Export G-code"), QStringLiteral("nc"),
                                               QStringLiteral("G-code | *.nc")};
inline const FileDialogSpec kExportStandardGcodeDialog{QStringLiteral("Export Standard G-code"), QStringLiteral("gcode"),
                                                       QStringLiteral("G-code | *.gcode|G-code | *.nc")};
inline const FileDialogSpec kImportSvgDialog{QStringLiteral("Import SVG"), QStringLiteral("svg"),
                                             QStringLiteral("SVG drawing | *.svg")};
inline const FileDialogSpec kExportDesignDialog{QStringLiteral("Export Design"), QStringLiteral("svg"),
                                                QStringLiteral("SVG | *.svg|PDF | *.pdf")};
inline const FileDialogSpec kSaveElementDialog{QStringLiteral("Save Element"), QStringLiteral("ELdata"),
                                               QStringLiteral("ElementFile | *.ELdata")};
inline const FileDialogSpec kLoadElementDialog{QStringLiteral("Load Element"), QStringLiteral("ELdata"),
                                               QStringLiteral("ElementFile | *.ELdata")};

// The commands of the menu entries that have no button. It lives as a child of the window.
class MainMenu : public QObject {
    Q_OBJECT
public:
    explicit MainMenu(MainWindow& window);

    // "Import Plotter File...": shows the "PLT Loader" dialog centred on the window.
    void ImportPlotterClick();
    // "Export G-code...": the G-code of the painting written, atomically, to a file chosen in a
    // save dialog (nothing happens when it is cancelled).
    void ExportGcodeClick();
    // "Export Standard G-code...": the same in the standard dialect (G21 G90, G0/G1 with feeds,
    // Z up, M2), with its default settings.
    void ExportStandardGcodeClick();
    // "Import SVG..." / "Import SVG at Actual Size...": the lines of an SVG drawing handed over
    // to the crack network, fitted into the frame or at the drawing's size; one undo step.
    void ImportSvgClick(bool actualSize);
    // "Export Design...": the design at its true size, as SVG or (for a ".pdf" name) PDF, cells
    // named by the current tile library's tile names.
    void ExportDesignClick();
    // "Save Element...": the painting's lines as an element file. A painting without lines gives
    // a message and no dialog (an element file of no lines is never written).
    void SaveElementClick();
    // "Load Element...": appends the lines of an element file to the painting and shows it. A file
    // that cannot be read whole adds nothing.
    void LoadElementClick();
    // "Lay Tiles Along Line": lays tiles along the working line (a line of fewer than two control
    // points ends with none) and repaints the canvas, which shows them with the line.
    void LayTilesClick();

    // Redraws the vector layer, crack paths and the painting's lines over them, and the canvas at
    // once (after a plotter import or an element load).
    void ShowPainting();

    PltLoaderDialog* PltLoader() const { return pltLoader_; }

private:
    // Runs a file command; an Error is reported naming the file and the problem.
    void RunFileCommand(const QString& title, const QString& file, const std::function<void()>& command);
    void Note(const QString& line);

    MainWindow& window_;
    PltLoaderDialog* pltLoader_ = nullptr;
};

// Creates the menu bar of `window`, after the window has built its buttons and key actions. The
// returned object is owned by the window; a second call returns the first one's.
MainMenu* BuildMainMenu(MainWindow& window);

} // namespace tess
