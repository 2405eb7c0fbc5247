#pragma once
// The member kinds of the control plane's records. A record's fromJson is a list
// of these calls, one per member. "Absent" means a missing key or JSON null.
// Wrong JSON types raise Json::type_error; an instant text that does not parse
// raises Json::parse_error (the "format error").
#include "models/instant.h"
#include "models/json.h"
#include "models/ordered_text_map.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace jr {

[[noreturn]] void typeError(const std::string& message);
[[noreturn]] void formatError(const std::string& message);

// The value must be a JSON object (records decode only from objects).
const Json& object(const Json& value);

// Key present and not null.
bool has(const Json& o, const char* key);

QString text(const Json& o, const char* key, const QString& def = {});
QString reqText(const Json& o, const char* key);
std::optional<QString> optText(const Json& o, const char* key);

bool boolean(const Json& o, const char* key, bool def = false);
std::optional<bool> optBoolean(const Json& o, const char* key);

double reqNumber(const Json& o, const char* key);
double number(const Json& o, const char* key, double def = 0);
std::optional<double> optNumber(const Json& o, const char* key);

// Any JSON number, truncated toward zero (12.9 gives 12).
qint64 integer(const Json& o, const char* key, qint64 def = 0);
qint64 reqInteger(const Json& o, const char* key);
std::optional<qint64> optInteger(const Json& o, const char* key);

// Only a JSON integer: 12.0 is a type error.
qint64 strictInt(const Json& o, const char* key, qint64 def = 0);
qint64 reqStrictInt(const Json& o, const char* key);
std::optional<qint64> optStrictInt(const Json& o, const char* key);

// ISO-8601; a text without zone is local time. Fraction digits beyond the
// microsecond are cut, never rounded, so an instant never moves to the next second.
Instant parseInstant(const Json& value);
Instant reqInstant(const Json& o, const char* key);
std::optional<Instant> optInstant(const Json& o, const char* key);

QStringList texts(const Json& o, const char* key);
// The pairs in the order the reply gives them.
OrderedTextMap textMap(const Json& o, const char* key);

// The raw value (null when absent); for members the records keep as JSON.
Json raw(const Json& o, const char* key);

template <typename T> QList<T> listOf(const Json& array)
{
    if (!array.is_array())
        typeError("expected a JSON array");
    QList<T> out;
    out.reserve(qsizetype(array.size()));
    for (const auto& element : array)
        out.append(T::fromJson(object(element)));
    return out;
}

template <typename T> QList<T> list(const Json& o, const char* key)
{
    if (!has(o, key))
        return {};
    return listOf<T>(o.at(key));
}

template <typename T> QList<T> reqList(const Json& o, const char* key)
{
    if (!has(o, key))
        typeError(std::string("missing list \"") + key + "\"");
    return listOf<T>(o.at(key));
}

template <typename T> std::optional<T> optRecord(const Json& o, const char* key)
{
    if (!has(o, key))
        return std::nullopt;
    return T::fromJson(object(o.at(key)));
}

template <typename T> T reqRecord(const Json& o, const char* key)
{
    if (!has(o, key))
        typeError(std::string("missing object \"") + key + "\"");
    return T::fromJson(object(o.at(key)));
}

} // namespace jr

// Writing request bodies.
namespace jw {

// UTC ISO-8601 with milliseconds, then microseconds when not zero, and a trailing Z. An instant
// that is not writable (see isWritableInstant) raises std::invalid_argument, so a request
// carrying it fails before it is sent.
std::string instant(const Instant& t);
inline std::string str(const QString& s)
{
    return s.toStdString();
}
Json texts(const QStringList& list);
Json textMap(const OrderedTextMap& map);
Json textMap(const QMap<QString, QString>& map);
inline Json optText(const std::optional<QString>& s)
{
    return s ? Json(s->toStdString()) : Json(nullptr);
}

} // namespace jw

// A JSON value's text as a QString (for strings: the string itself).
QString toQString(const Json& value);
