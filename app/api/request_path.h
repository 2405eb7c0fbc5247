#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

namespace api {

// An identifier inserted into a path as it is. Characters that cannot stand in
// a path (white space, controls, non-ASCII) and the ones that would end the path
// ("?" and "#") are percent-encoded; slashes and existing %XX escapes stay.
QByteArray seg(const QString& id);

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
