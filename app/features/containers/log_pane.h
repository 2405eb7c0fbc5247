#pragma once
#include "models/container.h"

#include <QList>
#include <QWidget>

class LogFilterModel;
class LogLineDelegate;
class LogLineModel;
class QListView;
class QTimer;
class QVariantAnimation;

// The lines of a log stream: a list view over the ring of the most recent lines with a search filter.
// Lines handed in wait for the next frame; then the ring, the filter and the view take them in one
// step and the list glides to its end. Rows are selectable, and Ctrl+C copies the selected rows as
// text; a selection stays on its lines while the oldest lines make way for new ones.
class LogPane : public QWidget {
    Q_OBJECT

public:
    explicit LogPane(QWidget* parent = nullptr);

    // Queues lines for the next frame.
    void append(QList<LogLine> lines);
    // Drops every line, queued ones too.
    void clear();
    // The search that the rows shown pass; applied at the next frame.
    void setSearch(const QString& text, bool regex);
    // Whether rows start with their container's short id.
    void setShowPrefix(bool show);
    bool showPrefix() const;
    // Takes in what waits for the frame now.
    void flush();

    LogLineModel* model() const { return model_; }
    LogFilterModel* filter() const { return filter_; }
    QListView* view() const { return view_; }
    // The rows shown, as Ctrl+C would copy them.
    QStringList shownRows() const;
    // The selected rows as text, one per line, in their order.
    QString selectedText() const;
    void copySelection() const;

private:
    void scheduleFrame();
    void scrollToEnd();

    LogLineModel* model_;
    LogFilterModel* filter_;
    LogLineDelegate* delegate_;
    QListView* view_;
    QTimer* frame_;
    QVariantAnimation* glide_;
    QList<LogLine> pending_;
    QString search_;
    bool regex_ = false;
};
