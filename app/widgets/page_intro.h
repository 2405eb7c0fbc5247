#pragma once
#include <QList>
#include <QWidget>

class QLabel;
class FlowLayout;

// A page's explanatory text, an optional element at its right, and its counters (normally
// SummaryStats) flowing and wrapping below; no counter line when `stats` is empty.
class PageIntro : public QWidget {
    Q_OBJECT

public:
    PageIntro(QString text, QList<QWidget*> stats = {}, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    // Replaces the counters (the old ones are deleted).
    void setStats(QList<QWidget*> stats);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* text_;
    QWidget* statsBox_;
    FlowLayout* statsLayout_;
};
