/*
 * Decodes deployment records from the control plane's JSON and encodes the operator-editable
 * metadata and gate options back into JSON. Each fromJson reads one object field by field through
 * the jr readers. Fields marked "validated only" are read and then dropped, so a wrongly typed
 * value still fails the decode. Decoded DeploymentEvent frames feed latestServiceProgress, which
 * folds the newest rollout into one row per service. The status predicates and the summary and
 * describe texts work only on the decoded strings, using isOneOf for their sets of words.
 */
#include "models/deployment.h"

#include "models/formatters.h"

#include <algorithm>

namespace {

// A map of whole numbers by name; any JSON number is accepted and truncated.
QMap<QString, qint64> integerMap(const Json& o, const char* key)
{
    QMap<QString, qint64> out;
    // An absent key gives an empty map, not an error.
    if (!jr::has(o, key))
        return out;
    const Json& map = o.at(key);
    // A present key that holds anything but an object, such as an array, raises through
    // jr::typeError and names the key.
    if (!map.is_object())
        jr::typeError(std::string("\"") + key + "\" must be a map of numbers");
    for (const auto& [name, value] : map.items())
        out.insert(QString::fromStdString(name), jr::reqInteger(map, name.c_str()));
    return out;
}

// A JSON object kept as it is; absent reads as the empty object.
Json objectValue(const Json& o, const char* key)
{
    // Absent gives a fresh empty object, so later lookups on the result find nothing instead of
    // failing.
    if (!jr::has(o, key))
        return Json::object();
    return jr::object(o.at(key));
}

// The comparison is exact and case-sensitive; an empty word list always gives false.
bool isOneOf(const QString& value, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (value == QLatin1String(word))
            return true;
    return false;
}

} // namespace

// ---- DeploymentMetadata, GateOptions

Json DeploymentMetadata::toJson() const
{
    Json o = Json::object();
    // An unset environment is left out rather than written empty; each other field is written on
    // every call, empty or not.
    if (environment)
        o["environment"] = jw::str(*environment);
    o["tags"] = jw::texts(tags);
    o["changeRequest"] = jw::str(changeRequest);
    o["notes"] = jw::str(notes);
    o["rollbackPlan"] = jw::str(rollbackPlan);
    o["autoRollback"] = autoRollback;
    o["updateStrategy"] = jw::str(updateStrategy);
    o["gitRef"] = jw::str(gitRef);
    o["autoDeploy"] = autoDeploy;
    return o;
}

Json GateOptions::toJson() const
{
    Json o = Json::object();
    // A false flag is omitted, so two false flags give an empty object.
    if (overrideMaintenanceWindow)
        o["overrideMaintenanceWindow"] = true;
    if (scheduleForMaintenanceWindow)
        o["scheduleForMaintenanceWindow"] = true;
    return o;
}

// ---- Deployment

Deployment Deployment::fromJson(const Json& o)
{
    Deployment d;
    // Only id, createdAt and updatedAt are required; every other field falls back to a default
    // when absent.
    d.id = jr::reqText(o, "id");
    d.stackId = jr::optText(o, "stackId");
    d.composeFileId = jr::optText(o, "composeFileId");
    d.serverId = jr::text(o, "serverId");
    d.phase = jr::text(o, "phase", QStringLiteral("pending"));
    d.deployEnvironment = jr::optText(o, "deployEnvironment");
    d.tags = jr::texts(o, "tags");
    d.changeRequest = jr::text(o, "changeRequest");
    d.notes = jr::text(o, "notes");
    d.rollbackPlan = jr::text(o, "rollbackPlan");
    d.autoRollback = jr::boolean(o, "autoRollback");
    d.scales = integerMap(o, "scales");
    d.updateStrategy = jr::text(o, "updateStrategy", QStringLiteral("recreate"));
    d.gitRef = jr::text(o, "gitRef");
    d.autoDeploy = jr::boolean(o, "autoDeploy");
    d.healthStatus = jr::text(o, "healthStatus", QStringLiteral("unknown"));
    d.healthMessage = jr::text(o, "healthMessage");
    d.healthCheckedAt = jr::optInstant(o, "healthCheckedAt");
    d.currentRevision = jr::integer(o, "currentRevision");
    d.promotedFrom = jr::optText(o, "promotedFrom");
    d.createdAt = jr::reqInstant(o, "createdAt");
    // updatedAt must be present and readable, but Deployment has no field for it.
    jr::reqInstant(o, "updatedAt"); // validated only
    return d;
}

Deployment Deployment::copyWithMetadata(const DeploymentMetadata& metadata) const
{
    // The copy keeps id, phase, scales, health and revision fields; only the nine metadata fields
    // are replaced. An unset metadata environment clears deployEnvironment.
    Deployment d = *this;
    d.deployEnvironment = metadata.environment;
    d.tags = metadata.tags;
    d.changeRequest = metadata.changeRequest;
    d.notes = metadata.notes;
    d.rollbackPlan = metadata.rollbackPlan;
    d.autoRollback = metadata.autoRollback;
    d.updateStrategy = metadata.updateStrategy;
    d.gitRef = metadata.gitRef;
    d.autoDeploy = metadata.autoDeploy;
    return d;
}

