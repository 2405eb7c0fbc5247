/*
 * Decodes the control plane's replies and turns refused ones into exceptions. text() decodes by
 * the charset the Content-Type names. Parsing reads UTF-8 bodies directly from the bytes and sends
 * other charsets through text(). forEachJsonElement uses the parser's callback to hand over a
 * top-level array's elements one at a time. expectStatus, throwApiError and opResultObject take an
 * error message from the body's "error" or "errors" member or from its raw text.
 */
#include "api/http_reply.h"

#include "api/api_exception.h"
#include "api/json_list.h"
#include "models/json_read.h"

#include <QStringDecoder>

namespace {

// The charset the Content-Type names, lower case; UTF-8 for application/json without one.
QByteArray replyCharset(const QByteArray& contentType)
{
    // The whole type is lower-cased first, so "Application/JSON; Charset=UTF-8" yields "utf-8" and
    // matches the comparisons below.
    QByteArray type = contentType.trimmed().toLower();
    QByteArray charset;
    const QList<QByteArray> params = type.split(';');
    const QByteArray mime = params.value(0).trimmed();
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QByteArray p = params[i].trimmed();
        if (p.startsWith("charset=")) {
            // "charset=" is 8 characters long, and the loop does not stop at the first match, so a
            // later charset parameter overrides an earlier one. A quoted value such as "utf-8" in
            // quotes loses its quotes.
            charset = p.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    // Only application/json gets a default; text/plain without a charset returns empty, and text()
    // then falls back to Latin-1.
    if (charset.isEmpty() && mime == "application/json")
        charset = "utf-8";
    return charset;
}

Json parseReply(const HttpReply& reply, const Json::parser_callback_t& each = nullptr)
{
    // UTF-8 is parsed as it came: the parser refuses malformed UTF-8 itself, and a fleet-wide list is
    // not copied twice more on the way (as UTF-16 text, then back).
    const QByteArray charset = replyCharset(reply.contentType);
    // Both spellings take the direct path; any other charset is decoded to text and re-encoded as
    // UTF-8 by toStdString before parsing.
    if (charset == "utf-8" || charset == "utf8")
        return Json::parse(reply.body.cbegin(), reply.body.cend(), each);
    return Json::parse(reply.text().toStdString(), each);
}

} // namespace

QString HttpReply::text() const
{
    const QByteArray charset = replyCharset(contentType);
    if (!charset.isEmpty()) {
        // A charset name Qt does not know gives an invalid decoder, and the body then falls
        // through to Latin-1 below.
        QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
        if (decoder.isValid()) {
            QString out = decoder.decode(body);
            // Bytes that do not decode in the named charset are reported through jr::formatError,
            // with the charset named in the message.
            if (decoder.hasError())
                jr::formatError("the reply is not valid " + charset.toStdString());
            return out;
        }
    }
    return QString::fromLatin1(body);
}

Json HttpReply::json() const
{
    return parseReply(*this);
}

void forEachJsonElement(const HttpReply& reply, const std::function<void(const Json&)>& take)
{
    bool array = false;
    std::exception_ptr refused;
    // Elements of a top-level array sit at depth 1, and their closing events (object_end,
    // array_end, or value for a scalar) carry the complete element.
    const Json::parser_callback_t each = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth == 0 && event == Json::parse_event_t::array_start)
            array = true;
        const bool element = array && depth == 1
            && (event == Json::parse_event_t::object_end || event == Json::parse_event_t::array_end
                || event == Json::parse_event_t::value);
        if (!element)
            return true;
        // After a refused element the rest is only parsed: a format error further on still wins.
        if (!refused) {
            try {
                take(parsed);
            } catch (...) {
                refused = std::current_exception();
            }
        }
        // Returning false makes the parser discard the element, so the array it builds stays empty
        // and the whole list is never held at once.
        return false;
    };
    const Json value = parseReply(reply, each);
    // A top-level object or scalar never sets `array`, so `take` never ran and the type error is
    // raised here.
    if (!value.is_array())
        jr::typeError("expected a JSON array");
    // A refused element is rethrown only after the whole body has parsed, so a format error later
    // in the body is raised in its place.
    if (refused)
        std::rethrow_exception(refused);
}

