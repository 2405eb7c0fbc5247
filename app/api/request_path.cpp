#include "api/request_path.h"

namespace api {

static bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

static void percent(QByteArray& out, unsigned char c)
{
    static const char hex[] = "0123456789ABCDEF";
    out.append('%');
    out.append(hex[c >> 4]);
    out.append(hex[c & 15]);
}

QByteArray seg(const QString& id)
{
    const QByteArray utf8 = id.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const bool escape =
            c == '%' && i + 2 < utf8.size() && isHex(utf8[i + 1]) && isHex(utf8[i + 2]);
        if (c <= 0x20 || c >= 0x7F || c == '?' || c == '#' || c == '"' || c == '<' || c == '>'
            || c == '\\' || c == '^' || c == '`' || c == '{' || c == '|' || c == '}'
            || (c == '%' && !escape))
            percent(out, c);
        else
            out.append(char(c));
    }
    return out;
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
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~')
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
