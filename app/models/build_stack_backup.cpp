/*
 * Reads build, build-stream, stack-template and backup records from JSON and answers whether
 * builds and backups are finished. Missing optional fields fall back to defaults such as "queued",
 * "other", "manual" and "volumes". Some required fields, such as createdAt of a build and
 * deploymentId of a backup, are read only so that they are checked, and are then discarded.
 */
#include "models/build_stack_backup.h"

ImageBuild ImageBuild::fromJson(const Json& o)
{
    ImageBuild b;
    b.id = jr::reqText(o, "id");
    b.deploymentId = jr::text(o, "deploymentId");
    b.service = jr::text(o, "service");
    b.revision = jr::integer(o, "revision");
    b.status = jr::text(o, "status", QStringLiteral("queued"));
    b.statusMessage = jr::text(o, "statusMessage");
    b.imageTag = jr::text(o, "imageTag");
    b.gitCommit = jr::text(o, "gitCommit");
    b.log = jr::text(o, "log");
    b.reused = jr::boolean(o, "reused");
    jr::reqInstant(o, "createdAt"); // validated only
    return b;
}

// Four statuses end a build; any other status, including one this code does not know, counts as
// still running.
bool ImageBuild::isFinished() const
{
    return status == QLatin1String("succeeded") || status == QLatin1String("failed")
        || status == QLatin1String("cancelled") || status == QLatin1String("superseded");
}

BuildStreamFrame BuildStreamFrame::fromFrame(const QString& frame)
{
    // A "build" frame carries a whole record and logSeq, a "log" frame carries seq and text, and
    // any other type leaves everything but type at its defaults.
    const Json o = jr::object(Json::parse(frame.toStdString()));
    BuildStreamFrame f;
    f.type = jr::text(o, "type");
    if (f.type == QLatin1String("build")) {
        f.build = jr::reqRecord<ImageBuild>(o, "build");
        f.logSeq = jr::integer(o, "logSeq");
    } else if (f.type == QLatin1String("log")) {
        f.seq = jr::integer(o, "seq");
        f.text = jr::text(o, "text");
    }
    return f;
}

StackParameter StackParameter::fromJson(const Json& o)
{
    StackParameter p;
    p.key = jr::reqText(o, "key");
    p.label = jr::reqText(o, "label");
    p.defaultValue = jr::text(o, "default");
    p.secret = jr::boolean(o, "secret");
    return p;
}

StackSummary StackSummary::fromJson(const Json& o)
{
    StackSummary s;
    s.id = jr::reqText(o, "id");
    s.name = jr::reqText(o, "name");
    s.description = jr::text(o, "description");
    s.category = jr::text(o, "category", QStringLiteral("other"));
    s.parameters = jr::list<StackParameter>(o, "parameters");
    return s;
}

Backup Backup::fromJson(const Json& o)
{
    Backup b;
    b.id = jr::reqText(o, "id");
    jr::reqText(o, "deploymentId"); // validated only
    b.status = jr::reqText(o, "status");
    b.message = jr::text(o, "message");
    b.origin = jr::text(o, "origin", QStringLiteral("manual"));
    b.quiesced = jr::boolean(o, "quiesced");
    b.format = jr::text(o, "format", QStringLiteral("volumes"));
    b.sizeBytes = jr::optStrictInt(o, "sizeBytes");
    b.createdAt = jr::reqInstant(o, "createdAt");
    jr::optInstant(o, "completedAt"); // validated only
    return b;
}

// Only "completed" and "failed" end a backup; every other status counts as still in progress.
bool Backup::isTerminal() const
{
    return status == QLatin1String("completed") || status == QLatin1String("failed");
}
