#pragma once
#include <QWidget>
#include <optional>

// The 8-pixel divider between the rail and the pages; a horizontal drag reports each step's distance.
class SidebarResizeHandle : public QWidget {
    Q_OBJECT

public:
    explicit SidebarResizeHandle(QWidget* parent = nullptr);

signals:
    void dragged(int dx);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<int> lastX_;
};
