#pragma once
// The Tile Mosaic Maker ("Tile Mosaic Maker"): on the right the tile libraries — the library list,
// the information text of the library clicked and a preview of its swatch sheet; on the left the
// "Mosaic Render" controls that turn the cell plan into a tile mosaic.

#include <QStringList>
#include <QWidget>

class QListWidget;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace tess {

class ImageView;
class TileLibList;
class TileLibrary;
struct Settings;

class TileMosaicMaker : public QWidget {
    Q_OBJECT
public:
    // The library objects and the settings (for the display scale) belong to the caller and must
    // outlive the window.
    TileMosaicMaker(TileLibrary& library, TileLibList& libs, const Settings& settings, QWidget* parent = nullptr);

    // Start-up: lists the libraries of the working folder and `tilelibFolder`, then selects and
    // loads the default one ("demo10", else the first). The information text and the preview
    // appear only once the user clicks a line.
    void FillLibraryList(const QString& tilelibFolder);
    // Selects and loads the default library of the list; -1 (nothing loaded) for an empty list.
    int SelectDefaultLib();

    // The list click: shows the information text of line `row` and, when its "tilelib.dat" still
    // exists, loads the library and shows its swatch sheet.
    void ShowLibrary(int row);

    // Where the render controls go.
    QVBoxLayout* RenderColumn() const { return renderColumn_; }

    QListWidget* LibraryList() const { return list_; }
    QPlainTextEdit* InfoMemo() const { return memo_; }
    ImageView* Preview() const { return preview_; }

signals:
    // Lines for the main window's text box: libraries refused, sheets missing, libraries skipped.
    void Messages(const QStringList& lines);

private:
    void Report(const QStringList& lines);

    TileLibrary& library_;
    TileLibList& libs_;
    const Settings& settings_;
    int shownRow_ = -1; // the line whose information is on show

    QVBoxLayout* renderColumn_ = nullptr;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QScrollArea* previewScroll_ = nullptr;
    ImageView* preview_ = nullptr;
};

} // namespace tess
