/*
 * Shows the private registries in a stacked area that switches between a spinner page and one
 * content widget, either a message or a scrolling list of rows. load fetches the list and builds
 * that content. Adding and removing run through dialogs and call refresh on success, which starts
 * a new load. Each load takes a ticket from slot_, and only an answer whose ticket finish accepts
 * replaces the content.
 */
#include "features/images/registries_screen.h"

#include "api/api_exception.h"
#include "api/images_api.h"
#include "api/run_detached.h"
#include "features/images/image_admin_widgets.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/column_scroll_area.h"
#include "widgets/confirm_dialog.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace registries_screen {
namespace {

// Adds the registry unless its name or URL is blank (dropped without a word); answers true when it was
// added, and a failure as a refusal shown in the form.
QCoro::Task<FormDialog::Reply> create(ApiClient* client, CreateRegistryRequest request)
{
    // A blank name or URL answers an empty reply with no refusal and no request.
    if (request.name.isEmpty() || request.url.isEmpty())
        co_return FormDialog::Reply{};
    std::optional<QString> failure;
    try {
        auto task = client->createRegistry(request);
        co_await std::move(task);
    } catch (...) {
        // The failure text is kept and returned after the handler: "Failed to add registry: "
        // followed by the error's text.
        failure = QStringLiteral("Failed to add registry: ") + errorText(std::current_exception());
    }
    if (failure)
        co_return FormDialog::Reply::refused(*failure);
    // The answer true is what addRegistry reads from the dialog before it refreshes.
    co_return FormDialog::Reply{QVariant(true), std::nullopt};
}

QWidget* centredText(const QString& text, QWidget* parent)
{
    auto* label = AppText::label(text, AppText::bodyMedium(), parent);
    label->setObjectName(QStringLiteral("registriesMessage"));
    // Plain text, so an error text from the control plane is shown as typed rather than read as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(24, 24, 24, 24);
    return label;
}

} // namespace
} // namespace registries_screen

RegistriesScreen::RegistriesScreen(ApiClient* client, QWidget* parent)
    : QWidget(parent)
    , client_(client)
{
    setObjectName(QStringLiteral("registriesScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    area_ = new QStackedWidget(this);
    loading_ = new QWidget(area_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    area_->addWidget(loading_);
    layout->addWidget(area_);
    add_ = new WideFloatingButton(AppIcons::Ref("add"), QStringLiteral("Add registry"), this);
    connect(add_, &QPushButton::clicked, this, [this] { runDetached(addRegistry()); });
    // The first load starts at once, showing the spinner page.
    refresh();
}

void RegistriesScreen::refresh()
{
    runDetached(load());
}

void RegistriesScreen::showContent(QWidget* content)
{
    // The previous content is hidden at once and deleted later through the event loop.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    // Null returns to the spinner page, which stays in the stack for every load.
    if (!content) {
        area_->setCurrentWidget(loading_);
        return;
    }
    area_->addWidget(content);
    area_->setCurrentWidget(content);
}

QCoro::Task<void> RegistriesScreen::load()
{
    QPointer<RegistriesScreen> guard(this);
    const LoadSlot::Ticket ticket = slot_.start();
    // The spinner shows as soon as a load starts, even over a list already shown.
    showContent(nullptr);
    try {
        auto request = client_->listRegistries();
        const QList<Registry> list = co_await std::move(request);
        // The answer is dropped if the screen is gone or if finish refuses this load's ticket.
        if (!guard || !slot_.finish(ticket))
            co_return;
        if (list.isEmpty()) {
            showContent(registries_screen::centredText(QStringLiteral("No private registries configured."), area_));
            co_return;
        }
        QScrollArea* scroll = columnScrollArea(area_);
        scroll->setObjectName(QStringLiteral("registryList"));
        auto* rows = new QWidget(scroll);
        auto* column = new QVBoxLayout(rows);
        column->setContentsMargins(0, 8, 0, 88);
        column->setSpacing(0);
        for (const Registry& r : list) {
            // URL "registry.example.com" with username "ci" reads "registry.example.com (ci)";
            // without a username, the URL stands alone.
            const QString subtitle
                = r.url + (r.username.isEmpty() ? QString() : QStringLiteral(" (") + r.username + QLatin1Char(')'));
            // Each row's remove action captures its own registry by value, so it deletes that
            // registry and no other.
            column->addWidget(adminListRow(
                AppIcons::Ref("storage"), r.name, subtitle, QStringLiteral("Remove ") + r.name,
                [this, r] { runDetached(deleteRegistry(r)); }, rows));
        }
        column->addStretch(1);
        scroll->setWidget(rows);
        showContent(scroll);
    } catch (...) {
        if (!guard || !slot_.finish(ticket))
            co_return;
        showContent(registries_screen::centredText(
            QStringLiteral("Failed to load registries: ") + errorText(std::current_exception()), area_));
    }
}

QCoro::Task<void> RegistriesScreen::addRegistry()
{
    QPointer<RegistriesScreen> guard(this);
    auto* dialog = new AddFormDialog(QStringLiteral("Add registry"), this);
    dialog->setObjectName(QStringLiteral("addRegistryDialog"));
    TextField* name = dialog->addField(QStringLiteral("Name"));
    TextField* url = dialog->addField(QStringLiteral("URL"), QStringLiteral("registry.example.com"));
    TextField* username = dialog->addField(QStringLiteral("Username"));
    TextField* password = dialog->addField(QStringLiteral("Password"));
    password->edit()->setEchoMode(QLineEdit::Password);
    // The request lambda captures the client and the field pointers rather than the screen.
    ApiClient* client = client_;
    dialog->setRequest([client, name, url, username, password] {
        // The password goes only into the request, as typed.
        return registries_screen::create(client,
            CreateRegistryRequest{.name = name->text().trimmed(),
                .url = url->text().trimmed(),
                .username = username->text().trimmed(),
                .password = password->text()});
    });
    // The form adds the registry itself and closes once the control plane took it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto shown = showDialog(dialog);
    const int answer = co_await std::move(shown);
    // The list reloads only when the form was accepted and create answered true.
    if (guard && answer == QDialog::Accepted && dialog->answer().toBool())
        refresh();
}

QCoro::Task<void> RegistriesScreen::deleteRegistry(Registry registry)
{
    QPointer<RegistriesScreen> guard(this);
    auto* dialog = new ConfirmDialog(QStringLiteral("Remove ") + registry.name + QLatin1Char('?'),
        QStringLiteral("Pulls and searches configured against this registry will stop working."),
        QStringLiteral("Remove"), FootAction::Destroys, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto shown = showDialog(dialog);
    const int answer = co_await std::move(shown);
    // Nothing is removed unless the confirmation was accepted and the screen still exists.
    if (!guard || answer != QDialog::Accepted)
        co_return;
    try {
        auto task = client_->deleteRegistry(registry.id);
        co_await std::move(task);
        if (guard)
            refresh();
    } catch (...) {
        // A failed removal keeps the list as it is and reports the error in a snack bar.
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to remove registry: ") + errorText(std::current_exception()));
    }
}
