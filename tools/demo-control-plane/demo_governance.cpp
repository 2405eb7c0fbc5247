// Governance: environment policies with weekly maintenance windows, and an
// audit trail that the other deployment areas append to.
#include "demo_registry.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace demo_governance {
namespace {

// A weekly maintenance window. days uses 0 for Sunday through 6 for Saturday, and start and end
// are zero-padded "HH:mm" texts in UTC. When end is not later than start, the window runs past
// midnight into the next day.
struct Window {
    QList<int> days; // 0 Sunday … 6 Saturday
    QString start;
    QString end;
};

// Governance settings for one environment name. The boolean fields are stored and echoed by
// policyJson, but this file never checks them against a deployment. windows feed the live
// "inMaintenanceWindow" and "nextWindow" values whether or not enforceMaintenanceWindow is set.
struct Policy {
    std::string environment;
    bool requireApproval = false;
    bool allowSelfApproval = true;
    bool requireChangeRequest = false;
    bool requireRollbackPlan = false;
    bool enforceMaintenanceWindow = false;
    QList<Window> windows;
};

// Seeded policies, keyed by environment. The PUT route replaces an entry in place or appends a new
// one. Both production windows cross midnight: 22:00 to 02:00 on days 1 and 5, and 01:00 to 05:00
// on day 6.
QList<Policy> policies = {
    {"development", false, true, false, false, false, {}},
    {"test", false, true, true, false, false, {}},
    {"staging", true, true, false, false, false, {{{2, 4}, "09:00", "17:00"}}},
    {"production", true, false, true, true, true, {{{1, 5}, "22:00", "02:00"}, {{6}, "01:00", "05:00"}}},
};

// Entries are only ever appended, so ids rise from front to back. The audit-events route relies on
// that when it walks the list from the back for newest-first pages.
QList<DJson> auditTrail; // oldest first
// Taken and then incremented by each appendAudit call, so ids are unique and follow insertion
// order. The before cursor depends on this.
qint64 nextAuditId = 1;

// Returns a pointer into policies, so callers can overwrite the entry in place. demoPolicyJson and
// the PUT route treat a null result as an unknown environment.
Policy* findPolicy(const std::string& environment)
{
    return demoFind(policies, [&environment](const Policy& p) { return p.environment == environment; });
}

// Gives an invalid QTime for any text that is not "HH:mm". Windows built by windowFrom are checked
// against a stricter pattern first.
QTime timeOf(const QString& hhmm)
{
    return QTime::fromString(hhmm, QStringLiteral("HH:mm"));
}

// Each occurrence of a window that starts between `from` and `to`, as [start, end).
QList<std::pair<QDateTime, QDateTime>> occurrences(const Window& w, const QDateTime& from, const QDateTime& to)
{
    QList<std::pair<QDateTime, QDateTime>> out;
    const QTime start = timeOf(w.start);
    const QTime end = timeOf(w.end);
    // Visits every calendar date from from.date() to to.date(), both included. Qt's dayOfWeek runs
    // from 1 (Monday) to 7 (Sunday), so % 7 maps Sunday to 0 to match Window.days.
    for (QDate day = from.date(); day <= to.date(); day = day.addDays(1)) {
        if (!w.days.contains(day.dayOfWeek() % 7))
            continue;
        // Zero-padded HH:mm texts compare as strings in time order, which makes the comparison on
        // the next line valid. For example, "02:00" is not greater than "22:00", so the end moves
        // to the following day. An equal start and end, such as the 00:00 defaults, gives a full
        // 24-hour occurrence.
        const QDateTime s(day, start, Qt::UTC);
        // An end that is not after the start runs into the next day.
        const QDateTime e(w.end > w.start ? day : day.addDays(1), end, Qt::UTC);
        out.append({s, e});
    }
    return out;
}

// The search starts at yesterday's date so that an occurrence opened the evening before still
// counts. Example: with a Friday 22:00–02:00 window and now at Saturday 01:00 UTC, Friday's
// occurrence spans Fri 22:00 to Sat 02:00 and contains now. The end is exclusive, so at exactly
// 02:00 the result is false.
bool inWindow(const Policy& p, const QDateTime& now)
{
    for (const Window& w : p.windows)
        for (const auto& [s, e] : occurrences(w, now.addDays(-1), now))
            if (s <= now && now < e)
                return true;
    return false;
}

// Looks eight days ahead so a window that occurs once a week is still found after today's
// occurrence has passed. The strict s > now skips an occurrence that is already open. The result
// is empty when the policy has no windows.
std::optional<QDateTime> nextWindow(const Policy& p, const QDateTime& now)
{
    std::optional<QDateTime> best;
    for (const Window& w : p.windows)
        for (const auto& [s, e] : occurrences(w, now, now.addDays(8)))
            if (s > now && (!best || s < *best))
                best = s;
    return best;
}

std::string iso(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// The live fields are computed from the current UTC time on every call, so two reads of the same
// policy can differ.
DJson policyJson(const Policy& p)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    DJson windows = DJson::array();
    for (const Window& w : p.windows) {
        DJson days = DJson::array();
        for (int d : w.days)
            days.push_back(d);
        windows.push_back({{"days", days}, {"start", w.start.toStdString()}, {"end", w.end.toStdString()}});
    }
    const auto next = nextWindow(p, now);
    return {{"environment", p.environment}, {"requireApproval", p.requireApproval},
        {"allowSelfApproval", p.allowSelfApproval}, {"requireChangeRequest", p.requireChangeRequest},
        {"requireRollbackPlan", p.requireRollbackPlan}, {"enforceMaintenanceWindow", p.enforceMaintenanceWindow},
        {"maintenanceWindows", windows}, {"inMaintenanceWindow", inWindow(p, now)},
        {"nextWindow", next ? DJson(iso(*next)) : DJson(nullptr)}};
}

// An empty actor is stored as JSON null rather than "". The at timestamp comes from the caller and
// is stored exactly as given.
void appendAudit(const std::string& actor, bool local, const std::string& action, const std::string& entityType,
    const std::string& entityId, const std::string& summary, const DJson& details, const std::string& at)
{
    auditTrail.append(DJson{{"id", nextAuditId++}, {"actorEmail", actor.empty() ? DJson(nullptr) : DJson(actor)},
        {"localSession", local}, {"action", action}, {"entityType", entityType}, {"entityId", entityId},
        {"summary", summary}, {"details", details}, {"createdAt", at}});
}

// Fills the trail with 160 entries by cycling through the 13 seeds. The offset passed to demoTime
// shrinks as i grows, from -288000 seconds for i = 0 to -1800 for i = 159, one every 30 minutes.
// This keeps the list oldest first.
void seedAudit()
{
    struct Seed {
        const char* actor;
        const char* action;
        const char* type;
        const char* id;
        const char* summary;
    };
    static const Seed seeds[] = {
        {"dana@vornick.local", "deployment.redeploy", "deployment", "dep-1", "Redeployed shop-web in production"},
        {"admin@vornick.local", "deployment.scale", "deployment", "dep-2", "Scaled worker to 2 replicas"},
        {"", "backup.completed", "backup", "bk-1", "Scheduled backup of shop-web finished"},
        {"sam@vornick.local", "policy.update", "environment", "production", "Changed the production policy"},
        {"dana@vornick.local", "request.approve", "deployment_request", "req-3", "Approved a rollout of analytics"},
        {"admin@vornick.local", "container.restart", "container", "c-web-1", "Restarted web-1 on edge-01"},
        {"", "deployment.health", "deployment", "dep-4", "Health check failed for analytics"},
        {"sam@vornick.local", "user.create", "user", "u-7", "Created the account lee@vornick.local"},
        {"dana@vornick.local", "compose_file.update", "compose_file", "cf-shop", "Saved version 3 of shop"},
        {"admin@vornick.local", "env_var_group.update", "env_var_group", "g-2", "Changed the group shop-secrets"},
        {"sam@vornick.local", "git_repository.sync", "git_repository", "repo-shop", "Synced acme/shop from main"},
        {"admin@vornick.local", "settings.update", "settings", "local-login", "Turned on local login"},
        {"", "request.expire", "deployment_request", "req-0", ""},
    };
    // Enough history for more than one page.
    const int count = 160;
    for (int i = 0; i < count; ++i) {
        const Seed& s = seeds[i % std::size(seeds)];
        // *s.actor is false for an empty actor, so only seeds with an actor can be marked as local
        // sessions, and then only when i % 11 == 3. details rotate through the three JSON shapes:
        // i = 0 gives {"seq":0}, i = 1 gives "seeded", and i = 2 gives [2].
        appendAudit(s.actor, i % 11 == 3 && *s.actor, s.action, s.type, s.id, s.summary,
            i % 3 == 0 ? DJson{{"seq", i}} : (i % 3 == 1 ? DJson("seeded") : DJson::array({i})),
            demoTime(-qint64(count - i) * 1800));
    }
}

// An empty query matches every entry. Otherwise the query is a case-insensitive substring of any
// of the five fields. Non-string values, such as a null actorEmail, are skipped.
bool matches(const DJson& e, const QString& q)
{
    if (q.isEmpty())
        return true;
    for (const char* key : {"action", "summary", "actorEmail", "entityId", "entityType"}) {
        const DJson& v = e[key];
        if (v.is_string() && QString::fromStdString(v.get<std::string>()).contains(q, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Checks in this order: each day must be an integer from 0 to 6, both times must match the
// pattern, and there must be at least one day. Missing start and end default to 00:00, which
// passes and yields a full-day window. Duplicate days are kept. problem is written without a null
// check, so callers must pass a valid pointer.
std::optional<Window> windowFrom(const DJson& o, std::string* problem)
{
    // Accepts 00:00 through 23:59, always two digits each. That padding is what keeps the string
    // comparison in occurrences correct.
    static const QRegularExpression hhmm(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    Window w;
    for (const DJson& d : o.value("days", DJson::array())) {
        if (!d.is_number_integer() || d.get<int>() < 0 || d.get<int>() > 6) {
            *problem = "days must lie between 0 (Sunday) and 6 (Saturday)";
            return std::nullopt;
        }
        w.days.append(d.get<int>());
    }
    w.start = QString::fromStdString(o.value("start", std::string("00:00")));
    w.end = QString::fromStdString(o.value("end", std::string("00:00")));
    if (!hhmm.match(w.start).hasMatch() || !hhmm.match(w.end).hasMatch()) {
        *problem = "window times must be HH:MM in UTC";
        return std::nullopt;
    }
    if (w.days.isEmpty()) {
        *problem = "a maintenance window needs at least one day";
        return std::nullopt;
    }
    return w;
}

} // namespace
} // namespace demo_governance

// ---- used by the deployment, build and backup areas of the demo

DJson demoPolicyJson(const std::string& environment)
{
    using namespace demo_governance;
    const Policy* p = findPolicy(environment);
    // An unknown environment yields JSON null rather than a policy object.
    return p ? policyJson(*p) : DJson(nullptr);
}

// Every entry from the other areas is attributed to the same fixed actor, marked as a local
// session, and stamped with the current demo time.
void demoAudit(const std::string& action, const std::string& entityType, const std::string& entityId,
    const std::string& summary, const DJson& details)
{
    using namespace demo_governance;
    appendAudit("admin@vornick.local", true, action, entityType, entityId, summary, details, demoTime());
}

namespace demo_governance {
DemoArea area("governance", [](DemoRouter& r) {
    // Seeding happens inside the registration callback, so the trail is filled when the area sets
    // up its routes.
    seedAudit();

    r.route("GET", "/api/environment-policies", [](const DemoCall&) {
        DJson list = DJson::array();
        for (const Policy& p : policies)
            list.push_back(policyJson(p));
        return ok(list);
    });

    // A full replacement, not a merge. Any flag missing from the body falls back to its default
    // here, not to the stored value.
    r.route("PUT", "/api/environment-policies/{env}", [](const DemoCall& call) {
        const std::string env = call.param("env").trimmed().toStdString();
        if (env.empty())
            return fail(400, "environment name is required");
        const DJson body = call.body();
        Policy p;
        p.environment = env;
        p.requireApproval = body.value("requireApproval", false);
        p.allowSelfApproval = body.value("allowSelfApproval", true);
        p.requireChangeRequest = body.value("requireChangeRequest", false);
        p.requireRollbackPlan = body.value("requireRollbackPlan", false);
        p.enforceMaintenanceWindow = body.value("enforceMaintenanceWindow", false);
        for (const DJson& w : body.value("maintenanceWindows", DJson::array())) {
            std::string problem;
            const auto window = windowFrom(w, &problem);
            // One invalid window rejects the whole request with 422, and the stored policies stay
            // unchanged.
            if (!window)
                return fail(422, problem);
            p.windows.append(*window);
        }
        if (p.enforceMaintenanceWindow && p.windows.isEmpty())
            return fail(422, "enforcing maintenance windows needs at least one window");
        // Upsert: an existing environment is overwritten in place, and a new name is appended at
        // the end.
        if (Policy* existing = findPolicy(env))
            *existing = p;
        else
            policies.append(p);
        // The raw request body goes into the audit details.
        demoAudit("policy.update", "environment", env, "Changed the " + env + " policy", body);
        return noContent();
    });

    // Returns the newest entries first. before is an exclusive id cursor: before=100 returns ids
    // 99 and lower. Text that is not a number leaves hasBefore false, so the cursor is ignored.
    // entityType is compared exactly and is case-sensitive.
    r.route("GET", "/api/audit-events", [](const DemoCall& call) {
        const QString type = call.request.queryValue(QStringLiteral("entityType"));
        const QString q = call.request.queryValue(QStringLiteral("q")).trimmed();
        const QString beforeText = call.request.queryValue(QStringLiteral("before"));
        bool hasBefore = false;
        const qint64 before = beforeText.toLongLong(&hasBefore);
        // A missing or non-numeric limit parses as 0 and is clamped to 1, so clients must send
        // limit to get more than one entry. Values above 500 become 500.
        const qint64 limit = std::clamp(call.request.queryValue(QStringLiteral("limit")).toLongLong(), 1LL, 500LL);
        DJson page = DJson::array();
        // The walk stops as soon as the page is full, so older entries are never visited.
        for (auto it = auditTrail.crbegin(); it != auditTrail.crend() && qint64(page.size()) < limit; ++it) {
            const DJson& e = *it;
            if (hasBefore && e["id"].get<qint64>() >= before)
                continue;
            if (!type.isEmpty() && QString::fromStdString(e["entityType"].get<std::string>()) != type)
                continue;
            if (!matches(e, q))
                continue;
            page.push_back(e);
        }
        // The page is sent as a bare JSON array rather than through ok().
        return HttpResponse::json(200, page);
    });
});
} // namespace demo_governance
