/*
 * Builds Prompts::Standard from Qt's file dialogs and message boxes, and turns the program's
 * pipe-separated filter text into Qt's name-filter syntax. File dialogs run with exec and return
 * the chosen path, or an empty string on cancel. Questions, messages and errors open window-modal
 * with open() and delete themselves when closed, so the caller returns at once and a Yes/No answer
 * arrives later through its callback.
 */
#include "app/prompts.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace tess {

QString QtFileFilter(const QString& filter)
{
    // Parts are read as caption then pattern, and a trailing part with no pattern is dropped, e.g.
    // "PNG|*.png|JPG" gives "PNG (*.png)". An empty filter splits into one empty part, so the loop
    // never runs and the result is "".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), parts[i + 1].trimmed());
    return out.join(QStringLiteral(";;"));
}

namespace {

QString RunFileDialog(QWidget* parent, const FileDialogSpec& spec, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, spec.Title);
    dialog.setAcceptMode(mode);
    // Saving accepts a name that does not exist yet, while opening requires an existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!spec.Filter.isEmpty())
        dialog.setNameFilter(QtFileFilter(spec.Filter));
    if (!spec.DefaultExt.isEmpty())
        dialog.setDefaultSuffix(spec.DefaultExt);
    // A cancelled dialog and an accepted one with no selection both give the empty string that
    // callers read as cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void OpenMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    // The box lives on the heap and is shown with open(), not exec(), so it is window-modal
    // without blocking, and WA_DeleteOnClose frees it after closing.
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

Prompts Prompts::Standard()
{
    Prompts p;
    p.SaveFileName = [](QWidget* parent, const FileDialogSpec& spec) {
        return RunFileDialog(parent, spec, QFileDialog::AcceptSave);
    };
    p.OpenFileName = [](QWidget* parent, const FileDialogSpec& spec) {
        return RunFileDialog(parent, spec, QFileDialog::AcceptOpen);
    };
    p.AskYesNo = [](QWidget* parent, const QString& text, std::function<void(bool)> answer) {
        auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Tessarine"), text,
                                    QMessageBox::Yes | QMessageBox::No, parent);
        box->setDefaultButton(QMessageBox::No);
        // Esc and the title-bar close both map to No.
        box->setEscapeButton(QMessageBox::No);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Any way of finishing other than clicking Yes answers false. The connection's context is
        // the box, so the handler goes away with it.
        QObject::connect(box, &QMessageBox::finished, box, [box, answer](int) {
            answer(box->clickedButton() == box->button(QMessageBox::Yes));
        });
        box->open();
    };
    p.ShowMessage = [](QWidget* parent, const QString& text) {
        OpenMessageBox(parent, QMessageBox::Information, QStringLiteral("Tessarine"), text);
    };
    p.ShowError = [](QWidget* parent, const QString& title, const QString& text) {
        OpenMessageBox(parent, QMessageBox::Critical, title, text);
    };
    p.OpenDocument = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return p;
}

} // namespace tess
