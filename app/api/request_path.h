#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

namespace api {

// An identifier inserted into a path. Ids of the usual form (letters, digits,
// - _ . : @ + = , ~ and the other path-safe marks) stay as they are; "/", "?",
// "#", "%", white space, controls and non-ASCII are percent-encoded, so an id
// from the control plane or an agent can never retarget a request. "." and ".."
// become "%2E" and "%2E%2E".
// This is on purpose for every path segment (ids, names, an environment name),
// also where joining the text unchanged would do for ordinary ids: an id holding
// "/", "?" or a dot segment must not reach another endpoint.
// An empty id raises std::invalid_argument: "a//b" would reach another resource on
// servers that merge slashes, so the request fails before it is sent.
QByteArray seg(const QString& id);

// Whether a raw path has a segment that decodes to "." or "..". Such requests
// are refused before sending: the HTTP stack would resolve the dot segment.
bool hasDotSegment(const QByteArray& path);

// A URI component: letters, digits and - _ . ! ~ * ' ( ) stay, the rest is %XX.
QByteArray enc(const QString& component);

// A form query component: letters, digits and - . _ ~ stay, space is "+".
QByteArray formEncode(const QString& component);

// Query parameters in insertion order. An empty text value writes the key alone;
// a list repeats its key once per element.
class Query {
public:
    Query& add(const QString& key, const QString& value);
    Query& add(const QString& key, const QStringList& values);
    bool isEmpty() const { return items_.isEmpty(); }
    QByteArray encoded() const;

private:
    QList<std::pair<QString, std::variant<QString, QStringList>>> items_;
};

} // namespace api
