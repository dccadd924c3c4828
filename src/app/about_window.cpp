/*
 * Builds the modeless About dialog and shows it centred. The constructor lays out a title label, a
 * wrapped description and two buttons, and fixes the window to its layout's size; ShowCentred then
 * places it over the parent's frame.
 */
#include "app/about_window.h"

#include "app/misc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tess {

// Stays on top and has only a title and a close button; the fixed-size hint stops resizing on
// Windows.
AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form_About"));
    setWindowTitle(QStringLiteral("About"));
    // Modeless, so the main window stays usable while it is open.
    setModal(false);

    auto* name = new QLabel(QStringLiteral("<b>%1</b> %2").arg(QLatin1String(kProductName),
                                                              QStringLiteral(TESSARINE_VERSION)),
                            this);
    name->setObjectName(QStringLiteral("Label_Product"));
    QFont big = name->font();
    // The title is 1.6 times the default point size.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    name->setFont(big);
    auto* text = new QLabel(
        QStringLiteral("A design tool for irregular-shape mosaics. Draw crack lines over a source picture; the "
                       "closed cells of the crack network become the pieces, filled from a photo library or "
                       "packed with real tiles matched to the picture's colours."),
        this);
    text->setObjectName(QStringLiteral("Label_Description"));
    text->setWordWrap(true);
    // A fixed width lets word wrap settle on a definite height.
    text->setFixedWidth(360);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Button_Close"));
    auto* visit = new QPushButton(QStringLiteral("Visit Homepage"), this);
    visit->setObjectName(QStringLiteral("Button_VisitHomepage"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(visit);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(text);
    layout->addLayout(buttons);
    // The window takes exactly the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(visit, &QPushButton::clicked, this, [] { TMisc::Open(QString::fromLatin1(kHomepageAddress)); });
}

void AboutWindow::ShowCentred()
{
    // Settles the size first so the centring below uses the final width and height.
    adjustSize();
    if (QWidget* p = parentWidget()) {
        const QRect frame = p->frameGeometry();
        // frameGeometry includes the parent's title bar, so this centres on the whole parent
        // window.
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    // raise brings an already shown window to the front.
    raise();
}

} // namespace tess
