/*
 * Shows a form's server either as fixed text, when an id is given, or as a dropdown that a
 * detached coroutine fills from the client's server list. serverId() reads the given id first,
 * else the chosen item's data. checkServerAndName() feeds both fields to FieldChecks.
 */
#include "widgets/server_picker.h"

#include "api/run_detached.h"
#include "api/servers_api.h"
#include "theme/app_text.h"
#include "widgets/field_checks.h"
#include "widgets/text_field.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

ServerPicker::ServerPicker(
    ApiClient* client, std::optional<QString> serverId, std::optional<QString> serverName, QWidget* parent)
    : QWidget(parent)
    , given_(std::move(serverId))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With a given id no dropdown exists, so message() returns null and loading counts as finished
    // at once.
    if (given_) {
        auto* text
            = AppText::label(QStringLiteral("Server: ") + serverName.value_or(QString()), AppText::bodyMedium(), this);
        text->setObjectName(QStringLiteral("serverText"));
        text->setTextFormat(Qt::PlainText);
        layout->addWidget(text);
        loaded_ = true;
        return;
    }
    box_ = new QComboBox(this);
    box_->setObjectName(QStringLiteral("serverBox"));
    box_->setPlaceholderText(QStringLiteral("Choose a server"));
    layout->addWidget(labelled(QStringLiteral("Server"), box_, this));
    setFocusProxy(box_);
    // The constructor returns before the list arrives; until then the dropdown stays empty.
    runDetached(load(client));
}

QCoro::Task<void> ServerPicker::load(ApiClient* client)
{
    // The widget may be deleted while the request is awaited, so every later access checks the
    // guard.
    QPointer<ServerPicker> guard(this);
    try {
        const QList<Server> servers = co_await client->listServers();
        if (!guard)
            co_return;
        for (const Server& s : servers)
            box_->addItem(s.name, s.id);
        // Index -1 keeps the placeholder showing, so serverId() stays empty until the user picks a
        // server.
        box_->setCurrentIndex(-1);
    } catch (...) {
        // A failed list leaves the dropdown empty.
    }
    // Set after a failure too, so loaded() means finished, not succeeded.
    if (guard)
        loaded_ = true;
}

FieldMessage* ServerPicker::message() const
{
    return box_ ? FieldMessage::of(box_) : nullptr;
}

std::optional<QString> ServerPicker::serverId() const
{
    if (given_)
        return given_;
    if (!box_ || box_->currentIndex() < 0)
        return std::nullopt;
    return box_->currentData().toString();
}

QWidget* ServerPicker::labelled(const QString& label, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = AppText::label(label, AppText::bodySmall(), box);
    caption->setWordWrap(true);
    caption->setBuddy(field);
    // The field moves into the new container, beside its caption and message.
    field->setParent(box);
    field->setAccessibleName(label);
    layout->addWidget(caption);
    layout->addWidget(field);
    // Hidden until a check of the form finds the field wanting.
    layout->addWidget(new FieldMessage(field, box));
    return box;
}

bool checkServerAndName(ServerPicker* server, TextField* name, const QString& message)
{
    const bool chosen = server->serverId().has_value();
    const bool named = !name->text().trimmed().isEmpty();
    FieldChecks checks;
    // One message, at the first field that wants it.
    if (FieldMessage* line = server->message())
        checks.check(line, chosen ? std::nullopt : std::optional(message));
    // The name is flagged only when a server is chosen; with neither filled, the message appears
    // at the dropdown alone.
    checks.check(name, chosen && !named ? std::optional(message) : std::nullopt);
    return checks.done();
}
