#pragma once
#include <QLayout>
#include <QList>

// A layout that keeps its items in a plain list and places them in one pass whose height
// follows the width; subclasses give the pass (`arrange`) and their size hints.
class ItemListLayout : public QLayout {
public:
    explicit ItemListLayout(QWidget* parent = nullptr);
    ~ItemListLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

protected:
    // Places the items in `rect` when `apply` is set; returns the height they need.
    virtual int arrange(const QRect& rect, bool apply) const = 0;

    QList<QLayoutItem*> items_;
};
