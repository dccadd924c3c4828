/*
 * Shows the regions of a rebuild in a fit-mode image view below a "Save Pic" button, and saves the
 * view's bitmap through the injected prompts, which also report any failure.
 */
#include "app/region_preview_window.h"

#include "app/image_view.h"
#include "app/picture_file.h"
#include "app/prompts.h"
#include "base/error.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tess {

RegionPreviewWindow::RegionPreviewWindow(const Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), prompts_(prompts)
{
    setObjectName(QStringLiteral("UFregionPreview"));
    setWindowTitle(QStringLiteral("Region Preview"));
    view_ = new ImageView(QStringLiteral("Image_regionpv"), ImageView::Mode::Fit, this);
    // 800 x 800 when there is room; it follows the window's size.
    view_->setMinimumSize(200, 200);
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    view_->resize(800, 800);
    auto* save = new QPushButton(QStringLiteral("Save Pic"), this);
    save->setObjectName(QStringLiteral("Button_SavePic"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(save, 0, Qt::AlignLeft);
    layout->addWidget(view_, 1);
    // The window starts a little larger than the view so the button row and layout margins fit
    // around it.
    resize(822, 850);
    connect(save, &QPushButton::clicked, this, &RegionPreviewWindow::SavePic);
}

void RegionPreviewWindow::SavePic()
{
    const QString name = prompts_.SaveFileName(this, FileDialogSpec{QStringLiteral("Save Pic"), {}, {}});
    // A cancelled file dialog writes nothing and shows no error.
    if (name.isEmpty())
        return;
    try {
        // An empty view raises an Error that names the chosen file, so it reaches the user through
        // the same ShowError path as a failed write.
        if (view_->Bitmap.isNull())
            throw Error(QStringLiteral("%1: there is no region preview to save yet").arg(name));
        SavePicture(view_->Bitmap, name);
    } catch (const Error& e) {
        prompts_.ShowError(this, QStringLiteral("Save Pic"), e.message());
    }
}

} // namespace tess
