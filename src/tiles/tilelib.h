#pragma once
// Tile libraries on disk: discovering and listing them, their information text, and loading one
// as the current library with its tile sheet and swatch sheet.
//
// A library is a folder holding "tilelib.dat" (tiles/tilelib_format.h), the tile sheet
// "srcmap.jpg" or "srcmap.bmp", and the swatch sheet "pickermap" + W + H + ".bmp" for the display
// scale. The program never writes library folders.

#include "tiles/tilelib_format.h"

#include <QImage>
#include <QLocale>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace tess {

// One line of the library list: the header as read (its Folder field holds the folder cut to 255
// Latin-1 characters, as the file format allows) and the folder as found on disk, which is what
// loading uses, so long or non-Latin-1 paths still load.
struct TileLibEntry {
    TTileLibHead Head;
    QString Folder; // with a trailing separator; relative for libraries found in the working folder
};

// The folder part of a file path, trailing separator included ("a/b/tilelib.dat" -> "a/b/").
QString LibFolderOf(const QString& path);

// Reads the header of a "tilelib.dat" and sets its Folder field to the file's folder. Throws an
// Error when the file cannot be read or its tile count lies outside 0..1001.
TTileLibHead ReadLibHead(const QString& path);

// The list line of a library: Name + " : %.2f x %.2f" of TileWidth and TileHeight, with the
// locale's decimal separator ("Glass : 20.00 x 20.00").
QString LibLine(const TTileLibHead& head, const QLocale& locale = QLocale());

// The 19 lines of a library's information text, numbers with the locale's decimal separator and
// the date in its short format.
QStringList LibInfoText(const TTileLibHead& head, const QLocale& locale = QLocale());

// "pickermap" + round(32 * scale) + round(48 * scale) + ".bmp": "pickermap3248.bmp" at 1.0.
QString SwatchFileName(double sceneScale);

// folder + "srcmap.jpg" when that file exists, otherwise folder + "srcmap.bmp".
QString TileSheetPath(const QString& folder);

// The library list (LibList): up to 501 entries, entry i being line i of the list box.
class TileLibList {
public:
    // Replaces the list with the libraries found in the process's working folder and then in
    // `tilelibFolder`. Refused libraries and the libraries beyond 501 are reported in `messages`.
    void ListTileLibs(const QString& tilelibFolder, QStringList& messages);

    // The same over explicit search folders, in order; an empty string is the working folder
    // (its libraries get relative folders). In each folder every sub-folder entry is tried, "."
    // and ".." included, in name order; one holding a file "tilelib.dat" is a library.
    void ListTileLibs(const QStringList& searchFolders, QStringList& messages);

    int Count() const { return int(entries_.size()); }
    bool IsEmpty() const { return entries_.empty(); }
    const TileLibEntry& Entry(int i) const { return entries_.at(size_t(i)); }

    // The list box lines.
    QStringList Lines(const QLocale& locale = QLocale()) const;

    // Index of the last library whose Name is exactly `name`, or -1.
    int FindLast(const QString& name) const;

    // The start-up choice: the last library named "demo10", else 0; -1 for an empty list.
    int SelectDefaultLib() const;

    void Clear() { entries_.clear(); }

private:
    std::vector<TileLibEntry> entries_;
};

// The current library (CurrentLib) with its tile sheet and swatch sheet.
class TileLibrary {
public:
    const TTileLib& CurrentLib() const { return lib_; }
    const QImage& TileSheet() const { return tileSheet_; }
    const QImage& PickerSheet() const { return pickerSheet_; }
    // The folder the current library was read from (trailing separator), empty before the first load.
    const QString& Folder() const { return folder_; }
    bool IsLoaded() const { return !folder_.isEmpty(); }

    // Reads a "tilelib.dat" and the sheets of its folder and makes them current. A library that is
    // refused (unreadable, bad count) leaves everything as it was and returns false with a message.
    // A missing or unreadable sheet loads as an empty sheet with a message: the tiles are then drawn
    // flat in their colours, never with another library's pictures.
    bool ReadTileLib(const QString& path, double sceneScale, QStringList& messages);

    // Reads the library of list entry `index` when its "tilelib.dat" still exists.
    bool LoadTileLib(const TileLibList& list, int index, double sceneScale, QStringList& messages);

    // Where tile `tile`'s picture lies in the tile sheet: its SrcRect cut to the sheet. An empty
    // rectangle (no sheet, a rectangle outside it, or no such tile) means: draw the tile flat.
    QRect TileSourceRect(int tile) const;

private:
    TTileLib lib_;
    QImage tileSheet_;
    QImage pickerSheet_;
    QString folder_;
};

// What `tessarine-cli tilelibs` prints: the list lines as the Tile Mosaic Maker shows them for the
// usual search folders, and the information text of the last library named `name` (an Error when
// there is none).
QStringList TileLibListLines(const QString& tilelibFolder, QStringList& messages,
                             const QLocale& locale = QLocale());
QStringList TileLibInfo(const QString& tilelibFolder, const QString& name, QStringList& messages,
                        const QLocale& locale = QLocale());

} // namespace tess