static QString errorMember(const Json& object, const QString& fallback)
{
    auto it = object.find("error");
    // A missing or null "error" gives the fallback; a non-text "error" is a type error, not a
    // message.
    if (it == object.end() || it->is_null())
        return fallback;
    if (!it->is_string())
        jr::typeError("\"error\" must be a text");
    return QString::fromStdString(it->get<std::string>());
}

void expectStatus(const HttpReply& reply, std::initializer_list<int> accepted, Failure style)
{
    for (int status : accepted)
        if (reply.status == status)
            return;
    switch (style) {
    case Failure::BodyText:
        throw ApiException(reply.status, reply.text());
    case Failure::ErrorField: {
        // Json::parse fails on text that is not JSON, and jr::object requires an object.
        const QString text = reply.text();
        const Json value = Json::parse(text.toStdString());
        throw ApiException(reply.status, errorMember(jr::object(value), text));
    }
    case Failure::Structured:
        throwApiError(reply);
    case Failure::TrimmedErrorField: {
        QString message;
        // Only JSON parse failures are swallowed here, so a plain-text body keeps its trimmed
        // text. A JSON body whose "error" is missing or not text also keeps the trimmed text.
        try {
            message = reply.text().trimmed();
            const Json value = Json::parse(reply.text().toStdString());
            if (value.is_object()) {
                auto it = value.find("error");
                if (it != value.end() && it->is_string())
                    message = QString::fromStdString(it->get<std::string>());
            }
        } catch (const Json::exception&) {
        }
        throw ApiException(reply.status, message);
    }
    }
    // Reached only for a style value outside the listed cases.
    throwApiError(reply);
}

static QString joinErrors(const Json& errors)
{
    QStringList parts;
    // For example, ["disk full", {"code":3}] joins to disk full; {"code":3}, with non-text entries
    // written as compact JSON.
    for (const auto& e : errors) {
        if (e.is_string())
            parts.append(QString::fromStdString(e.get<std::string>()));
        else
            parts.append(QString::fromStdString(e.dump()));
    }
    return parts.join(QStringLiteral("; "));
}

void throwApiError(const HttpReply& reply)
{
    const QString text = reply.text();
    Json object;
    try {
        // Any body that is not a JSON object leaves `object` null, and the message becomes the
        // trimmed text.
        Json value = Json::parse(text.toStdString());
        if (value.is_object())
            object = std::move(value);
    } catch (const Json::exception&) {
    }

    QString message;
    // Order of precedence: a non-null "error" (which must be text), then an "errors" array, then
    // the trimmed body.
    if (object.is_object() && object.contains("error") && !object["error"].is_null())
        message = errorMember(object, {});
    else if (object.is_object() && object.contains("errors") && object["errors"].is_array())
        message = joinErrors(object["errors"]);
    else
        message = text.trimmed();

    // Only the JSON value true counts. nextWindow is optional, and canOverride is read through
    // jr::boolean.
    if (object.is_object() && object.contains("outsideMaintenanceWindow")
        && object["outsideMaintenanceWindow"] == Json(true)) {
        const auto next = jr::optInstant(object, "nextWindow");
        const bool canOverride = jr::boolean(object, "canOverride");
        throw MaintenanceWindowException(reply.status, message, next, canOverride);
    }
    throw ApiException(reply.status, message);
}

Json opResultObject(const HttpReply& reply)
{
    const QString text = reply.text();
    Json value = Json::parse(text.toStdString());
    jr::object(value);
    // The presence of "success" is enough, whatever its value. Without it, the "error" member, or
    // else the whole text, becomes the message with the reply's status.
    if (value.contains("success"))
        return value;
    throw ApiException(reply.status, errorMember(value, text));
}
