/*
 * Keeps one process-wide request watch. Each WatchedRequest reports its start when constructed and
 * calls the returned end callback when destroyed.
 */
#include "api/request_watch.h"

#include <utility>

namespace api {

namespace {

RequestWatch& watch()
{
    static RequestWatch current;
    return current;
}

} // namespace

void watchRequests(RequestWatch w)
{
    watch() = std::move(w);
}

WatchedRequest::WatchedRequest(const QByteArray& method)
{
    if (const RequestWatch& w = watch())
        ended_ = w(method);
}

WatchedRequest::~WatchedRequest()
{
    if (ended_)
        ended_();
}

} // namespace api
