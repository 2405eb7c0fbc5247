#pragma once
#include "models/server.h"

#include <QDateTime>
#include <QWidget>
#include <chrono>

class MetricCard;
class QBoxLayout;

// A server's CPU, memory and disk cards: one row from 720 pixels of width where they fit side by side,
// stacked otherwise.
class MetricGrid : public QWidget {
    Q_OBJECT

public:
    explicit MetricGrid(QWidget* parent = nullptr);

    // Gives every card one point per sample, in the samples' order.
    void setData(
        const QList<MetricSample>& samples, std::chrono::milliseconds window, const QDateTime& now, bool stale);

    MetricCard* cpu() const { return cpu_; }
    MetricCard* memory() const { return memory_; }
    MetricCard* disk() const { return disk_; }
    bool inOneRow() const;
    // As narrow as one card: the row never holds the page wider than the width where the cards stack.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* layout_;
    MetricCard* cpu_;
    MetricCard* memory_;
    MetricCard* disk_;
};
