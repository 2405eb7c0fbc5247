// Demo area: start and stop schedules of containers. Weekly schedules are kept as
// five-field cron expressions in UTC ("m h * * days"), one-time ones as a UTC instant;
// a timer runs each enabled schedule when its time comes and records the run.
#include "demo_fleet.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QTimer>

namespace demo_schedules {
namespace {

struct ScheduleState {
    std::string id = {};
    std::string serverId = {};
    std::string containerId = {};
    std::string containerName = {};
    std::string action = {};
    std::string scheduleType = {}; // "recurring" or "once"
    std::string cronExpr = {};
    QDateTime runOnceAt = {};
    QDateTime nextRunAt = {};
    QDateTime lastRunAt = {};
    std::string lastRunStatus = {};
    bool enabled = true;
};

// Converts to UTC before formatting, so the text is the same whatever time zone `t` carries.
std::string iso(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// The first time after `from` that a "m h * * days" expression names; invalid when it names none.
QDateTime nextCronRun(const std::string& cron, const QDateTime& from)
{
    // Splitting skips empty parts, so extra spaces between fields are accepted. Only fields 0, 1
    // and 4 are read; the two middle fields are never checked, so any text there passes.
    const QStringList fields = QString::fromStdString(cron).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() != 5)
        return {};
    bool okMinute = false;
    bool okHour = false;
    const int minute = fields[0].toInt(&okMinute);
    const int hour = fields[1].toInt(&okHour);
    // Rejecting out-of-range values keeps the QTime below valid. For example, "60 2 * * *" returns
    // an invalid time and makes POST answer 400.
    if (!okMinute || !okHour || minute < 0 || minute > 59 || hour < 0 || hour > 23)
        return {};
    // An empty list stands for "*", meaning every day. A list like "1,,2" fails at its empty
    // element because toInt sets ok to false.
    QList<int> days;
    if (fields[4] != QLatin1String("*"))
        for (const QString& d : fields[4].split(QLatin1Char(','))) {
            bool ok = false;
            const int day = d.toInt(&ok);
            if (!ok || day < 0 || day > 7)
                return {};
            // Both 0 and 7 mean Sunday. Qt's dayOfWeek counts 1 (Monday) to 7 (Sunday), so taking
            // it modulo 7 as well maps Sunday to 0 on both sides of the comparison.
            days << day % 7;
        }
    const QDateTime utc = from.toUTC();
    // Eight days are tried, so a day whose time has already passed today is still found next week.
    // For example, "30 22 * * 6" checked on a Saturday at 23:00 UTC skips today's 22:30 and
    // returns the following Saturday at offset 7.
    for (int offset = 0; offset <= 7; ++offset) {
        const QDate date = utc.date().addDays(offset);
        const QDateTime at(date, QTime(hour, minute), Qt::UTC);
        // The time must be strictly after `from`, so a run at 02:00 that calls this at 02:00 gets
        // tomorrow rather than the same instant.
        if (at > utc && (days.isEmpty() || days.contains(date.dayOfWeek() % 7)))
            return at;
    }
    return {};
}

// The list is a function-local static. It is seeded on the first call, so the fleet must already
// be readable then, and the seeded next-run times count from that moment.
QList<ScheduleState>& schedules()
{
    static QList<ScheduleState> list = [] {
        QList<ScheduleState> seeded;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Looks up a container's server and id by name. When the fleet has no container of that
        // name, both ids come back empty.
        auto idOf = [](const std::string& name) {
            for (const FleetContainerState& c : demoFleet())
                if (c.name == name)
                    return std::pair{c.serverId, c.id};
            return std::pair{std::string(), std::string()};
        };
        auto recurring = [&](const char* id, const char* name, const char* action, const char* cron) {
            const auto [serverId, containerId] = idOf(name);
            ScheduleState s{.id = id,
                .serverId = serverId,
                .containerId = containerId,
                .containerName = name,
                .action = action,
                .scheduleType = "recurring",
                .cronExpr = cron};
            // Every seeded expression is valid, so each recurring seed gets a real next run.
            s.nextRunAt = nextCronRun(cron, now);
            return s;
        };
        ScheduleState nightly = recurring("sched-backup-nightly", "backup-job", "start", "0 2 * * 0,1,2,3,4,5,6");
        // The last run is set one day before the next one. For example, if the first call is at
        // 10:00 UTC, the nightly 02:00 run comes next at 02:00 tomorrow and is shown as last run
        // at 02:00 today.
        nightly.lastRunAt = nightly.nextRunAt.addDays(-1);
        nightly.lastRunStatus = "success";
        seeded << nightly;
        ScheduleState cleanup = recurring("sched-backup-cleanup", "backup-job", "stop", "30 3 * * 0,1,2,3,4,5,6");
        cleanup.lastRunAt = cleanup.nextRunAt.addDays(-1);
        cleanup.lastRunStatus = "failed: container backup-job is not running";
        seeded << cleanup;
        ScheduleState evening = recurring("sched-api-evening", "api", "stop", "0 1 * * 2,3,4,5,6");
        evening.lastRunAt = evening.nextRunAt.addDays(-1);
        evening.lastRunStatus = "success";
        seeded << evening;
        ScheduleState weekend = recurring("sched-web-weekend", "web", "stop", "30 22 * * 6");
        // A disabled schedule keeps its computed next run, but runDue skips it until PATCH turns
        // it on again.
        weekend.enabled = false;
        seeded << weekend;
        ScheduleState worker = recurring("sched-worker-morning", "flaky-worker", "start", "0 6 * * 1,2,3,4,5");
        worker.lastRunAt = worker.nextRunAt.addDays(-1);
        worker.lastRunStatus = "failed: container flaky-worker is already running";
        seeded << worker;
        const auto [gpu, notebook] = idOf("notebook");
        ScheduleState once{.id = "sched-notebook-once",
            .serverId = gpu,
            .containerId = notebook,
            .containerName = "notebook",
            .action = "stop",
            .scheduleType = "once"};
        // The one-time seed falls four hours after the list is first built.
        once.runOnceAt = now.addSecs(4 * 3600);
        once.nextRunAt = once.runOnceAt;
        seeded << once;
        return seeded;
    }();
    return list;
}

DJson toJson(const ScheduleState& s)
{
    // Empty strings and invalid times become JSON null, except nextRunAt, which is always passed
    // through iso.
    return {{"id", s.id}, {"serverId", s.serverId}, {"containerId", s.containerId}, {"containerName", s.containerName},
        {"action", s.action}, {"scheduleType", s.scheduleType},
        {"cronExpr", s.cronExpr.empty() ? DJson(nullptr) : DJson(s.cronExpr)},
        {"runOnceAt", s.runOnceAt.isValid() ? DJson(iso(s.runOnceAt)) : DJson(nullptr)},
        {"nextRunAt", iso(s.nextRunAt)},
        {"lastRunAt", s.lastRunAt.isValid() ? DJson(iso(s.lastRunAt)) : DJson(nullptr)},
        {"lastRunStatus", s.lastRunStatus.empty() ? DJson(nullptr) : DJson(s.lastRunStatus)}, {"enabled", s.enabled}};
}

std::string textOf(const DJson& o, const char* key)
{
    const auto it = o.find(key);
    // A missing key or a non-string value yields an empty string, which the checks in POST then
    // reject (for example, an empty action is neither start nor stop).
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Runs every enabled schedule whose time has come.
void runDue()
{
    // One `now` is shared by the whole pass, so every schedule run in this pass records the same
    // time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (ScheduleState& s : schedules()) {
        // A due recurring schedule runs once per pass, and its next run is then counted from
        // `now`. Several missed times therefore collapse into a single run.
        if (!s.enabled || !s.nextRunAt.isValid() || s.nextRunAt > now)
            continue;
        // An empty string from the fleet action counts as success; any other text is stored after
        // "failed: ".
        const std::string error = demoFleetAction(s.serverId, s.containerId, s.action);
        s.lastRunAt = now;
        s.lastRunStatus = error.empty() ? "success" : "failed: " + error;
        // After a one-time schedule fires it is disabled, so later passes skip it.
        if (s.scheduleType == "once")
            s.enabled = false; // ran; its time stays as the next run it had
        else
            s.nextRunAt = nextCronRun(s.cronExpr, now);
    }
}

void setUp(DemoRouter& r)
{
    // The timer is parented to the application object and polls every 5 s, so a due schedule fires
    // up to about 5 s after its time.
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] { runDue(); });
    timer->start(5000);

