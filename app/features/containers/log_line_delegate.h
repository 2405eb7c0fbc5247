#pragma once
#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

// Paints one log row in the log font: the time in grey, with `showPrefix` the first 8 characters of
// the container id in blue-grey, then the message in its severity colour, elided at the row's end
// (copying takes it whole).
class LogLineDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit LogLineDelegate(QObject* parent = nullptr);

    static QFont logFont();
    void setShowPrefix(bool show) { showPrefix_ = show; }
    bool showPrefix() const { return showPrefix_; }
    void setTextColor(const QColor& color) { text_ = color; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont font_;
    qreal charWidth_;
    int rowHeight_;
    bool showPrefix_ = false;
    QColor text_;
    QColor selection_;
};
