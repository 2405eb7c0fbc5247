/*
 * Fills the Connection card of a database with label/value rows and an access note, both derived
 * from a DatabaseInstance. `setInstance` first turns them into a key and rebuilds only when the
 * key differs. Each row becomes a KeyValueRow, except that rows with an empty label become
 * subheadings. The URI row gets a copy button.
 */
#include "features/databases/connection_card.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace connection_card {
namespace {

// An empty `label` marks a subheading whose text is `value`. Rows are monospace and have no copy
// button unless set otherwise.
struct ConnectionRow {
    QString label;
    QString value;
    bool mono = true;
    bool copy = false;
};

QList<ConnectionRow> connectionRows(const DatabaseInstance& i)
{
    const QString port = QString::number(i.port);
    // Host and port always come first. Each extra published port follows, labelled by its name and
    // showing its host-side number.
    QList<ConnectionRow> rows{{QStringLiteral("Host"), i.host}, {QStringLiteral("Port"), port}};
    for (const PublishedPort& extra : i.extraPorts)
        rows.append({extra.name, QString::number(extra.host)});
    if (!i.databaseName.isEmpty())
        rows.append({QStringLiteral("Database"), i.databaseName});
    if (!i.adminUsername.isEmpty())
        rows.append({QStringLiteral("Username"), i.adminUsername});
    // A password in the connection string's user info never reaches the screen or the clipboard.
    if (!i.connectionString.isEmpty())
        rows.append({QStringLiteral("URI"), withoutUriPassword(i.connectionString), true, true});
    if (i.engine == QLatin1String("postgresql")) {
        // The subheading row has an empty label and is not monospace.
        rows.append({QString(), QStringLiteral("Client connection details"), false});
        // The client snippets are built from host, port, database and user only. The password is
        // always a placeholder or an environment variable.
        rows.append({QStringLiteral("JDBC"),
            QStringLiteral("jdbc:postgresql://") + i.host + QLatin1Char(':') + port + QLatin1Char('/')
                + i.databaseName});
        rows.append({QStringLiteral("ODBC"),
            QStringLiteral("Driver={PostgreSQL Unicode};Server=") + i.host + QStringLiteral(";Port=") + port
                + QStringLiteral(";Database=") + i.databaseName + QStringLiteral(";Uid=") + i.adminUsername
                + QStringLiteral(";Pwd=<password>;")});
        rows.append({QStringLiteral("Python"),
            QStringLiteral("psycopg.connect(host='") + i.host + QStringLiteral("', port=") + port
                + QStringLiteral(", dbname='") + i.databaseName + QStringLiteral("', user='") + i.adminUsername
                + QStringLiteral("', password='<password>')")});
        rows.append({QStringLiteral("Node.js"),
            QStringLiteral("new Client({host: '") + i.host + QStringLiteral("', port: ") + port
                + QStringLiteral(", database: '") + i.databaseName + QStringLiteral("', user: '") + i.adminUsername
                + QStringLiteral("', password: process.env.DB_PASSWORD})")});
    }
    // Example: 512 MB memory and 10 GB storage give "512 MB · " then the formatted CPU count, "
    // CPU · 10 GB storage". Non-persistent instances omit the storage part.
    QString resources
        = QString::number(i.memoryMb) + QStringLiteral(" MB · ") + formatCpuCount(i.cpus) + QStringLiteral(" CPU");
    if (i.persistent)
        resources += QStringLiteral(" · ") + QString::number(i.storageGb) + QStringLiteral(" GB storage");
    rows.append({QStringLiteral("Resources"), resources, false});
    return rows;
}

QString accessNote(const DatabaseInstance& i)
{
    const QString port = QString::number(i.port);
    if (i.access == QLatin1String("local"))
        return QStringLiteral("Local only: reachable on the server itself (127.0.0.1) or through an SSH tunnel, e.g. "
                              "ssh -L ")
            + port + QStringLiteral(":127.0.0.1:") + port + QLatin1Char(' ') + i.serverName;
    return QStringLiteral("Remote: published on every interface of ") + i.serverName + QLatin1Char('.');
}

} // namespace
} // namespace connection_card

ConnectionCard::ConnectionCard(QWidget* parent)
    : SectionCard(QStringLiteral("Connection"), AppIcons::Ref("cable"), {}, new QWidget, parent)
{
}

void ConnectionCard::setInstance(const DatabaseInstance& instance)
{
    using namespace connection_card;
    const QList<ConnectionRow> rows = connectionRows(instance);
    const QString note = accessNote(instance);
    // The key covers the note and each row's label and value. A change to any shown text rebuilds
    // the card; otherwise the existing widgets stay.
    QString key = note;
    for (const ConnectionRow& r : rows)
        key += QChar(1) + r.label + QChar(0) + r.value;
    if (key == shownKey_)
        return;
    shownKey_ = key;
    const ColorScheme& c = AppTheme::current().colors;
    auto* box = new QWidget;
    QVBoxLayout* layout = flatColumn(box, 0);
    for (const ConnectionRow& r : rows) {
        if (r.label.isEmpty()) {
            layout->addSpacing(8);
            layout->addWidget(AppText::label(r.value, AppText::titleSmall(), box));
            layout->addSpacing(4);
            continue;
        }
        QToolButton* copy = nullptr;
        if (r.copy) {
            copy = smallIconButton("content_copy", QStringLiteral("Copy URI (without password)"), nullptr);
            copy->setObjectName(QStringLiteral("copyUri"));
            copy->setIconSize(QSize(18, 18));
            // The copy handler captures the password-free value exactly as displayed.
            const QString value = r.value;
            connect(copy, &QToolButton::clicked, this, [this, value] {
                QGuiApplication::clipboard()->setText(value);
                // The snack bar appears only when the card is visible; the clipboard is set either
                // way.
                if (isVisible())
                    SnackBar::show(this, QStringLiteral("Copied."));
            });
        }
        layout->addWidget(new KeyValueRow(r.label, r.value, r.mono, copy, box));
    }
    layout->addSpacing(8);
    auto* access = AppText::label(note, AppText::bodySmall().withColor(c.onSurfaceVariant), box);
    access->setObjectName(QStringLiteral("accessNote"));
    access->setWordWrap(true);
    // The note is selectable so the ssh command can be copied.
    access->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(access);
    setChild(box);
}