    r.route("GET", "/api/schedules", [](const DemoCall& call) {
        // Without a containerId query, every schedule is listed.
        const std::string containerId = call.request.queryValue(QStringLiteral("containerId")).toStdString();
        DJson list = DJson::array();
        for (const ScheduleState& s : schedules())
            if (containerId.empty() || s.containerId == containerId)
                list.push_back(toJson(s));
        return ok(list);
    });

    r.route("POST", "/api/schedules", [](const DemoCall& call) {
        const DJson body = call.body();
        // The checks run in order: action (400), then whether the container exists (404), then the
        // type. A bad type is therefore only reported once the action and container are valid.
        ScheduleState s{.id = demoId("sched"),
            .serverId = textOf(body, "serverId"),
            .containerId = textOf(body, "containerId"),
            .containerName = textOf(body, "containerName"),
            .action = textOf(body, "action"),
            .scheduleType = textOf(body, "scheduleType")};
        if (s.action != "start" && s.action != "stop")
            return fail(400, "the action must be start or stop");
        if (!demoFleetContainer(s.serverId, s.containerId))
            return fail(404, "no such container: " + s.containerId);
        if (s.scheduleType == "recurring") {
            s.cronExpr = textOf(body, "cronExpr");
            // The cron text is validated by whether a next run can be computed from it. A missing
            // cronExpr reads as empty, which is not five fields, and gets the 400.
            s.nextRunAt = nextCronRun(s.cronExpr, QDateTime::currentDateTimeUtc());
            if (!s.nextRunAt.isValid())
                return fail(400, "the cron expression must read \"minute hour * * days\" in UTC");
        } else if (s.scheduleType == "once") {
            // A time in the past or an unparsable time is refused, so a one-time schedule always
            // starts with a future next run.
            s.runOnceAt = QDateTime::fromString(QString::fromStdString(textOf(body, "runOnceAt")), Qt::ISODateWithMs);
            if (!s.runOnceAt.isValid() || s.runOnceAt <= QDateTime::currentDateTimeUtc())
                return fail(400, "the run time must lie in the future");
            s.nextRunAt = s.runOnceAt;
        } else {
            return fail(400, "the schedule type must be recurring or once");
        }
        schedules().append(s);
        return created({{"id", s.id}});
    });

    r.route("PATCH", "/api/schedules/{id}", [](const DemoCall& call) {
        ScheduleState* s = demoFindById(schedules(), call.param("id"));
        if (!s)
            return HttpResponse::text(404, "schedule not found");
        // A body without "enabled" turns the schedule on.
        s->enabled = call.body().value("enabled", true);
        // Re-enabling a recurring schedule recomputes its next run from now, so times missed while
        // it was off do not fire at once on the next poll.
        if (s->enabled && s->scheduleType == "recurring")
            s->nextRunAt = nextCronRun(s->cronExpr, QDateTime::currentDateTimeUtc());
        return noContent();
    });

    r.route("DELETE", "/api/schedules/{id}", [](const DemoCall& call) {
        QList<ScheduleState>& list = schedules();
        const qsizetype before = list.size();
        // Every schedule with the id is removed. The response is 404 exactly when the list size
        // did not change.
        list.removeIf([id = call.param("id").toStdString()](const ScheduleState& s) { return s.id == id; });
        return list.size() == before ? HttpResponse::text(404, "schedule not found") : noContent();
    });
}

// A namespace-scope object, built during static initialization, that holds this area's name and
// its setUp function.
DemoArea area("schedules", setUp);

} // namespace
} // namespace demo_schedules
