/*
 * Matches a method and a raw request path against a pattern split on '/'. Literal parts compare
 * with the undecoded segment, "{name}" parts capture a non-empty, percent-decoded segment, and a
 * final "*" accepts any remainder. The parts are split once in the constructor and reused on every
 * match.
 */
#include "route_table.h"

RoutePattern::RoutePattern(QByteArray method_, const QString& pattern_)
    : method(std::move(method_))
    , pattern(pattern_)
    , parts_(pattern_.split(QLatin1Char('/')))
{
}

bool RoutePattern::matches(const QByteArray& m, const QByteArray& rawPath, QHash<QString, QString>* params) const
{
    if (method != "*" && method != m)
        return false;
    const QList<QByteArray> segments = rawPath.split('/');
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < parts_.size(); ++i) {
        const QString& part = parts_[i];
        if (part == QLatin1String("*") && i == parts_.size() - 1)
            return params ? (*params = found, true) : true;
        if (i >= segments.size())
            return false;
        const QString segment = QString::fromUtf8(QByteArray::fromPercentEncoding(segments[i]));
        if (part.startsWith(QLatin1Char('{')) && part.endsWith(QLatin1Char('}'))) {
            if (segments[i].isEmpty())
                return false;
            found.insert(part.mid(1, part.size() - 2), segment);
        } else if (part != QString::fromUtf8(segments[i])) {
            return false;
        }
    }
    // Without a trailing "*", extra segments fail: "/a/{id}" rejects "/a/1/b".
    if (segments.size() != parts_.size())
        return false;
    if (params)
        *params = found;
    return true;
}
