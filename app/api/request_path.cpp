/*
 * Percent-encodes text byte by byte over its UTF-8 form, for path segments, URI components and
 * form query parts, each with its own set of kept characters. Query collects keys with a single
 * value or a list of values, in insertion order, and joins them into a form-encoded query string.
 */
#include "api/request_path.h"

#include <stdexcept>

namespace api {

static void percent(QByteArray& out, unsigned char c)
{
    // The high nibble, then the low nibble, index this table, so the byte 0x2F is written as "%2F"
    // in upper-case hex.
    static const char hex[] = "0123456789ABCDEF";
    out.append('%');
    out.append(hex[c >> 4]);
    out.append(hex[c & 15]);
}

QByteArray seg(const QString& id)
{
    if (id.isEmpty())
        throw std::invalid_argument("Refused a request that needs an id it does not have");
    // Dots are in the kept set, so a lone "." or ".." would otherwise pass unchanged; longer runs
    // such as "..." stay as they are.
    if (id == QLatin1String("."))
        return "%2E";
    if (id == QLatin1String(".."))
        return "%2E%2E";
    const QByteArray utf8 = id.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    // Non-ASCII characters are encoded one UTF-8 byte at a time: "é" (bytes C3 A9) becomes
    // "%C3%A9".
    for (char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || QByteArrayView("-_.:@+=,~!$&'()*;").contains(char(c)))
            out.append(char(c));
        else
            percent(out, c);
    }
    return out;
}

bool hasDotSegment(const QByteArray& path)
{
    for (const QByteArray& segment : path.split('/')) {
        // Each segment is decoded first, so "%2E%2e" and "%2E." also count as dot segments. The
        // empty segment in "a//b" does not.
        const QByteArray decoded = QByteArray::fromPercentEncoding(segment);
        if (decoded == "." || decoded == "..")
            return true;
    }
    return false;
}

QByteArray enc(const QString& component)
{
    const QByteArray utf8 = component.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || QByteArrayView("-_.!~*'()").contains(char(c)))
            out.append(char(c));
        else
            percent(out, c);
    }
    return out;
}

QByteArray formEncode(const QString& component)
{
    const QByteArray utf8 = component.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Unlike enc, this keeps "~" but encodes ! * ' ( ). A space becomes "+", so "a b&c" gives
        // "a+b%26c".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~')
            out.append(char(c));
        else if (c == ' ')
            out.append('+');
        else
            percent(out, c);
    }
    return out;
}

Query& Query::add(const QString& key, const QString& value)
{
    items_.append({key, value});
    return *this;
}

Query& Query::add(const QString& key, const QStringList& values)
{
    items_.append({key, values});
    return *this;
}

QByteArray Query::encoded() const
{
    QByteArrayList pairs;
    auto pair = [&](const QString& key, const QString& value) {
        QByteArray p = formEncode(key);
        // An empty value writes the key alone: add("flag", "") yields "flag", not "flag=".
        if (!value.isEmpty())
            p += '=' + formEncode(value);
        pairs.append(p);
    };
    for (const auto& [key, value] : items_) {
        if (auto* one = std::get_if<QString>(&value))
            pair(key, *one);
        else
            for (const auto& v : std::get<QStringList>(value))
                pair(key, v);
    }
    return pairs.join('&');
}

} // namespace api
