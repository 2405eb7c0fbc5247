#pragma once
#include <QObject>
#include <QVariant>

// Carries the value a pushed page is popped with to the push() waiting for it.
class PageResultCarrier : public QObject {
    Q_OBJECT

public:
    QVariant result;
    QVariant backResult; // used when the page is popped without a value

signals:
    void done();
};
