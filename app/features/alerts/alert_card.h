#pragma once
#include "models/alert.h"

#include <QDateTime>
#include <QFrame>
#include <functional>

// The card of one container alert: its state and title, where it fires, the control plane's message,
// and since when it fires or how long it lasted; "Acknowledge" when an action is given.
class AlertCard : public QFrame {
    Q_OBJECT

public:
    AlertCard(ContainerAlert alert, QString serverName, std::function<void()> onAcknowledge, QWidget* parent = nullptr);

    const ContainerAlert& alert() const { return alert_; }

    // "Possible memory leak", "Abnormal cpu usage", the rule's name or "Deleted rule".
    static QString title(const ContainerAlert& alert);
    // "Firing since 5 min ago", or "Resolved 2 h ago · lasted 12 min".
    static QString timeText(const ContainerAlert& alert, const QDateTime& now);
    // How long a resolved alert lasted: "45s", "12 min", "2h 5m".
    static QString lasted(qint64 seconds);

private:
    ContainerAlert alert_;
};
