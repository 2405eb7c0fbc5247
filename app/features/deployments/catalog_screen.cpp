/*
 * Builds the page that deploys catalog stacks to one server. The constructor lays out an app bar
 * over a LoadStack that holds a scrolled page of category chips and a card list, then starts
 * load(). load() fetches the stack summaries into stacks_ and calls rebuild(), which recreates the
 * chips and cards from stacks_ and the chosen category_. A card's Deploy button runs
 * deployStack(), which shows DeployParamsSheet as a bottom sheet, then asks the client to create
 * the deployment and pops the page. The sheet requires every parameter field to be filled and
 * returns the typed texts keyed by parameter key.
 */
#include "features/deployments/catalog_screen.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/builds_api.h"
#include "api/run_detached.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/flow_layout.h"
#include "widgets/load_stack.h"
#include "widgets/page_navigator.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/text_field.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace catalog_screen {

// Maps a raw category to an icon name; any category other than "web", "database" or "ai" gets
// "grid_view", "other" included.
const char* stackIcon(const QString& category)
{
    if (category == QLatin1String("web"))
        return "public";
    if (category == QLatin1String("database"))
        return "storage";
    if (category == QLatin1String("ai"))
        return "psychology";
    return "grid_view";
}

} // namespace catalog_screen

QString CatalogScreen::categoryLabel(const QString& category)
{
    if (category == QLatin1String("web"))
        return QStringLiteral("Web / Apps");
    if (category == QLatin1String("database"))
        return QStringLiteral("Databases");
    if (category == QLatin1String("ai"))
        return QStringLiteral("AI");
    if (category == QLatin1String("other"))
        return QStringLiteral("Other");
    return category;
}

// rebuild uses this both to turn on word wrap and to clip the description to two lines; a 41-unit
// description qualifies, a 40-unit one does not.
bool CatalogScreen::isThreeLine(const StackSummary& stack)
{
    return stack.description.size() > 40;
}

