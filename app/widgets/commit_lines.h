#pragma once
// How commits read wherever the deployment screens show them: a time with its age, one commit's line,
// and the list of commits a deployment is behind.
#include "models/git.h"

#include <QDateTime>
#include <QWidget>
#include <optional>

// The local time and its age: "2024-03-05 14:07 (3 h ago)".
QString formatWhen(const QDateTime& time);

// "Deployed" or "Latest" beside a short hash and the commit's message (one line, "…" when long), and
// under them when known "committed …" and "deployed …".
class CommitSummaryLine : public QWidget {
    Q_OBJECT

public:
    CommitSummaryLine(const QString& label, const QString& commit, const std::optional<GitCommit>& details,
        const std::optional<QDateTime>& deployedAt, QWidget* parent = nullptr);
};

// A titled list of commits, newest first: short hash, message ("(no message)" when empty) and a muted
// line of author and time; "…and older commits not shown." when the list is incomplete.
class CommitsBehindList : public QWidget {
    Q_OBJECT

public:
    CommitsBehindList(const QList<GitCommit>& commits, bool more, const QString& title, QWidget* parent = nullptr);
};
