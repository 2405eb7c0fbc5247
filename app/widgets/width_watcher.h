#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

// Tells a widget whether its window is compact (isCompactWidth) now and whenever that changes: on
// construction, when a window is resized and whenever a widget is shown (so a page moved into
// another window is caught up). Dies with the widget.
class WidthWatcher : public QObject {
    Q_OBJECT

public:
    WidthWatcher(QWidget* target, std::function<void(bool compact)> onChange);
    ~WidthWatcher() override;

    // Calls onChange when the compactness differs from the last call.
    void evaluate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> target_;
    std::function<void(bool)> onChange_;
    std::optional<bool> last_;
};
