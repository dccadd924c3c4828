#pragma once
// The project commands of the main window: "New" with the new-project dialog, "Save" and "Load"
// with the folder chooser, the Save / Discard / Cancel question before unsaved changes are
// dropped, and the image loader that a new project opens. The main window keeps one controller
// and calls it from its buttons and its close event; the controller reaches the canvas only
// through ProjectViewHooks.

#include "app/project_view_hooks.h"
#include "base/project_lock.h"
#include "project/work_folders.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tess {

class Document;
class DocumentSession;
class ImageLoaderWindow;
class NewProjectDialog;
struct ProjectLoadReport;
struct Prompts;
struct Settings;

enum class UnsavedChoice { Save, Discard, Cancel };

// The dialogs of the project commands, replaceable by a test.
struct ProjectPrompts {
    // A folder chooser with this title, opened at startFolder; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& startFolder)> ChooseFolder;
    // The question before unsaved changes would be lost; answered before the call returns.
    std::function<UnsavedChoice(QWidget* parent, const QString& text)> AskUnsaved;
    // The folder to save a project into, proposed as `proposed`; the folder need not exist. Empty
    // when cancelled. Unset: ChooseFolder is asked, opened at the proposed folder.
    std::function<QString(QWidget* parent, const QString& title, const QString& proposed)> ChooseSaveFolder;
    // A Yes/No question answered before the call returns (true for Yes). Unset: No.
    std::function<bool(QWidget* parent, const QString& text)> Confirm;

    // Qt's folder dialog and a modal message box with Save, Discard and Cancel.
    static ProjectPrompts Standard();
};

inline const QString kProjectFolderTitle = QStringLiteral("Select document folder");
inline const QString kUnsavedQuestion = QStringLiteral("The project has changes that are not saved. Save them first?");

class ProjectController : public QObject {
    Q_OBJECT
public:
    // `window` is the main window: parent of the dialog, the loader and the prompts. The document,
    // settings and prompts must outlive the controller.
    ProjectController(DocumentSession& session, Settings& settings, WorkFolders folders, const Prompts& prompts,
                      ProjectPrompts projectPrompts, ProjectViewHooks hooks, QWidget* window);

    NewProjectDialog* NewDialog() const { return dialog_; }
    ImageLoaderWindow* ImageLoader() const { return loader_; }
    void SetWorkFolders(const WorkFolders& folders) { folders_ = folders; }

    // "New": after the unsaved-changes question, shows the dialog with the current resolution.
    void NewClick();
    // The dialog's "Create Project and Load Source Pic >>": a resolution of 0 is refused with a
    // message (the dialog stays open); otherwise the new project replaces the open one, the layers
    // are rebuilt and the image loader opens for it.
    void CreateProjectClick();
    // "Save": writes the project into its folder without asking once it has one (it was saved or
    // loaded); otherwise as "Save As...". Returns true when the project was saved.
    bool SaveClick();
    // "Save As...": asks for the folder, proposing the project's folder or, for a project that has
    // none, Projects/<name>. A folder that does not exist is created; the work folder itself, its
    // own sub-folders and a folder holding other files are saved into only after a Yes. Returns
    // true when the project was saved.
    bool SaveAsClick();
    // "Load": after the unsaved-changes question, asks for a folder (opened at ProjectsFolder),
    // loads it and rebuilds the canvas. A failed load is reported and changes nothing.
    void LoadClick();
    // "Open Recent": the same for a known folder, after the unsaved-changes question. Returns
    // true when the project was loaded.
    bool LoadFolder(const QString& folder);
    // "<name> - Tessarine", with "*" after the name while there are unsaved changes (the name is
    // the project folder's, or the project's own before its first save).
    QString WindowTitle() const;

signals:
    // A project was saved into, or loaded from, `folder` (for the title, the status bar and the
    // recent list).
    void Saved(const QString& folder);
    void Loaded(const QString& folder);
    // A new project replaced the open one.
    void Created();

public:
    // Shows the image loader for the current project (the main window's "Load Pic" command).
    void ShowImageLoader();
    // Before the open project is dropped (New, Load, closing the main window): true when there is
    // nothing unsaved, or the user chose Discard, or chose Save and the save succeeded.
    bool ConfirmDiscardChanges();

private:
    void ShowLoadedProject(const ProjectLoadReport& report);
    bool SaveInto(const QString& folder);
    bool LoadFrom(const QString& folder);
    void ShowWindow(QWidget* w);
    void ReportError(const QString& title, const QString& text);

    DocumentSession& session_;
    const Document& doc_; // session_.Doc()
    Settings& settings_;
    WorkFolders folders_;
    const Prompts& prompts_;
    ProjectPrompts projectPrompts_;
    ProjectViewHooks hooks_;
    QWidget* window_;
    NewProjectDialog* dialog_;
    ImageLoaderWindow* loader_;
    // The open project's folder stays locked against other writers while it is open here.
    std::unique_ptr<ProjectLock> lock_;
};

} // namespace tess
