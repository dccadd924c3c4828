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
    ProjectController(Document& doc, Settings& settings, WorkFolders folders, const Prompts& prompts,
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
    // "Save": asks for a folder (opened at DocFolder) and saves the project into it. Returns true
    // when the project was saved.
    bool SaveClick();
    // "Load": after the unsaved-changes question, asks for a folder (opened at ProjectsFolder),
    // loads it and rebuilds the canvas. A failed load is reported and changes nothing.
    void LoadClick();
    // Shows the image loader for the current project (the main window's "Load Pic" command).
    void ShowImageLoader();
    // Before the open project is dropped (New, Load, closing the main window): true when there is
    // nothing unsaved, or the user chose Discard, or chose Save and the save succeeded.
    bool ConfirmDiscardChanges();

private:
    void ShowLoadedProject(const ProjectLoadReport& report);
    void ShowWindow(QWidget* w);
    void ReportError(const QString& title, const QString& text);

    Document& doc_;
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
