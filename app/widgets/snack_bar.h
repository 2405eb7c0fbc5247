#pragma once
#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;
class QTimer;

// A short message floating at the bottom of the window, one at a time: a new one replaces the old.
class SnackBar : public QFrame {
    Q_OBJECT

public:
    using QFrame::show;

    // Shows `text` over the window that holds `anchor` for 4 s (or `durationMs`); an action button when
    // both a label and a callback are given. Returns the bar (it deletes itself when it ends).
    static SnackBar* show(QWidget* anchor, const QString& text, std::optional<QString> actionLabel = {},
        std::function<void()> onAction = {}, int durationMs = 4000);
    // The bar shown over the window that holds `anchor`, if any.
    static SnackBar* current(const QWidget* anchor);

    QString text() const;
    // Closes the bar now.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(QWidget* window, const QString& text, std::optional<QString> actionLabel, std::function<void()> onAction,
        int durationMs);
    void place();

    QLabel* text_;
    std::function<void()> onAction_;
};
