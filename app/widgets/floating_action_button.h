#pragma once
#include <QAbstractButton>
#include <QPointer>

// A 56-pixel floating action button (primary, icon in onPrimary) that keeps itself at the bottom-right
// corner of `page`, 16 pixels from its edges, above the page's other children.
class FloatingActionButton : public QAbstractButton {
    Q_OBJECT

public:
    FloatingActionButton(const QIcon& icon, const QString& tooltip, QWidget* page);

    QSize sizeHint() const override { return {56, 56}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};
