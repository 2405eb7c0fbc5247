#include "widgets/dialog_placement.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <algorithm>

namespace dialog_placement {
namespace {

constexpr int margin = 16;
// The properties naming the content a dialog keeps room to grow for, and what it will hold more.
constexpr const char* growsFor = "dialogGrowsFor";
constexpr const char* growsMore = "dialogGrowsMore";

// The application's window a dialog opened on `parent` belongs to, also over another dialog.
QWidget* roomFor(QWidget* parent)
{
    QWidget* window = parent->window();
    while (qobject_cast<QDialog*>(window) && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

class Placement : public QObject {
public:
    Placement(QDialog* dialog, QWidget* room)
        : QObject(dialog)
        , dialog_(dialog)
        , room_(room)
    {
        setObjectName(QStringLiteral("dialogPlacement"));
        dialog->installEventFilter(this);
        room->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == room_.data()) {
            if ((type == QEvent::Resize || type == QEvent::Move) && dialog_->isVisible())
                place(true);
        } else if (watched == dialog_) {
            if (type == QEvent::Show) {
                wanted_ = dialog_->size();
                placed_ = QSize();
                // A dialog that keeps room to grow is placed for it at once.
                place(later() != nullptr);
            } else if (type == QEvent::Resize && dialog_->isVisible()) {
                // A size the program or the user gave it is the one to come back to; one set here is not.
                const QSize now = dialog_->size();
                if (now.width() != placed_.width())
                    wanted_.setWidth(now.width());
                if (now.height() != placed_.height())
                    wanted_.setHeight(now.height());
            }
        }
        return false;
    }

private:
    bool sheet() const { return dialog_->property("role").toString() == QLatin1String("sheet"); }

    // The content the dialog keeps room to grow for, while it is still hidden.
    const QWidget* later() const
    {
        const auto* grows = qobject_cast<const QWidget*>(dialog_->property(growsFor).value<QObject*>());
        return grows && grows->isHidden() ? grows : nullptr;
    }

    // Fits the dialog into the window; `centre`: also when it fits already, it moves to the window's centre.
    void place(bool centre)
    {
        if (!room_)
            return;
        const QRect window(room_->mapToGlobal(QPoint(0, 0)), room_->size());
        QRect target;
        if (sheet()) {
            const int height = std::min(dialog_->sizeHint().height(), window.height() * 9 / 10);
            target = QRect(window.left(), window.bottom() + 1 - height, window.width(), height);
        } else {
            const QRect area = window.adjusted(margin, margin, -margin, -margin);
            const QSize size
                = wanted_.boundedTo(area.size()).expandedTo(dialog_->minimumSize()).boundedTo(dialog_->maximumSize());
            target = QRect(QPoint(), size);
            if (!centre && area.contains(QRect(dialog_->geometry().topLeft(), size))) {
                target.moveTopLeft(dialog_->geometry().topLeft());
            } else {
                target.moveCenter(window.center());
                // As high as leaves the room it will grow into below it, centred as it will be then.
                if (const QWidget* grows = later()) {
                    const int grown
                        = std::min(size.height() + grows->sizeHint().height() + dialog_->property(growsMore).toInt(),
                            area.height());
                    target.moveTop(std::max(area.top(), window.center().y() - grown / 2));
                }
            }
        }
        if (target == dialog_->geometry())
            return;
        placed_ = target.size();
        dialog_->setGeometry(target);
    }

    QDialog* dialog_;
    QPointer<QWidget> room_;
    // The size the dialog would have with room enough, and the last size set here.
    QSize wanted_;
    QSize placed_;
};

} // namespace
} // namespace dialog_placement

void keepDialogPlaced(QDialog* dialog)
{
    QWidget* parent = dialog->parentWidget();
    if (!parent || dialog->findChild<QObject*>(QStringLiteral("dialogPlacement"), Qt::FindDirectChildrenOnly))
        return;
    new dialog_placement::Placement(dialog, dialog_placement::roomFor(parent));
}

void keepRoomToGrow(QDialog* dialog, QWidget* later, int more)
{
    dialog->setProperty(dialog_placement::growsFor, QVariant::fromValue(static_cast<QObject*>(later)));
    dialog->setProperty(dialog_placement::growsMore, more);
}
