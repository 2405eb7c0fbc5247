#pragma once
// What the client tells the rest of the panel about the requests it sends: the panel's press guard
// learns from it which press started a request, so that every control that starts one takes no second
// press until its answer has come, without each handler saying so.
#include <QByteArray>
#include <functional>

namespace api {

// Called on the client's thread as each request is sent, with its method; what it returns (may be
// empty) is called once the request has ended, answered or not.
using RequestWatch = std::function<std::function<void()>(const QByteArray& method)>;

// Sets the one watch of the application (replacing any other); an empty one watches nothing.
void watchRequests(RequestWatch watch);

// Held by a request while it runs: tells the watch that it started, and that it ended when destroyed.
class WatchedRequest {
public:
    explicit WatchedRequest(const QByteArray& method);
    ~WatchedRequest();
    WatchedRequest(const WatchedRequest&) = delete;
    WatchedRequest& operator=(const WatchedRequest&) = delete;

private:
    std::function<void()> ended_;
};

} // namespace api
