#pragma once
#include "theme/app_icons.h"
#include "widgets/metric_point.h"
#include "widgets/status_tone.h"

#include <QFrame>
#include <chrono>
#include <optional>

class QLabel;
class QStackedWidget;
class Sparkline;
class StatusPill;

// One percentage metric over a recent window: the latest value, a summary line, a sparkline of the
// in-window samples and a pill when the value is high ("High"/"Critical") or the data are stale.
class MetricCard : public QFrame {
    Q_OBJECT

public:
    MetricCard(QString title, AppIcons::Ref icon, QList<MetricPoint> points = {},
        std::chrono::milliseconds window = std::chrono::minutes(15), QDateTime now = QDateTime::currentDateTime(),
        bool stale = false, QWidget* parent = nullptr);

    // Redraws the card for new samples (oldest first), window, reference time and staleness.
    void setData(QList<MetricPoint> points, std::chrono::milliseconds window, QDateTime now, bool stale);

    QString valueText() const;
    QString summaryText() const;
    // The pill shown, if any.
    std::optional<StatusResult> pill() const;
    // The chart area's text ("Waiting for data…", "Disconnected"), empty while the sparkline shows.
    QString chartPlaceholder() const;
    // The chart, or null while the placeholder shows.
    Sparkline* sparkline() const;

private:
    QLabel* value_;
    QLabel* percent_;
    QLabel* summary_;
    StatusPill* pill_;
    QStackedWidget* chartArea_;
    QLabel* placeholder_;
    Sparkline* sparkline_;
    QLabel* footerLeft_;
    QLabel* footerRight_;
};
