#pragma once
// The words, tones and small views that every database page shares: instance states, engine
// categories, backup schedules and retention, and the avatar, badge, card and row they are drawn in.
#include "models/database.h"
#include "theme/app_icons.h"
#include "widgets/dialog_foot.h"
#include "widgets/status_tone.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

class QLabel;
class SelectableText;
class QMenu;
class QPainter;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;
class FlowLayout;
class WidthWatcher;

// An instance's state as a label and tone, from its phase and health.
StatusResult databaseStatus(const DatabaseInstance& instance);
// The icon of an engine category ("relational", "nosql", "cache", "analytics", "vector"; exact).
AppIcons::Ref categoryIcon(const QString& category);
// "Keep 7 days and newest 14", "Keep newest 5", "Keep all backups".
QString describeRetention(qint64 days, qint64 count);
// A schedule's label, "Not scheduled" for none, else the cron text with " (UTC)".
QString describeBackupCron(const std::optional<QString>& cron);
// The schedules offered by the pickers, in their order: cron text (empty: none) and label.
const QList<std::pair<QString, QString>>& backupSchedulePresets();
// The engine categories in chip order: key and label.
const QList<std::pair<QString, QString>>& categoryLabels();
// A category's label, or the key itself when it has none.
QString categoryLabel(const QString& category);

// A CPU count in its shortest decimal form, whole numbers with ".0" (1.0, 0.5, 0.25).
QString formatCpuCount(double cpus);
// A connection string with any password taken out of its user info (user:secret@host -> user@host).
QString withoutUriPassword(const QString& uri);

// The Databases pages' yes-or-no question; dismissing it counts as no.
QCoro::Task<bool> confirmDatabaseAction(
    QWidget* context, QString actionLabel, QString message, QString title, FootAction action = FootAction::Confirms);

// A 20 px icon button in the muted icon colour, with `tip` as its tooltip and accessible name.
QToolButton* smallIconButton(const char* icon, const QString& tip, QWidget* parent);
// A small icon button that opens its own menu (returned in `menu`) at once, drawn without a menu arrow.
QToolButton* menuIconButton(const char* icon, const QString& tip, QWidget* parent, QMenu** menu);

// A column layout set on `box` without margins, its items `spacing` apart.
QVBoxLayout* flatColumn(QWidget* box, int spacing);

// The engine category's icon on a dark teal rounded square, 40 by 40.
class EngineAvatar : public QWidget {
    Q_OBJECT

public:
    explicit EngineAvatar(QString category, QWidget* parent = nullptr);
    void setCategory(const QString& category);
    QString category() const { return category_; }
    QSize sizeHint() const override { return {40, 40}; }
    // The avatar drawn at `topLeft`, shared with delegates.
    static void paint(QPainter* painter, const QPoint& topLeft, const QString& category, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString category_;
};

// A compact outlined chip: an icon and a label, in the warning colour when it warns.
class EngineBadge : public QWidget {
    Q_OBJECT

public:
    EngineBadge(AppIcons::Ref icon, QString label, bool warning, QWidget* parent = nullptr);
    QString label() const { return label_; }
    AppIcons::Ref icon() const { return icon_; }
    bool isWarning() const { return warning_; }
    QSize sizeHint() const override;

    // The badge's size and painting, shared with delegates.
    static QSize badgeSize(const QString& label);
    static void paint(QPainter* painter, const QRect& box, const AppIcons::Ref& icon, const QString& label,
        bool warning, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIcons::Ref icon_;
    QString label_;
    bool warning_;
};

// A titled card: the icon and title, its actions beside the title (under it, wrapping, at compact
// width), then its body.
class SectionCard : public QFrame {
    Q_OBJECT

public:
    SectionCard(QString title, AppIcons::Ref icon, QList<QWidget*> actions, QWidget* child, QWidget* parent = nullptr);

    QString title() const { return title_; }
    QWidget* child() const { return child_; }
    // Replaces the body (the old one is deleted).
    void setChild(QWidget* child);
    // Whether the actions sit in their own wrapping row (compact width).
    bool actionsWrapped() const { return wrapped_; }
    QWidget* actionsRow() const { return wrapBox_; }

private:
    void placeActions(bool compact);

    QString title_;
    QList<QWidget*> actions_;
    QHBoxLayout* header_;
    QWidget* wrapBox_;
    FlowLayout* wrap_;
    QVBoxLayout* layout_;
    QWidget* child_;
    bool wrapped_ = false;
};

// A scroll area's page that keeps its column at most `maxWidth` wide and centred: the side margins grow
// with the width, so the column's wrapped texts are measured at the width they are shown at.
class CentredCanvas : public QWidget {
    Q_OBJECT

public:
    CentredCanvas(int maxWidth, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int maxWidth_;
    QVBoxLayout* column_;
};

// A label in a 130-wide column, its selectable value (monospaced when asked) and an optional button.
class KeyValueRow : public QWidget {
    Q_OBJECT

public:
    KeyValueRow(const QString& label, const QString& value, bool mono = false, QWidget* trailing = nullptr,
        QWidget* parent = nullptr);
    QString label() const;
    QString value() const;
    void setValue(const QString& value);
    SelectableText* valueText() const { return value_; }

private:
    QLabel* label_;
    SelectableText* value_;
};