// ---- events

DeploymentEvent DeploymentEvent::fromJson(const Json& o)
{
    DeploymentEvent e;
    e.id = jr::reqStrictInt(o, "id");
    jr::reqText(o, "deploymentId"); // validated only
    e.phase = jr::reqText(o, "phase");
    e.message = jr::text(o, "message");
    e.triggeredByEmail = jr::optText(o, "triggeredByEmail");
    e.service = jr::text(o, "service");
    e.createdAt = jr::reqInstant(o, "createdAt");
    return e;
}

DeploymentEvent DeploymentEvent::fromFrame(const QString& frame)
{
    // Text that is not valid JSON fails in Json::parse, and JSON that is not an object fails in
    // jr::object, before any field is read.
    return fromJson(jr::object(Json::parse(frame.toStdString())));
}

bool DeploymentEvent::isInProgress() const
{
    // An event with a service never counts, even a service-level "pending" one. Any phase outside
    // the four listed also gives false.
    return service.isEmpty() && isOneOf(phase, {"pending", "pulling", "creating", "verifying"});
}

QList<ServiceProgress> latestServiceProgress(const QList<DeploymentEvent>& events)
{
    // Start stays 0 when there is no stack-level "pending" event, so then every event in the list
    // is folded.
    qsizetype start = 0;
    // Scans from the end, so the last stack-level "pending" event marks where the newest rollout
    // begins.
    for (qsizetype i = events.size() - 1; i >= 0; --i) {
        if (events[i].service.isEmpty() && events[i].phase == QLatin1String("pending")) {
            start = i;
            break;
        }
    }
    QList<ServiceProgress> out;
    for (qsizetype i = start; i < events.size(); ++i) {
        const DeploymentEvent& e = events[i];
        // Stack-level events, the starting "pending" among them, give no service row.
        if (e.service.isEmpty())
            continue;
        // A linear search keeps rows in first-seen order, and a later event overwrites phase and
        // message in place. For example, pending, web pulling, db pulling, web creating gives [web
        // creating, db pulling].
        auto it
            = std::find_if(out.begin(), out.end(), [&](const ServiceProgress& p) { return p.service == e.service; });
        if (it == out.end())
            out.append({e.service, e.phase, e.message});
        else
            *it = {e.service, e.phase, e.message};
    }
    return out;
}

// ---- revisions

DeploymentRevision DeploymentRevision::fromJson(const Json& o)
{
    DeploymentRevision r;
    // id, scales and autoRollbackAttempted are read only so that a malformed value fails the
    // decode; none of them is stored.
    jr::optText(o, "id"); // validated only
    r.revision = jr::reqInteger(o, "revision");
    r.action = jr::text(o, "action");
    r.composeContent = jr::text(o, "composeContent");
    integerMap(o, "scales"); // validated only
    r.composeVersion = jr::optInteger(o, "composeVersion");
    r.gitRef = jr::text(o, "gitRef");
    r.gitCommit = jr::text(o, "gitCommit");
    // An absent strategy reads as "recreate", the same default Deployment uses for updateStrategy.
    r.strategy = jr::text(o, "strategy", QStringLiteral("recreate"));
    r.status = jr::text(o, "status");
    r.statusMessage = jr::text(o, "statusMessage");
    jr::optBoolean(o, "autoRollbackAttempted"); // validated only
    r.createdByEmail = jr::optText(o, "createdByEmail");
    r.createdAt = jr::reqInstant(o, "createdAt");
    return r;
}

bool DeploymentRevision::isRollbackCandidate() const
{
    // Only these three exact statuses qualify; an empty or any other status gives false.
    return isOneOf(status, {"healthy", "running", "unhealthy"});
}

// ---- approval requests

DeploymentRequest DeploymentRequest::fromJson(const Json& o)
{
    DeploymentRequest r;
    r.id = jr::reqText(o, "id");
    r.deploymentId = jr::reqText(o, "deploymentId");
    r.action = jr::reqText(o, "action");
    // An absent params reads as an empty object, so summary's lookups then take their fallback
    // branches.
    r.params = objectValue(o, "params");
    r.status = jr::reqText(o, "status");
    r.reason = jr::text(o, "reason");
    jr::optText(o, "requestedBy"); // validated only
    r.requestedByEmail = jr::optText(o, "requestedByEmail");
    r.requestedAt = jr::reqInstant(o, "requestedAt");
    r.decidedByEmail = jr::optText(o, "decidedByEmail");
    jr::optInstant(o, "decidedAt"); // validated only
    r.decisionComment = jr::text(o, "decisionComment");
    r.scheduledFor = jr::optInstant(o, "scheduledFor");
    jr::optInstant(o, "executedAt"); // validated only
    r.resultMessage = jr::text(o, "resultMessage");
    r.sourceName = jr::text(o, "sourceName");
    r.serverName = jr::text(o, "serverName");
    r.environment = jr::optText(o, "environment");
    r.changeRequest = jr::text(o, "changeRequest");
    return r;
}

