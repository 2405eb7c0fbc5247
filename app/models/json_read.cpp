/*
 * Reads the control plane's records member by member and writes request bodies. Every jr reader
 * first calls has, which refuses a non-object record and treats a missing key and JSON null alike;
 * absence then gives a default, an empty optional or a type error, and a present value is checked
 * and converted. Integers have a truncating and a strict form sharing one signed-range check.
 * parseInstant cuts the fraction of the seconds itself before Qt reads the rest, and the jw
 * writers mirror the readers for request bodies.
 */
#include "models/json_read.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace jr {

void typeError(const std::string& message)
{
    // 302 is the nlohmann id for a value of the wrong type, so callers catching Json::type_error
    // see these like the library's own.
    throw Json::type_error::create(302, message, nullptr);
}

void formatError(const std::string& message)
{
    // Position 0, as the text did not come from parsing bytes.
    throw Json::parse_error::create(101, 0, message, nullptr);
}

const Json& object(const Json& value)
{
    if (!value.is_object())
        typeError(std::string("expected a JSON object, got ") + value.type_name());
    return value;
}

bool has(const Json& o, const char* key)
{
    object(o);
    auto it = o.find(key);
    return it != o.end() && !it->is_null();
}

static const Json& member(const Json& o, const char* key)
{
    // Called only after has, so at never throws out_of_range here.
    return o.at(key);
}

static void wrongType(const char* key, const char* expected, const Json& v)
{
    typeError(std::string("\"") + key + "\" must be " + expected + ", not " + v.type_name());
}

static QString asText(const char* key, const Json& v)
{
    if (!v.is_string())
        wrongType(key, "a text", v);
    return QString::fromStdString(v.get_ref<const std::string&>());
}

QString text(const Json& o, const char* key, const QString& def)
{
    if (!has(o, key))
        return def;
    return asText(key, member(o, key));
}

QString reqText(const Json& o, const char* key)
{
    if (!has(o, key))
        typeError(std::string("missing text \"") + key + "\"");
    return asText(key, member(o, key));
}

std::optional<QString> optText(const Json& o, const char* key)
{
    if (!has(o, key))
        return std::nullopt;
    return asText(key, member(o, key));
}

bool boolean(const Json& o, const char* key, bool def)
{
    // Only absence gives the default; a present value of another type still raises.
    return optBoolean(o, key).value_or(def);
}

std::optional<bool> optBoolean(const Json& o, const char* key)
{
    if (!has(o, key))
        return std::nullopt;
    const Json& v = member(o, key);
    if (!v.is_boolean())
        wrongType(key, "a boolean", v);
    return v.get<bool>();
}

static double asNumber(const char* key, const Json& v)
{
    if (!v.is_number())
        wrongType(key, "a number", v);
    // Integers convert too; beyond 2^53 they lose precision as doubles.
    return v.get<double>();
}

double reqNumber(const Json& o, const char* key)
{
    if (!has(o, key))
        typeError(std::string("missing number \"") + key + "\"");
    return asNumber(key, member(o, key));
}

double number(const Json& o, const char* key, double def)
{
    return optNumber(o, key).value_or(def);
}

std::optional<double> optNumber(const Json& o, const char* key)
{
    if (!has(o, key))
        return std::nullopt;
    return asNumber(key, member(o, key));
}

