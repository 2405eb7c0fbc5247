#pragma once
// Routes by method and path pattern: "/api/servers/{id}/stream" matches one raw
// (still encoded) segment per "{name}"; a trailing "/*" matches the rest.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class RoutePattern {
public:
    RoutePattern() = default;
    RoutePattern(QByteArray method, const QString& pattern);

    // On a match, fills `params` with the decoded segments.
    bool matches(const QByteArray& method, const QByteArray& rawPath, QHash<QString, QString>* params) const;

    QByteArray method; // "*" matches every method
    QString pattern;

private:
    QList<QString> parts_;
};