bool DeploymentRequest::isOpen() const
{
    // Uses the same two statuses as DeploymentActionOutcome::isQueued.
    return isOneOf(status, {"pending_approval", "scheduled"});
}

QString DeploymentRequest::summary() const
{
    // Parameter values in their plain text form; a missing one reads "null".
    const auto value = [this](const char* key) { return toQString(jr::raw(params, key)); };
    if (action == QLatin1String("deploy")) {
        // A deploy without fromDeploymentId is an initial deploy; with that key it is a promotion
        // labelled by the fromRevision value.
        if (!jr::has(params, "fromDeploymentId"))
            return QStringLiteral("Initial deploy");
        return QStringLiteral("Promote (revision ") + value("fromRevision") + QLatin1Char(')');
    }
    if (action == QLatin1String("redeploy"))
        return QStringLiteral("Redeploy");
    if (action == QLatin1String("rollback")) {
        // "revision" takes precedence over "gitCommit". The commit is cut by shortCommit to its
        // first 7 characters. When neither key is present, the generic text is returned.
        if (jr::has(params, "revision"))
            return QStringLiteral("Roll back to revision ") + value("revision");
        if (const auto commit = jr::optText(params, "gitCommit"))
            return QStringLiteral("Roll back to commit ") + shortCommit(*commit);
        return QStringLiteral("Roll back to an earlier Compose version");
    }
    if (action == QLatin1String("scale"))
        return QStringLiteral("Scale ") + value("service") + QStringLiteral(" to ") + value("replicas");
    if (action == QLatin1String("redeploy_service"))
        return QStringLiteral("Redeploy service ") + value("service");
    // An unrecognised action is returned as its raw name.
    return action;
}

// ---- detail and list rows

DeploymentDetail DeploymentDetail::fromJson(const Json& o)
{
    DeploymentDetail d;
    // Deployment fields are read from the same top-level object as the detail fields, not from a
    // nested one.
    d.deployment = Deployment::fromJson(o);
    // The events are decoded and thrown away, so one malformed event fails the whole detail.
    jr::list<DeploymentEvent>(o, "events"); // validated only
    d.openRequests = jr::list<DeploymentRequest>(o, "openRequests");
    d.policy = jr::optRecord<EnvironmentPolicy>(o, "policy");
    d.rollbackTarget = jr::optRecord<DeploymentRevision>(o, "rollbackTarget");
    d.currentRevisionDetail = jr::optRecord<DeploymentRevision>(o, "currentRevisionDetail");
    d.sourceName = jr::text(o, "sourceName");
    d.serviceNames = jr::texts(o, "serviceNames");
    return d;
}

DeploymentSummary DeploymentSummary::fromJson(const Json& o)
{
    DeploymentSummary s;
    // As in DeploymentDetail, the deployment fields share the row's own object.
    s.deployment = Deployment::fromJson(o);
    s.serverName = jr::text(o, "serverName");
    s.sourceName = jr::text(o, "sourceName");
    s.createdByEmail = jr::optText(o, "createdByEmail");
    s.pendingRequests = jr::integer(o, "pendingRequests");
    s.latestGitCommit = jr::text(o, "latestGitCommit");
    return s;
}

// ---- outcomes of gated actions

DeploymentActionOutcome DeploymentActionOutcome::fromJson(const Json& o)
{
    DeploymentActionOutcome r;
    r.deploymentId = jr::text(o, "deploymentId");
    r.status = jr::text(o, "status");
    jr::optText(o, "requestId"); // validated only
    r.scheduledFor = jr::optInstant(o, "scheduledFor");
    r.revision = jr::integer(o, "revision");
    r.message = jr::text(o, "message");
    r.success = jr::optBoolean(o, "success");
    r.error = jr::text(o, "error");
    return r;
}

bool DeploymentActionOutcome::isQueued() const
{
    return isOneOf(status, {"pending_approval", "scheduled"});
}

QString DeploymentActionOutcome::describe() const
{
    // Checks run in a fixed order: the queued statuses first, then "completed", then the revision.
    // Any other status falls through to the rollout texts.
    if (status == QLatin1String("pending_approval"))
        return QStringLiteral("Waiting for approval — ") + message;
    if (status == QLatin1String("scheduled")) {
        if (!scheduledFor)
            return QStringLiteral("Scheduled for the next maintenance window.");
        return QStringLiteral("Scheduled for the next maintenance window: ") + formatTimestamp(*scheduledFor);
    }
    if (status == QLatin1String("completed"))
        return success == false ? QStringLiteral("Failed: ") + error : message;
    // For any other status, a positive revision wins over the message. For example, revision 7
    // gives "Rollout started (revision 7)." and revision 0 uses the message or the fixed text.
    if (revision > 0)
        return QStringLiteral("Rollout started (revision %1).").arg(revision);
    return message.isEmpty() ? QStringLiteral("Rollout started.") : message;
}
