#include "widgets/width_watcher.h"

#include "widgets/formatting.h"

#include <QApplication>
#include <QEvent>

namespace {

// One application-wide filter feeds every watcher: resizes of windows and shows of any widget.
class WidthFeed : public QObject {
public:
    QList<WidthWatcher*> watchers;

    static WidthFeed& instance()
    {
        static auto* feed = [] {
            auto* f = new WidthFeed;
            qApp->installEventFilter(f);
            return f;
        }();
        return *feed;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if ((type == QEvent::Resize || type == QEvent::Show) && watched->isWidgetType()) {
            if (type == QEvent::Show || static_cast<QWidget*>(watched)->isWindow()) {
                const auto copy = watchers;
                for (WidthWatcher* w : copy) {
                    if (watchers.contains(w))
                        w->evaluate();
                }
            }
        }
        return false;
    }
};

} // namespace

WidthWatcher::WidthWatcher(QWidget* target, std::function<void(bool)> onChange)
    : QObject(target)
    , target_(target)
    , onChange_(std::move(onChange))
{
    WidthFeed::instance().watchers.append(this);
    target->installEventFilter(this);
    evaluate();
}

WidthWatcher::~WidthWatcher()
{
    WidthFeed::instance().watchers.removeOne(this);
}

void WidthWatcher::evaluate()
{
    if (!target_)
        return;
    // A widget made without a parent is a window until a layout adopts it: showing it then would
    // open it as a window of its own. It is judged once it has a parent or is shown.
    if (!target_->parentWidget() && !target_->isVisible())
        return;
    const bool compact = isCompactWidth(target_.data());
    if (last_ == compact)
        return;
    last_ = compact;
    onChange_(compact);
}

bool WidthWatcher::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        evaluate();
    return false;
}