// An unsigned value above the largest signed one is refused like any other out-of-range number:
// read as qint64 it would wrap to a negative size.
static void checkSignedRange(const char* key, const Json& v)
{
    if (v.is_number_unsigned() && v.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        typeError(std::string("\"") + key + "\" is out of range");
}

static qint64 truncated(const char* key, const Json& v)
{
    // Integers skip the double path so all 64 bits are kept.
    if (v.is_number_integer()) {
        checkSignedRange(key, v);
        return v.get<qint64>();
    }
    double d = asNumber(key, v);
    // 9.2e18 lies just below the qint64 maximum, so the cast cannot overflow; NaN and infinities
    // are refused. Example: 12.9 gives 12, -12.9 gives -12.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        typeError(std::string("\"") + key + "\" is out of range");
    return qint64(std::trunc(d));
}

qint64 integer(const Json& o, const char* key, qint64 def)
{
    return optInteger(o, key).value_or(def);
}

qint64 reqInteger(const Json& o, const char* key)
{
    if (!has(o, key))
        typeError(std::string("missing number \"") + key + "\"");
    return truncated(key, member(o, key));
}

std::optional<qint64> optInteger(const Json& o, const char* key)
{
    if (!has(o, key))
        return std::nullopt;
    return truncated(key, member(o, key));
}

static qint64 strict(const char* key, const Json& v)
{
    // JSON 12.0 is stored as a floating number, so it is refused here.
    if (!v.is_number_integer())
        wrongType(key, "an integer", v);
    checkSignedRange(key, v);
    return v.get<qint64>();
}

qint64 strictInt(const Json& o, const char* key, qint64 def)
{
    return optStrictInt(o, key).value_or(def);
}

qint64 reqStrictInt(const Json& o, const char* key)
{
    if (!has(o, key))
        typeError(std::string("missing integer \"") + key + "\"");
    return strict(key, member(o, key));
}

std::optional<qint64> optStrictInt(const Json& o, const char* key)
{
    if (!has(o, key))
        return std::nullopt;
    return strict(key, member(o, key));
}

Instant parseInstant(const Json& value)
{
    if (!value.is_string())
        typeError(std::string("an instant must be a text, not ") + value.type_name());
    const std::string& raw = value.get_ref<const std::string&>();
    QString s = QString::fromStdString(raw);
    // Qt rounds a fraction to the millisecond (59.9996 becomes the next minute), so
    // the fraction of the seconds is taken out here and Qt reads the rest.
    static const QRegularExpression fraction(QStringLiteral("^(.*[T ]\\d\\d:\\d\\d:\\d\\d)[.,](\\d+)(.*)$"));
    qint64 micros = 0;
    // Example: "…T10:00:59.9996Z" pads "9996" to "999600", leaves "…T10:00:59Z" for Qt, and adds
    // 999 ms with micro 600, staying inside second 59. Digits beyond six are dropped, not rounded.
    if (const auto m = fraction.match(s); m.hasMatch()) {
        const QString digits = m.captured(2).left(6).leftJustified(6, QLatin1Char('0'));
        micros = digits.toLongLong();
        s = m.captured(1) + m.captured(3);
    }
    // A text without a fraction is handed to Qt unchanged.
    const QDateTime whole = QDateTime::fromString(s, Qt::ISODate);
    if (!whole.isValid())
        formatError("not an ISO-8601 instant: " + raw);
    // micros is below 1,000,000, so the added milliseconds never reach the next second.
    return Instant(whole.addMSecs(micros / 1000), int(micros % 1000));
}

Instant reqInstant(const Json& o, const char* key)
{
    if (!has(o, key))
        typeError(std::string("missing instant \"") + key + "\"");
    return parseInstant(member(o, key));
}

std::optional<Instant> optInstant(const Json& o, const char* key)
{
    if (!has(o, key))
        return std::nullopt;
    return parseInstant(member(o, key));
}

QStringList texts(const Json& o, const char* key)
{
    if (!has(o, key))
        return {};
    const Json& v = member(o, key);
    if (!v.is_array())
        wrongType(key, "a list of texts", v);
    QStringList out;
    out.reserve(qsizetype(v.size()));
    // A null or non-text element raises, naming the list's key.
    for (const auto& e : v)
        out.append(asText(key, e));
    return out;
}

OrderedTextMap textMap(const Json& o, const char* key)
{
    if (!has(o, key))
        return {};
    const Json& v = member(o, key);
    if (!v.is_object())
        wrongType(key, "a map of texts", v);
    OrderedTextMap out;
    out.reserve(qsizetype(v.size()));
    // The reply's pairs are visited in their order, as Json keeps key order.
    for (const auto& [k, e] : v.items())
        out.insert(QString::fromStdString(k), asText(key, e));
    return out;
}

Json raw(const Json& o, const char* key)
{
    object(o);
    auto it = o.find(key);
    // Unlike the other readers, no type check is made and present null is returned as null.
    return it == o.end() ? Json(nullptr) : *it;
}

} // namespace jr

namespace jw {

std::string instant(const Instant& t)
{
    // Refusing before formatting keeps any year outside four digits out of a request.
    if (!isWritableInstant(t))
        throw std::invalid_argument(
            t.isValid() ? "Refused a time outside the years 1 to 9999" : "Refused a time that is not set");
    QString text = t.dateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Example: 10:00:00.123 with microsecond 45 becomes "10:00:00.123045Z"; with microsecond 0
    // only the milliseconds appear.
    if (t.microsecond() != 0)
        text += QStringLiteral("%1").arg(t.microsecond(), 3, 10, QLatin1Char('0'));
    return (text + QLatin1Char('Z')).toStdString();
}

Json texts(const QStringList& list)
{
    Json a = Json::array();
    for (const auto& s : list)
        a.push_back(s.toStdString());
    return a;
}

Json textMap(const OrderedTextMap& map)
{
    Json o = Json::object();
    for (const auto& [key, value] : map.asKeyValueRange())
        o[key.toStdString()] = value.toStdString();
    return o;
}

Json textMap(const QMap<QString, QString>& map)
{
    Json o = Json::object();
    // QMap iterates in key order, so the body's keys come out sorted.
    for (auto it = map.begin(); it != map.end(); ++it)
        o[it.key().toStdString()] = it.value().toStdString();
    return o;
}

} // namespace jw

QString toQString(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    // Other values become their compact JSON text: 12 gives "12", null gives "null".
    return QString::fromStdString(value.dump());
}
