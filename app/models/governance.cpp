/*
 * Decodes and encodes the governance records (maintenance windows, environment policies and audit
 * events) through the jr readers and jw writers, and turns them into display text. Each fromJson
 * reads its members one by one, so a member of the wrong JSON type raises Json::type_error naming
 * its key, and a member read but not stored is still type-checked. A policy's toJson writes only
 * its rules, so a policy read from a reply and written back loses environment, inMaintenanceWindow
 * and nextWindow. describe, ruleLabels and actor build the texts the screens show.
 */
#include "models/governance.h"

#include <algorithm>

namespace {

// A list of whole numbers; any JSON number is accepted and truncated.
QList<qint64> integers(const Json& o, const char* key)
{
    // An absent or null key gives an empty list.
    QList<qint64> out;
    if (!jr::has(o, key))
        return out;
    const Json& list = o.at(key);
    // Any non-list value, such as a single number, raises a type error.
    if (!list.is_array())
        jr::typeError(std::string("\"") + key + "\" must be a list of numbers");
    // Each element is wrapped in a one-key object so that reqInteger applies its truncation and
    // range checks and names the key in its errors; a null element therefore raises "missing
    // number".
    for (const Json& element : list)
        out.append(jr::reqInteger(Json{{key, element}}, key));
    return out;
}

} // namespace

MaintenanceWindow MaintenanceWindow::fromJson(const Json& o)
{
    MaintenanceWindow w;
    // Days are not checked against 0 to 6; describe shows any other value as a plain number.
    w.days = integers(o, "days");
    // Start and end stay as texts and are never parsed as times.
    w.start = jr::text(o, "start", QStringLiteral("00:00"));
    w.end = jr::text(o, "end", QStringLiteral("00:00"));
    return w;
}

Json MaintenanceWindow::toJson() const
{
    Json list = Json::array();
    for (qint64 day : days)
        list.push_back(day);
    return Json{{"days", list}, {"start", jw::str(start)}, {"end", jw::str(end)}};
}

QString MaintenanceWindow::describe() const
{
    static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Sorting a copy makes the shown order independent of the reply's order and leaves the member
    // unchanged; duplicate days are shown twice.
    QList<qint64> sorted = days;
    std::sort(sorted.begin(), sorted.end());
    QStringList shown;
    for (qint64 day : sorted)
        shown.append(day >= 0 && day <= 6 ? QString::fromLatin1(names[day]) : QString::number(day));
    return shown.join(QStringLiteral(", ")) + QLatin1Char(' ') + start + QChar(0x2013) + end + QStringLiteral(" UTC");
}

EnvironmentPolicy EnvironmentPolicy::fromJson(const Json& o)
{
    EnvironmentPolicy p;
    // The environment is required; without it the whole policy fails to decode.
    p.environment = jr::reqText(o, "environment");
    p.requireApproval = jr::boolean(o, "requireApproval");
    // Unlike the other flags, self-approval defaults to true when absent, matching the member's
    // default.
    p.allowSelfApproval = jr::boolean(o, "allowSelfApproval", true);
    p.requireChangeRequest = jr::boolean(o, "requireChangeRequest");
    p.requireRollbackPlan = jr::boolean(o, "requireRollbackPlan");
    p.enforceMaintenanceWindow = jr::boolean(o, "enforceMaintenanceWindow");
    p.maintenanceWindows = jr::list<MaintenanceWindow>(o, "maintenanceWindows");
    p.inMaintenanceWindow = jr::boolean(o, "inMaintenanceWindow");
    // An absent or null nextWindow stays empty rather than failing.
    p.nextWindow = jr::optInstant(o, "nextWindow");
    return p;
}

Json EnvironmentPolicy::toJson() const
{
    Json windows = Json::array();
    for (const MaintenanceWindow& w : maintenanceWindows)
        windows.push_back(w.toJson());
    // Json is ordered, so the keys are written in exactly this order.
    return Json{{"requireApproval", requireApproval}, {"allowSelfApproval", allowSelfApproval},
        {"requireChangeRequest", requireChangeRequest}, {"requireRollbackPlan", requireRollbackPlan},
        {"enforceMaintenanceWindow", enforceMaintenanceWindow}, {"maintenanceWindows", windows}};
}

QStringList EnvironmentPolicy::ruleLabels() const
{
    QStringList labels;
    // allowSelfApproval only changes the label when approval is required; on its own it adds
    // nothing.
    if (requireApproval)
        labels.append(
            allowSelfApproval ? QStringLiteral("Approval required") : QStringLiteral("Approval by another admin"));
    if (requireChangeRequest)
        labels.append(QStringLiteral("Change request required"));
    if (requireRollbackPlan)
        labels.append(QStringLiteral("Rollback plan required"));
    if (enforceMaintenanceWindow)
        labels.append(QStringLiteral("Maintenance window"));
    return labels;
}

AuditEvent AuditEvent::fromJson(const Json& o)
{
    AuditEvent e;
    // A fractional id is truncated by reqInteger rather than refused.
    e.id = jr::reqInteger(o, "id");
    e.actorEmail = jr::optText(o, "actorEmail");
    // localSession only affects the text actor() builds when an email is present.
    e.localSession = jr::boolean(o, "localSession");
    e.action = jr::reqText(o, "action");
    e.entityType = jr::reqText(o, "entityType");
    jr::optText(o, "entityId"); // validated only
    e.summary = jr::text(o, "summary");
    jr::raw(o, "details"); // any JSON value; not kept
    // A createdAt text that is not ISO-8601 raises Json::parse_error, failing the whole event.
    e.createdAt = jr::reqInstant(o, "createdAt");
    return e;
}

QString AuditEvent::actor() const
{
    // A missing or null email gives "system" whatever localSession says.
    if (!actorEmail)
        return QStringLiteral("system");
    return localSession ? *actorEmail + QStringLiteral(" (local session)") : *actorEmail;
}
