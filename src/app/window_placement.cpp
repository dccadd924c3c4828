#include "app/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>

namespace tess {

namespace {

QString SettingsKey(const QString& key) { return QStringLiteral("Windows/") + key; }

// Title bar and borders before the window manager has framed the window: a usual decoration.
constexpr int kAssumedTitle = 32;
constexpr int kAssumedBorder = 4;

class PlacementKeeper : public QObject {
public:
    PlacementKeeper(QWidget* window, const QString& key, QSize firstSize)
        : QObject(window), window_(window), key_(key), firstSize_(firstSize)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!restored_) {
                restored_ = true;
                const QByteArray geometry = QSettings().value(SettingsKey(key_)).toByteArray();
                if (!geometry.isEmpty())
                    window_->restoreGeometry(geometry);
                else if (firstSize_.isValid())
                    window_->resize(firstSize_);
            }
            FitOnScreen(window_);
            break;
        case QEvent::Hide:
        case QEvent::Close:
            if (window_->isVisible() || event->type() == QEvent::Hide)
                QSettings().setValue(SettingsKey(key_), window_->saveGeometry());
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* window_;
    QString key_;
    QSize firstSize_;
    bool restored_ = false;
};

} // namespace

QRect FitClientGeometry(const QRect& client, const QRect& frame, const QRect& available, const QSize& minimum)
{
    const int left = client.left() - frame.left();
    const int top = client.top() - frame.top();
    const int extraW = frame.width() - client.width();
    const int extraH = frame.height() - client.height();
    QRect out = client;
    out.setWidth(std::max(minimum.width(), std::min(client.width(), available.width() - extraW)));
    out.setHeight(std::max(minimum.height(), std::min(client.height(), available.height() - extraH)));
    // The frame's top-left within the area, right and bottom edges inside where possible (the
    // top-left wins, so that the title bar stays reachable).
    int fx = frame.left();
    int fy = frame.top();
    fx = std::min(fx, available.right() + 1 - (out.width() + extraW));
    fy = std::min(fy, available.bottom() + 1 - (out.height() + extraH));
    fx = std::max(fx, available.left());
    fy = std::max(fy, available.top());
    out.moveTopLeft(QPoint(fx + left, fy + top));
    return out;
}

void FitOnScreen(QWidget* window)
{
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (owner && !owner->isVisible())
        owner = nullptr;
    QScreen* screen = owner ? owner->screen() : window->screen();
    const QRect client = window->geometry();
    const bool placed = window->isVisible() || window->testAttribute(Qt::WA_Moved);
    if (placed)
        if (QScreen* at = QGuiApplication::screenAt(window->frameGeometry().center()))
            screen = at;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QPoint inset = client.topLeft() - window->frameGeometry().topLeft();
    QSize extra = window->frameGeometry().size() - client.size();
    if (window->frameGeometry() == client) { // not framed yet
        inset = QPoint(kAssumedBorder, kAssumedTitle);
        extra = QSize(2 * kAssumedBorder, kAssumedTitle + kAssumedBorder);
    }
    QRect frame(client.topLeft() - inset, client.size() + extra);
    if (!placed) {
        // The window manager has not placed it yet: centred on its owner (or the screen), so a
        // tool window opens in front of the main window.
        // (The owner's client area: its frame is not always known yet.)
        frame.moveCenter(owner ? owner->geometry().center() : available.center());
    }
    const QRect fitted = FitClientGeometry(QRect(frame.topLeft() + inset, client.size()), frame, available,
                                           window->minimumSize());
    if (fitted != client)
        window->setGeometry(fitted);
}

void ManagePlacement(QWidget* window, const QString& key, QSize firstSize)
{
    new PlacementKeeper(window, key, firstSize);
}

} // namespace tess
