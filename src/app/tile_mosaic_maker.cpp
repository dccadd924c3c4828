#include "app/tile_mosaic_maker.h"

#include "app/image_view.h"
#include "base/settings.h"
#include "tiles/tilelib.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tess {

TileMosaicMaker::TileMosaicMaker(TileLibrary& library, TileLibList& libs, const Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), library_(library), libs_(libs), settings_(settings)
{
    setObjectName(QStringLiteral("TFormTMRender"));
    setWindowTitle(QStringLiteral("Tile Mosaic Maker"));

    auto* layout = new QHBoxLayout(this);
    renderColumn_ = new QVBoxLayout;
    renderColumn_->addStretch(1);
    layout->addLayout(renderColumn_, 1);

    auto* libraryColumn = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Tile Library"), this);
    caption->setObjectName(QStringLiteral("Label_tilelib"));
    libraryColumn->addWidget(caption);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListBox_tilelib"));
    list_->setMinimumWidth(300);
    libraryColumn->addWidget(list_, 2);

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    libraryColumn->addWidget(memo_, 3);

    preview_ = new ImageView(QStringLiteral("Img_imglibpreview"), ImageView::Mode::Unscaled);
    previewScroll_ = new QScrollArea(this);
    previewScroll_->setObjectName(QStringLiteral("VertScrollBox_preview"));
    previewScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewScroll_->setWidget(preview_);
    previewScroll_->setMinimumWidth(300);
    libraryColumn->addWidget(previewScroll_, 4);
    layout->addLayout(libraryColumn, 0);

    // A click shows the line it hits; moving through the list with the keyboard does the same.
    // A click on the line already selected (the default library at start) fires no row change, so
    // the click handler covers it, and the row change covers the rest without loading twice.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ShowLibrary(row);
    });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = list_->row(item);
        if (row != shownRow_)
            ShowLibrary(row);
    });
    resize(900, 700);
}

void TileMosaicMaker::FillLibraryList(const QString& tilelibFolder)
{
    QStringList messages;
    libs_.ListTileLibs(tilelibFolder, messages);
    {
        const QSignalBlocker block(list_);
        list_->clear();
        list_->addItems(libs_.Lines());
    }
    shownRow_ = -1;
    memo_->clear();
    Report(messages);
    if (!libs_.IsEmpty())
        SelectDefaultLib();
}

int TileMosaicMaker::SelectDefaultLib()
{
    const int row = libs_.SelectDefaultLib();
    if (row < 0)
        return row;
    {
        const QSignalBlocker block(list_);
        list_->setCurrentRow(row);
    }
    QStringList messages;
    library_.LoadTileLib(libs_, row, settings_.SceneScale, messages);
    Report(messages);
    return row;
}

void TileMosaicMaker::ShowLibrary(int row)
{
    if (row < 0 || row >= libs_.Count())
        return;
    shownRow_ = row;
    const TileLibEntry& entry = libs_.Entry(row);
    memo_->setPlainText(LibInfoText(entry.Head).join(QLatin1Char('\n')));

    const QString path = entry.Folder + QString::fromLatin1(kTileLibFileName);
    if (!QFileInfo::exists(path))
        return;
    QStringList messages;
    if (library_.ReadTileLib(path, settings_.SceneScale, messages)) {
        preview_->Bitmap = library_.PickerSheet();
        preview_->resize(preview_->Bitmap.size());
        preview_->BitmapChanged();
    }
    Report(messages);
}

void TileMosaicMaker::Report(const QStringList& lines)
{
    if (!lines.isEmpty())
        emit Messages(lines);
}

} // namespace tess
