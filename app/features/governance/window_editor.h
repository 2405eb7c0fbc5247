#pragma once
#include <QCoroTask>
#include <QFrame>
#include <QSet>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
struct MaintenanceWindow;

// One maintenance window being edited in the policy dialog: the chosen weekdays (0 Sunday … 6
// Saturday) and the start and end times in UTC as typed. The dialog owns its drafts.
struct WindowDraft {
    QSet<int> days;
    QString start;
    QString end;

    static WindowDraft from(const MaintenanceWindow& window);
    // The window to send: the days sorted, the times trimmed; nothing else is checked.
    MaintenanceWindow toWindow() const;
};

// The editor of one draft: seven day chips, "Remove window", and the "From" and "To" fields, which
// open a 24-hour time picker. It changes the draft itself, then runs `onChange`.
class WindowEditor : public QFrame {
    Q_OBJECT

public:
    static constexpr const char* dayLabels[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

    WindowEditor(
        WindowDraft* draft, std::function<void()> onChange, std::function<void()> onRemove, QWidget* parent = nullptr);

    // "UTC" when the end sorts after the start as plain text, else "UTC, ends the next day".
    static QString noteFor(const QString& start, const QString& end);
    // Asks for a time for `field` (24-hour, "Time in UTC"), starting at the field's hours and minutes
    // (a part that is not a whole number, or out of range, counts as 0). A chosen time is written as
    // "07:05"; true when it was.
    static QCoro::Task<bool> pick(QWidget* context, QLineEdit* field);
    // The hour and minute a field's text starts the picker at.
    static std::pair<int, int> startOf(const QString& text);

    WindowDraft* draft() const { return draft_; }
    QLineEdit* fromField() const { return from_; }
    QLineEdit* toField() const { return to_; }
    QString note() const;
    QPushButton* dayChip(int day) const { return chips_[day]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> pickFor(QLineEdit* field);
    void changed();

    WindowDraft* draft_;
    std::function<void()> onChange_;
    std::function<void()> onRemove_;
    QPushButton* chips_[7] = {};
    QLineEdit* from_;
    QLineEdit* to_;
    QLabel* note_;
};
