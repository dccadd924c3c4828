#pragma once
// The standard dialogs the windows use: file names to open or save, the Yes/No confirmation, plain
// messages and error reports. They are reached through this table of functions so that a GUI test
// can answer them without a person; the application uses Prompts::Standard().

#include <QString>

#include <functional>

class QUrl;
class QWidget;

namespace tess {

// A file dialog as the commands describe it. Filter is in the program's own form, pairs of
// "caption|pattern" joined by "|" (e.g. "PNG | *.png|JPG |*.jpg"); empty for no filter.
struct FileDialogSpec {
    QString Title;
    QString DefaultExt; // without the dot; added when the typed name has no extension
    QString Filter;
};

struct Prompts {
    // The chosen file name, or an empty string when the dialog was cancelled.
    std::function<QString(QWidget* parent, const FileDialogSpec& spec)> SaveFileName;
    std::function<QString(QWidget* parent, const FileDialogSpec& spec)> OpenFileName;
    // Yes/No question, No being the default. The answer arrives later through `answer` (true for
    // Yes); the caller does not wait for it.
    std::function<void(QWidget* parent, const QString& text, std::function<void(bool)> answer)> AskYesNo;
    // Information text (e.g. "Create new project first.").
    std::function<void(QWidget* parent, const QString& text)> ShowMessage;
    // A failed command: `title` names the command, `text` the file and the problem.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> ShowError;
    // Opens a document (the manual) with the desktop's program for it; false when none could.
    std::function<bool(const QUrl& url)> OpenDocument;

    // Qt's file dialogs and message boxes. Messages and errors are shown window-modal without
    // blocking the caller.
    static Prompts Standard();
};

// "PNG | *.png|JPG |*.jpg" -> "PNG (*.png);;JPG (*.jpg)"; an empty filter gives "".
QString QtFileFilter(const QString& filter);

} // namespace tess
