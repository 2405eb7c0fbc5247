#pragma once
#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

// One step's header in a Stepper: a numbered circle (a tick once complete), the title and a subtitle.
class StepHeader : public QAbstractButton {
    Q_OBJECT

public:
    StepHeader(int number, QString title, QString subtitle, QWidget* parent = nullptr);

    void setState(bool active, bool complete);
    bool isActive() const { return active_; }
    bool isComplete() const { return complete_; }
    QString title() const { return title_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
    QString title_;
    QString subtitle_;
    bool active_ = false;
    bool complete_ = false;
};

// A vertical stepper: the steps' headers one under the other, the current step's content open under
// its header. A step counts as active up to the current one and as complete before it. Tapping the
// header of an earlier step asks to go there (stepTapped); the owner decides.
class Stepper : public QWidget {
    Q_OBJECT

public:
    explicit Stepper(QWidget* parent = nullptr);

    // Adds a step; the stepper takes `content`. Returns the step's index.
    int addStep(const QString& title, const QString& subtitle, QWidget* content);
    void setCurrent(int index);
    int current() const { return current_; }
    int count() const { return int(steps_.size()); }
    StepHeader* header(int index) const { return steps_.at(index).header; }
    QWidget* content(int index) const { return steps_.at(index).content; }

signals:
    void stepTapped(int index);

private:
    struct Step {
        StepHeader* header;
        QWidget* content;
    };
    void showSteps();

    QVBoxLayout* column_;
    QList<Step> steps_;
    int current_ = 0;
};
