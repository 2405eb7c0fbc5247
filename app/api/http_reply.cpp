#include "api/http_reply.h"

#include "api/api_exception.h"
#include "models/json_read.h"

#include <QStringDecoder>

QString HttpReply::text() const
{
    QByteArray type = contentType.trimmed().toLower();
    QByteArray charset;
    const QList<QByteArray> params = type.split(';');
    const QByteArray mime = params.value(0).trimmed();
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QByteArray p = params[i].trimmed();
        if (p.startsWith("charset=")) {
            charset = p.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (charset.isEmpty() && mime == "application/json")
        charset = "utf-8";
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
        if (decoder.isValid()) {
            QString out = decoder.decode(body);
            if (decoder.hasError())
                jr::formatError("the reply is not valid " + charset.toStdString());
            return out;
        }
    }
    return QString::fromLatin1(body);
}

Json HttpReply::json() const
{
    return Json::parse(text().toStdString());
}

static QString errorMember(const Json& object, const QString& fallback)
{
    auto it = object.find("error");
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
        const QString text = reply.text();
        const Json value = Json::parse(text.toStdString());
        throw ApiException(reply.status, errorMember(jr::object(value), text));
    }
    case Failure::Structured:
        throwApiError(reply);
    case Failure::TrimmedErrorField: {
        QString message;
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
    throwApiError(reply);
}

static QString joinErrors(const Json& errors)
{
    QStringList parts;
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
        Json value = Json::parse(text.toStdString());
        if (value.is_object())
            object = std::move(value);
    } catch (const Json::exception&) {
    }

    QString message;
    if (object.is_object() && object.contains("error") && !object["error"].is_null())
        message = errorMember(object, {});
    else if (object.is_object() && object.contains("errors") && object["errors"].is_array())
        message = joinErrors(object["errors"]);
    else
        message = text.trimmed();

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
    if (value.contains("success"))
        return value;
    throw ApiException(reply.status, errorMember(value, text));
}
