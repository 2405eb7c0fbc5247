#pragma once
#include "api/http_reply.h"
#include "models/json_read.h"

#include <QList>
#include <functional>

// The reply's JSON array read element by element as the parser goes, each element handed to `take`
// and then dropped: a list of thousands never exists whole as a JSON tree. Fails as parsing json() and
// then reading the array does: a format error first, then a value that is no array, then the first
// element `take` refused (with its exception).
void forEachJsonElement(const HttpReply& reply, const std::function<void(const Json&)>& take);

// jr::listOf over the reply's JSON, read element by element (forEachJsonElement).
template <typename T> QList<T> decodeJsonList(const HttpReply& reply)
{
    QList<T> out;
    forEachJsonElement(reply, [&out](const Json& element) { out.append(T::fromJson(jr::object(element))); });
    return out;
}
