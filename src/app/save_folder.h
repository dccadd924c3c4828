#pragma once
// Where a project is saved: the folder a first save proposes, the folders that deserve a question
// before a project's files are written into them, and the folder dialog of "Save As...", which,
// unlike a plain folder chooser, accepts the name of a folder that does not exist yet.

#include "project/work_folders.h"

#include <QDialog>
#include <QString>

class QLineEdit;

namespace tess {

inline const QString kSaveAsTitle = QStringLiteral("Save Project As");

// Projects/<name>: the project's name made fit for a folder name (path separators and characters
// that some file systems refuse become "_", surrounding blanks and dots are dropped; an empty
// result becomes "untitled").
QString ProposedProjectFolder(const WorkFolders& folders, const QString& projectName);

// Why writing a project into `folder` deserves a question first, or an empty string: the work
// folder itself or one of its own sub-folders (Tilelibs, Projects, ...), or a folder that holds
// files or folders other than a project's. A folder that does not exist yet needs no question.
QString SaveFolderWarning(const WorkFolders& folders, const QString& folder);

// The folder dialog of "Save As...": a path field, filled with the proposed folder, and a
// "Browse..." button that opens the platform's folder chooser at it. Any path may be typed,
// existing or not.
class SaveFolderDialog : public QDialog {
    Q_OBJECT
public:
    SaveFolderDialog(const QString& title, const QString& proposed, QWidget* parent = nullptr);
    // The path as typed, made absolute and clean; empty when the field is blank.
    QString Folder() const;

    // Shows the dialog modally; the chosen folder or an empty string when cancelled.
    static QString Ask(QWidget* parent, const QString& title, const QString& proposed);

private:
    void Browse();

    QLineEdit* path_ = nullptr;
};

} // namespace tess
