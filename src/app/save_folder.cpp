/*
 * Helps choose a folder to save a project into. ProposedProjectFolder turns a project name into a
 * folder under ProjectsFolder. SaveFolderWarning gives the text of a confirmation question when
 * the folder is one of the work folders or holds files a project save would not write; an empty
 * text means no question is needed. SaveFolderDialog lets the user type or browse to a folder that
 * need not exist yet. Paths are compared only after being made absolute and cleaned.
 */
#include "app/save_folder.h"

#include "project/project_folder.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tess {

namespace {

// An empty path stays empty rather than resolving to the current directory.
QString Clean(const QString& path) { return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// An unset work folder cleans to "" and so never matches a chosen folder.
bool SamePath(const QString& a, const QString& b) { return !a.isEmpty() && Clean(a) == Clean(b); }

// Names a project save writes or may leave behind (an interrupted atomic write, a lock).
bool IsProjectEntry(const QString& name)
{
    // An entry counts as the project's own when it equals one of these names or is one of them
    // followed by a dot and a suffix. Every name that begins with a dot also counts.
    static const QStringList files{kPrjcfgFileName, kSourceOrgFileName, kSourceReadyFileName, kVectorFileName,
                                   kCellPlanFileName};
    for (const QString& f : files)
        if (name == f || name.startsWith(f + QLatin1Char('.')))
            return true;
    return name.startsWith(QLatin1Char('.'));
}

} // namespace

QString ProposedProjectFolder(const WorkFolders& folders, const QString& projectName)
{
    QString name = projectName;
    // Characters that file names may not hold, and control characters, become "_", e.g. "a/b: c"
    // gives "a_b_ c".
    name.replace(QRegularExpression(QStringLiteral(R"([/\\:*?"<>|\x00-\x1f])")), QStringLiteral("_"));
    while (!name.isEmpty() && (name.front().isSpace() || name.front() == QLatin1Char('.')))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back().isSpace() || name.back() == QLatin1Char('.')))
        name.chop(1);
    // A name made only of spaces and dots, such as ". .", ends up empty and becomes "untitled".
    if (name.isEmpty())
        name = QStringLiteral("untitled");
    return QDir(folders.ProjectsFolder).filePath(name);
}

QString SaveFolderWarning(const WorkFolders& folders, const QString& folder)
{
    const QString path = Clean(folder);
    // Work folders are checked before existence, so they warn even while missing.
    for (const QString& own : {folders.DocFolder, folders.DebugFolder, folders.TilelibFolder, folders.PatternFolder,
                               folders.ProjectsFolder, folders.WorkplanFolder})
        if (SamePath(path, own))
            return QStringLiteral("\"%1\" is one of the program's work folders, not a project folder. "
                                  "Save the project's files there anyway?")
                .arg(QDir::toNativeSeparators(path));
    const QDir dir(path);
    // A folder that does not exist yet will be created, so no question is needed.
    if (!dir.exists())
        return QString();
    QStringList others;
    // Hidden entries are listed too, sorted by name so the names shown are stable.
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        if (!IsProjectEntry(name))
            others << name;
    if (others.isEmpty())
        return QString();
    // For example, five other entries a to e give "a, b, c and 2 more".
    const int shown = 3;
    QString list = QStringList(others.mid(0, shown)).join(QStringLiteral(", "));
    if (others.size() > shown)
        list += QStringLiteral(" and %1 more").arg(others.size() - shown);
    return QStringLiteral("\"%1\" already holds other files (%2). Save the project's files there anyway?")
        .arg(QDir::toNativeSeparators(path), list);
}

SaveFolderDialog::SaveFolderDialog(const QString& title, const QString& proposed, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SaveFolderDialog"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Project folder (created if it does not exist):"), this));
    auto* row = new QHBoxLayout;
    path_ = new QLineEdit(QDir::toNativeSeparators(proposed), this);
    path_->setObjectName(QStringLiteral("Edit_folder"));
    path_->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    browse->setObjectName(QStringLiteral("Button_browse"));
    connect(browse, &QPushButton::clicked, this, &SaveFolderDialog::Browse);
    row->addWidget(path_, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    const auto updateSave = [this, buttons] {
        // Save is enabled only while the field holds non-blank text. The check runs once at
        // construction so the proposed text sets the first state.
        buttons->button(QDialogButtonBox::Save)->setEnabled(!path_->text().trimmed().isEmpty());
    };
    connect(path_, &QLineEdit::textChanged, this, updateSave);
    updateSave();
}

QString SaveFolderDialog::Folder() const
{
    const QString text = path_->text().trimmed();
    // The field shows native separators. They are turned back before cleaning, so a relative entry
    // resolves against the current directory.
    return text.isEmpty() ? QString() : Clean(QDir::fromNativeSeparators(text));
}

void SaveFolderDialog::Browse()
{
    // Start at the deepest folder of the typed path that exists.
    QFileInfo start(Folder());
    // The loop walks up parent folders until one exists or the root is reached, where path()
    // equals the path itself. An empty field leaves the start empty, and the chooser opens at its
    // default.
    while (!start.filePath().isEmpty() && !start.isDir() && start.filePath() != start.path())
        start = QFileInfo(start.path());
    const QString chosen = QFileDialog::getExistingDirectory(this, windowTitle(), start.filePath());
    // Browsing only fills the field; the user still confirms with Save.
    if (!chosen.isEmpty())
        path_->setText(QDir::toNativeSeparators(chosen));
}

QString SaveFolderDialog::Ask(QWidget* parent, const QString& title, const QString& proposed)
{
    SaveFolderDialog dialog(title, proposed, parent);
    // Cancel returns an empty string, the same as a cancelled folder chooser.
    return dialog.exec() == QDialog::Accepted ? dialog.Folder() : QString();
}

} // namespace tess
