#pragma once
#include <QLayout>
#include <QList>

// The server cards' grid: from the width W it gets, 16 pixels at each side, then 3 columns from 1080
// pixels of inner width, 2 from 680, else 1; equal card widths, 12 pixels between cards and rows,
// and 88 pixels below the last row.
class ServerGridLayout : public QLayout {
public:
    explicit ServerGridLayout(QWidget* parent = nullptr);
    ~ServerGridLayout() override;

    // Columns and card width for a grid given `width` pixels.
    static int columnsFor(int width);
    static double cardWidthFor(int width);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
};