// One TextField is appended per parameter, in stack.parameters order; submit() pairs field i with
// parameter i, so the two lists must keep the same order.
DeployParamsSheet::DeployParamsSheet(const StackSummary& stack, QWidget* parent)
    : QDialog(parent)
    , stack_(stack)
{
    using namespace catalog_screen;
    setObjectName(QStringLiteral("deployParamsSheet"));
    setWindowTitle(QStringLiteral("Deploy ") + stack.name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(0);
    column->addWidget(AppText::label(windowTitle(), AppText::titleLarge(), this));
    column->addSpacing(4);
    auto* description = AppText::label(stack.description, AppText::bodySmall(), this);
    description->setWordWrap(true);
    column->addWidget(description);
    column->addSpacing(16);
    for (const StackParameter& p : stack.parameters) {
        auto* field = new TextField(p.label, this);
        field->edit()->setText(p.defaultValue);
        if (p.secret)
            field->edit()->setEchoMode(QLineEdit::Password);
        // Enter in any field submits the whole sheet, the same as the Deploy button.
        connect(field->edit(), &QLineEdit::returnPressed, this, &DeployParamsSheet::submit);
        fields_ << field;
        column->addWidget(field);
        column->addSpacing(12);
    }
    auto* deploy = new QPushButton(QStringLiteral("Deploy"), this);
    AppTheme::setRole(deploy, "filled");
    deploy->setDefault(true);
    connect(deploy, &QPushButton::clicked, this, &DeployParamsSheet::submit);
    column->addWidget(deploy);
    // A stack with no parameters shows only the description and the button.
    if (!fields_.isEmpty())
        fields_.first()->edit()->setFocus();
}

// Every field is checked, with no early exit, so all empty fields show "Required" at once and
// filled ones lose an earlier message; with zero fields the sheet accepts with empty values.
void DeployParamsSheet::submit()
{
    bool ok = true;
    for (TextField* f : fields_) {
        const bool empty = f->edit()->text().isEmpty();
        f->setError(empty ? std::optional(QStringLiteral("Required")) : std::nullopt);
        ok = ok && !empty;
    }
    if (!ok)
        return;
    // Cleared so only this submission's texts are returned; if two parameters shared a key, the
    // later field's text would win in the map.
    values_.clear();
    for (qsizetype i = 0; i < fields_.size(); ++i)
        values_.insert(stack_.parameters.at(i).key, fields_.at(i)->edit()->text());
    accept();
}

CatalogScreen::CatalogScreen(ApiClient* client, QString serverId, QString serverName, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , serverId_(std::move(serverId))
{
    using namespace catalog_screen;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(this, QStringLiteral("Deploy to ") + serverName, true));
    // The scroll page is added to this stack; load() selects it by index 2 once the list arrives.
    body_ = new LoadStack(QStringLiteral("catalogError"), this);
    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(16, 16, 16, 16);
    pageLayout->setSpacing(12);
    chips_ = new QWidget(page);
    // The FlowLayout installs itself on chips_; rebuild reaches it through chips_->layout().
    new FlowLayout(chips_, 8, 8);
    pageLayout->addWidget(chips_);
    list_ = new QWidget(page);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(8);
    pageLayout->addWidget(list_);
    pageLayout->addStretch(1);
    scroll->setWidget(page);
    body_->addWidget(scroll);
    layout->addWidget(body_, 1);
    runDetached(load());
}

// body_->run ties the request to slot_ and calls show with the list on success; the prefix is for
// the failure message.
QCoro::Task<void> CatalogScreen::load()
{
    auto show = [this](QList<StackSummary> stacks) {
        stacks_ = std::move(stacks);
        rebuild();
        body_->setCurrentIndex(2);
    };
    auto loading = body_->run(slot_, this, client_->listStacks(), show, QStringLiteral("Failed to load catalog: "));
    co_await std::move(loading);
}

void CatalogScreen::rebuild()
{
    using namespace catalog_screen;
    const ColorScheme& colors = AppTheme::current().colors;
    // Only direct child widgets are taken, which are the chip buttons; the FlowLayout is not a
    // widget and stays for reuse.
    for (QWidget* w : chips_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->deleteLater();
    // takeAt(0) empties the layout item by item; each card is deleted later and its layout item at
    // once.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Categories are collected without duplicates, then sorted by raw name, not by label: "web"
    // and "ai" give the chips All, AI, Web / Apps.
    QStringList categories;
    for (const StackSummary& s : stacks_)
        if (!categories.contains(s.category))
            categories << s.category;
    std::sort(categories.begin(), categories.end());
    // A single category gives no choice, so the chip row is hidden.
    chips_->setVisible(categories.size() >= 2);
    if (categories.size() >= 2) {
        auto chip = [this](const QString& label, bool selected, std::optional<QString> value) {
            auto* b = new QPushButton(label, chips_);
            b->setCheckable(true);
            b->setChecked(selected);
            AppTheme::setRole(b, "chip");
            // The click stores the choice and queues rebuild(), because rebuild deletes the
            // clicked button and must not run inside its own click handler.
            connect(b, &QPushButton::clicked, this, [this, value] {
                category_ = value;
                QMetaObject::invokeMethod(
                    this, [this] { rebuild(); }, Qt::QueuedConnection);
            });
            chips_->layout()->addWidget(b);
        };
        // "All" is checked when no category is chosen, and clicking it clears the choice.
        chip(QStringLiteral("All"), !category_, std::nullopt);
        for (const QString& c : categories)
            chip(categoryLabel(c), category_ == c, c);
    }
    for (const StackSummary& s : stacks_) {
        if (category_ && s.category != *category_)
            continue;
        auto* card = new QFrame(list_);
        card->setObjectName(QStringLiteral("stack:") + s.id);
        AppTheme::setRole(card, "card");
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(16);
        auto* glyph = new QLabel(card);
        glyph->setPixmap(
            AppIcons::pixmap(AppIcons::Ref(stackIcon(s.category)), colors.primary, 28, devicePixelRatioF()));
        row->addWidget(glyph, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(AppText::label(s.name, AppText::titleMedium(), card));
        auto* description
            = AppText::label(s.description, AppText::bodyMedium().withColor(colors.onSurfaceVariant), card);
        description->setWordWrap(isThreeLine(s));
        // Two lines' height plus 2 pixels clips longer descriptions.
        if (isThreeLine(s))
            description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(description);
        row->addLayout(texts, 1);
        auto* deploy = new QPushButton(QStringLiteral("Deploy"), card);
        AppTheme::setRole(deploy, "filled");
        // The stack is captured by value, so the deploy call keeps its data after a rebuild
        // removes the card.
        connect(deploy, &QPushButton::clicked, this, [this, s] { runDetached(deployStack(s)); });
        row->addWidget(deploy, 0, Qt::AlignVCenter);
        listLayout_->addWidget(card);
    }
}

QCoro::Task<void> CatalogScreen::deployStack(StackSummary stack)
{
    // guard notes whether the page was destroyed while the sheet or the request was awaited.
    QPointer<CatalogScreen> guard(this);
    auto* sheet = new DeployParamsSheet(stack, window());
    QPointer<DeployParamsSheet> s(sheet);
    const int answer = co_await showBottomSheet(sheet);
    // The values are read before the sheet is deleted; a sheet already destroyed gives an empty
    // map, and deleting a null pointer does nothing.
    const QMap<QString, QString> env = s ? s->values() : QMap<QString, QString>();
    delete s.data();
    // Closing the sheet without accepting, or losing the page meanwhile, ends here with no
    // request.
    if (!guard || answer != QDialog::Accepted)
        co_return;
    const QString serverId = serverId_;
    const QString stackId = stack.id;
    try {
        auto task = client_->createDeployment(env, serverId, stackId);
        const QString id = co_await std::move(task);
        if (!guard)
            co_return;
        // The page is popped only while it is still the navigator's top, so a page pushed over it
        // in the meantime is left alone.
        if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this)
            navigator->pop(id.isEmpty() ? QVariant() : QVariant(id));
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to start deployment: ") + errorText(std::current_exception()));
    }
}
