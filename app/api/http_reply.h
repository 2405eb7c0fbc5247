#pragma once
#include "models/json.h"

#include <QByteArray>
#include <QString>

// A complete reply of the control plane: whatever its status, it is a reply.
struct HttpReply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;

    // The body decoded by the charset its Content-Type names: application/json
    // without one is UTF-8 (malformed bytes are a format error), anything else
    // without a usable charset is Latin-1.
    QString text() const;
    // The text parsed as JSON (format error when it is not JSON).
    Json json() const;
};

// How an operation fails on a status it does not accept.
enum class Failure {
    BodyText,          // ApiException with the whole reply text
    ErrorField,        // the reply must be a JSON object; its "error" or the whole text
    Structured,        // throwApiError
    TrimmedErrorField, // trimmed text, or a text "error"; never anything but ApiException
};

// Raises unless the status is one of `accepted` (an exact match).
void expectStatus(const HttpReply& reply, std::initializer_list<int> accepted, Failure style);

// Raises ApiException or MaintenanceWindowException for a refused reply.
[[noreturn]] void throwApiError(const HttpReply& reply);

// Operation-result decoding: a JSON object with "success" (whatever its value)
// is a result; anything else raises ApiException with the status.
Json opResultObject(const HttpReply& reply);
template <typename T> T decodeOpResult(const HttpReply& reply)
{
    return T::fromJson(opResultObject(reply));
}
