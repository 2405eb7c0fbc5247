/*
 * Builds a form editor for the services of a Compose file: a scroll area holding one card per
 * service, each card made of text fields, two list sections (ports, volumes) and an environment
 * key/value section. Every edit travels upward as a changed signal, from row to section to card to
 * editor, and ComposeVisualEditor::notify then rebuilds a draft from every card and hands the
 * whole list to the callback. Cards read their starting values from a ComposeServiceDraft and
 * write a fresh one in toDraft. Static helpers convert between stored units (nano-CPUs, bytes,
 * plain counts) and field text, and 0 always shows as an empty field.
 */
#include "features/compose/compose_visual_editor.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace compose_visual_editor {
namespace {

// One core is 10^9 nano-CPU units, so 1.5 cores is stored as 1,500,000,000.
constexpr qint64 nanosPerCore = 1'000'000'000;
// Binary megabyte (1024 × 1024). A value of 536,870,912 bytes is shown as 512.
constexpr qint64 bytesPerMegabyte = 1'048'576;

// Icon-only tool button tinted with the theme's onSurfaceVariant colour; an empty tip leaves the
// button without a tool tip.
QToolButton* rowButton(const char* icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppIcons::icon(AppIcons::Ref(icon), AppTheme::current().colors.onSurfaceVariant));
    button->setIconSize(QSize(20, 20));
    AppTheme::setRole(button, "icon");
    if (!tip.isEmpty())
        button->setToolTip(tip);
    return button;
}

// The placeholder is also the accessible name, because the row edits carry no visible label.
QLineEdit* rowEdit(const QString& hint, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    return edit;
}

// Returns the add button through the out-parameter so the caller can connect it; its accessible
// name becomes e.g. "Add ports" from the title "Ports".
QHBoxLayout* sectionHeader(const QString& title, QToolButton** add, QWidget* parent)
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(AppText::label(title, AppText::titleSmall(), parent));
    header->addStretch(1);
    *add = rowButton("add_circle", QStringLiteral("Add"), parent);
    (*add)->setAccessibleName(QStringLiteral("Add ") + title.toLower());
    header->addWidget(*add);
    return header;
}

TextField* field(const QString& label, const QString& hint, const QString& text, QWidget* parent)
{
    auto* f = new TextField(label, parent);
    f->edit()->setPlaceholderText(hint);
    f->edit()->setText(text);
    return f;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    return AppText::label(text, AppText::titleSmall(), parent);
}

// Order of the restart selector. "no" stands for an empty restart value in the draft: the card
// maps empty to "no" on the way in and back on the way out.
const QStringList restartPolicies{
    QStringLiteral("no"), QStringLiteral("always"), QStringLiteral("on-failure"), QStringLiteral("unless-stopped")};

} // namespace
} // namespace compose_visual_editor

// ---- list section

ComposeListSection::ComposeListSection(
    const QString& title, const QString& hint, const QStringList& rows, QWidget* parent)
    : QWidget(parent)
    , hint_(hint)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QToolButton* add = nullptr;
    layout->addLayout(compose_visual_editor::sectionHeader(title, &add, this));
    rows_ = new QVBoxLayout;
    rows_->setSpacing(4);
    layout->addLayout(rows_);
    // Initial rows are added before any signal is connected here, so building the section emits no
    // changed.
    for (const QString& row : rows)
        addRow(row);
    // Appending a blank row fires no textChanged, so changed is emitted by hand to report the new
    // row.
    connect(add, &QToolButton::clicked, this, [this] {
        addRow();
        // The new row is the last widget in rows_, so the last edit returned by rows() belongs to
        // it.
        this->rows().constLast()->setFocus();
        emit changed();
    });
}

void ComposeListSection::addRow(const QString& text)
{
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QLineEdit* edit = compose_visual_editor::rowEdit(hint_, text, row);
    line->addWidget(edit, 1);
    QToolButton* remove = compose_visual_editor::rowButton("remove_circle", QString(), row);
    remove->setAccessibleName(QStringLiteral("Remove row"));
    line->addWidget(remove);
    rows_->addWidget(row);
    // Each keystroke in any row is forwarded as the section's changed.
    connect(edit, &QLineEdit::textChanged, this, &ComposeListSection::changed);
    connect(remove, &QToolButton::clicked, this, [this, row] {
        // Taking the row out of the layout first makes rows() stop returning it at once, before
        // any later read. The deferred delete is used because this runs inside the clicked signal
        // of a button that the row owns.
        rows_->removeWidget(row);
        row->hide();
        row->deleteLater();
        emit changed();
    });
}

// Walks the layout in order; each list row holds exactly one QLineEdit, so the first child found
// is that row's edit.
QList<QLineEdit*> ComposeListSection::rows() const
{
    QList<QLineEdit*> out;
    for (int i = 0; i < rows_->count(); ++i) {
        if (QWidget* row = rows_->itemAt(i)->widget())
            out.append(row->findChild<QLineEdit*>());
    }
    return out;
}

// ---- environment section

ComposeEnvSection::ComposeEnvSection(const OrderedTextMap& environment, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QToolButton* add = nullptr;
    layout->addLayout(compose_visual_editor::sectionHeader(QStringLiteral("Environment variables"), &add, this));
    rows_ = new QVBoxLayout;
    rows_->setSpacing(4);
    layout->addLayout(rows_);
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        addRow(it.key(), it.value());
    connect(add, &QToolButton::clicked, this, [this] {
        addRow();
        rows().constLast().first->setFocus();
        emit changed();
    });
}

void ComposeEnvSection::addRow(const QString& key, const QString& value)
{
    // A row holds two edits, so each gets an object name that rows() uses to tell the key from the
    // value.
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QLineEdit* keyEdit = compose_visual_editor::rowEdit(QStringLiteral("KEY"), key, row);
    keyEdit->setObjectName(QStringLiteral("envKey"));
    QLineEdit* valueEdit = compose_visual_editor::rowEdit(QStringLiteral("value"), value, row);
    valueEdit->setObjectName(QStringLiteral("envValue"));
    // Key and value share the row width in a 2:3 ratio.
    line->addWidget(keyEdit, 2);
    line->addWidget(valueEdit, 3);
    QToolButton* remove = compose_visual_editor::rowButton("remove_circle", QString(), row);
    remove->setAccessibleName(QStringLiteral("Remove row"));
    line->addWidget(remove);
    rows_->addWidget(row);
    connect(keyEdit, &QLineEdit::textChanged, this, &ComposeEnvSection::changed);
    connect(valueEdit, &QLineEdit::textChanged, this, &ComposeEnvSection::changed);
    connect(remove, &QToolButton::clicked, this, [this, row] {
        rows_->removeWidget(row);
        row->hide();
        row->deleteLater();
        emit changed();
    });
}

// Returns one key/value edit pair per row, in the order the rows are shown.
QList<std::pair<QLineEdit*, QLineEdit*>> ComposeEnvSection::rows() const
{
    QList<std::pair<QLineEdit*, QLineEdit*>> out;
    for (int i = 0; i < rows_->count(); ++i) {
        if (QWidget* row = rows_->itemAt(i)->widget()) {
            out.append(std::make_pair(row->findChild<QLineEdit*>(QStringLiteral("envKey")),
                row->findChild<QLineEdit*>(QStringLiteral("envValue"))));
        }
    }
    return out;
}

// ---- card

ComposeServiceCard::ComposeServiceCard(const ComposeServiceDraft& d, QWidget* parent)
    : QFrame(parent)
{
    AppTheme::setRole(this, "card");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* nameRow = new QHBoxLayout;
    name_ = compose_visual_editor::field(QStringLiteral("Service name"), QStringLiteral("e.g. web"), d.name, this);
    nameRow->addWidget(name_, 1);
    remove_ = compose_visual_editor::rowButton("delete", QStringLiteral("Remove service"), this);
    remove_->setIconSize(QSize(24, 24));
    remove_->setAccessibleName(QStringLiteral("Remove service"));
    nameRow->addWidget(remove_, 0, Qt::AlignBottom);
    layout->addLayout(nameRow);
    image_ = compose_visual_editor::field(QStringLiteral("Image"), QStringLiteral("e.g. nginx:latest"), d.image, this);
    layout->addWidget(image_);
    command_ = compose_visual_editor::field(QStringLiteral("Command (optional)"), QString(), d.command, this);
    layout->addWidget(command_);

    ports_ = new ComposeListSection(
        QStringLiteral("Ports"), QStringLiteral("host:container, e.g. 8080:80"), d.ports, this);
    layout->addWidget(ports_);
    volumes_ = new ComposeListSection(
        QStringLiteral("Volumes"), QStringLiteral("name:/path or ./host:/path"), d.volumes, this);
    layout->addWidget(volumes_);
    env_ = new ComposeEnvSection(d.environment, this);
    layout->addWidget(env_);

    auto* restartRow = new QHBoxLayout;
    auto* restartLabel = AppText::label(QStringLiteral("Restart policy"), AppText::bodyMedium(), this);
    restartRow->addWidget(restartLabel);
    restart_ = new QComboBox(this);
    restart_->addItems(compose_visual_editor::restartPolicies);
    // An empty restart value from the draft is shown as "no".
    const QString policy = d.restart.isEmpty() ? QStringLiteral("no") : d.restart;
    // A policy the selector does not list stays as it came unless another one is chosen.
    if (!compose_visual_editor::restartPolicies.contains(policy))
        restart_->addItem(policy);
    restart_->setCurrentText(policy);
    restart_->setAccessibleName(QStringLiteral("Restart policy"));
    restartLabel->setBuddy(restart_);
    restartRow->addWidget(restart_);
    restartRow->addStretch(1);
    layout->addLayout(restartRow);

    layout->addWidget(compose_visual_editor::heading(QStringLiteral("Resource limits"), this));
    auto* limits = new QHBoxLayout;
    limits->setSpacing(12);
    // The stored nano-CPU value is shown as cores, e.g. 2,000,000,000 becomes "2.0".
    cpu_ = compose_visual_editor::field(
        QStringLiteral("CPU, in cores"), QStringLiteral("e.g. 1.5"), ComposeVisualEditor::coresText(d.nanoCpus), this);
    cpu_->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    memoryLimit_ = compose_visual_editor::field(
        QStringLiteral("Memory limit, MB"), QString(), ComposeVisualEditor::megabytesText(d.memoryLimitBytes), this);
    memoryReservation_ = compose_visual_editor::field(QStringLiteral("Memory reservation, MB"), QString(),
        ComposeVisualEditor::megabytesText(d.memoryReservationBytes), this);
    for (TextField* f : {cpu_, memoryLimit_, memoryReservation_})
        limits->addWidget(f, 1);
    // Side-by-side labels wrap in a narrow window instead of widening the card.
    const auto wrapLabels = [](TextField* f) {
        for (QLabel* label : f->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            label->setWordWrap(true);
    };
    memoryLimit_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    memoryReservation_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addLayout(limits);

    layout->addWidget(compose_visual_editor::heading(QStringLiteral("Health check"), this));
    healthTest_ = compose_visual_editor::field(QStringLiteral("Test command (optional)"),
        QStringLiteral("curl -f http://localhost/ || exit 1"), d.healthCheckTest, this);
    layout->addWidget(healthTest_);
    auto* health = new QHBoxLayout;
    health->setSpacing(12);
    healthInterval_ = compose_visual_editor::field(
        QStringLiteral("Interval, sec"), QString(), ComposeVisualEditor::countText(d.healthCheckIntervalSeconds), this);
    healthTimeout_ = compose_visual_editor::field(
        QStringLiteral("Timeout, sec"), QString(), ComposeVisualEditor::countText(d.healthCheckTimeoutSeconds), this);
    healthRetries_ = compose_visual_editor::field(
        QStringLiteral("Retries"), QString(), ComposeVisualEditor::countText(d.healthCheckRetries), this);
    healthStartPeriod_ = compose_visual_editor::field(QStringLiteral("Start period, sec"), QString(),
        ComposeVisualEditor::countText(d.healthCheckStartPeriodSeconds), this);
    // All four health check fields take whole numbers only, and each is parsed with countFrom.
    for (TextField* f : {healthInterval_, healthTimeout_, healthRetries_, healthStartPeriod_}) {
        f->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
        health->addWidget(f, 1);
    }
    // The seven numeric fields sit side by side in two rows; a minimum width keeps their edits
    // from shrinking away in a narrow card.
    for (TextField* f :
        {cpu_, memoryLimit_, memoryReservation_, healthInterval_, healthTimeout_, healthRetries_, healthStartPeriod_}) {
        wrapLabels(f);
        f->edit()->setMinimumWidth(48);
    }
    layout->addLayout(health);

    for (TextField* f : {name_, image_, command_, cpu_, memoryLimit_, memoryReservation_, healthTest_, healthInterval_,
             healthTimeout_, healthRetries_, healthStartPeriod_})
        connect(f->edit(), &QLineEdit::textChanged, this, &ComposeServiceCard::changed);
    connect(ports_, &ComposeListSection::changed, this, &ComposeServiceCard::changed);
    connect(volumes_, &ComposeListSection::changed, this, &ComposeServiceCard::changed);
    connect(env_, &ComposeEnvSection::changed, this, &ComposeServiceCard::changed);
    // activated fires only on a user choice, not on setCurrentText, so choosing a policy in code
    // reports nothing.
    connect(restart_, &QComboBox::activated, this, &ComposeServiceCard::changed);
    // The card only asks to be removed; the editor decides whether it may go.
    connect(remove_, &QToolButton::clicked, this, &ComposeServiceCard::removeRequested);
}

void ComposeServiceCard::setRemovable(bool removable)
{
    remove_->setVisible(removable);
}

// Rebuilds a draft from the widgets. Text is trimmed, and unreadable or empty numbers become 0.
ComposeServiceDraft ComposeServiceCard::toDraft() const
{
    ComposeServiceDraft d;
    d.name = name_->text().trimmed();
    d.image = image_->text().trimmed();
    d.command = command_->text().trimmed();
    // Blank port and volume rows are dropped rather than saved as empty entries.
    for (QLineEdit* row : ports_->rows()) {
        if (const QString t = row->text().trimmed(); !t.isEmpty())
            d.ports.append(t);
    }
    for (QLineEdit* row : volumes_->rows()) {
        if (const QString t = row->text().trimmed(); !t.isEmpty())
            d.volumes.append(t);
    }
    // An environment row counts only if its key is not blank; the value is kept untrimmed, so
    // spaces in it survive.
    for (const auto& [key, value] : env_->rows()) {
        if (const QString k = key->text().trimmed(); !k.isEmpty())
            d.environment.insert(k, value->text());
    }
    const QString policy = restart_->currentText();
    // "no" maps back to an empty restart value, matching the mapping made in the constructor.
    d.restart = policy == QLatin1String("no") ? QString() : policy;
    d.nanoCpus = ComposeVisualEditor::nanoCpusFrom(cpu_->text());
    d.memoryLimitBytes = ComposeVisualEditor::bytesFrom(memoryLimit_->text());
    d.memoryReservationBytes = ComposeVisualEditor::bytesFrom(memoryReservation_->text());
    d.healthCheckTest = healthTest_->text().trimmed();
    d.healthCheckIntervalSeconds = ComposeVisualEditor::countFrom(healthInterval_->text());
    d.healthCheckTimeoutSeconds = ComposeVisualEditor::countFrom(healthTimeout_->text());
    d.healthCheckRetries = ComposeVisualEditor::countFrom(healthRetries_->text());
    d.healthCheckStartPeriodSeconds = ComposeVisualEditor::countFrom(healthStartPeriod_->text());
    return d;
}

// ---- editor

ComposeVisualEditor::ComposeVisualEditor(
    QList<ComposeServiceDraft> initialServices, ChangeCallback onChanged, QWidget* parent)
    : QScrollArea(parent)
    , onChanged_(std::move(onChanged))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(this);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 8, 0, 96);
    column_->setSpacing(16);
    addService_ = new QPushButton(QStringLiteral("Add service"), content);
    addService_->setIcon(AppIcons::icon(AppIcons::Ref("add"), AppTheme::current().colors.primary));
    addService_->setIconSize(QSize(18, 18));
    AppTheme::setRole(addService_, "outlined");
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(addService_);
    addRow->addStretch(1);
    // Column order is: cards, then the "Add service" row, then a stretch that keeps the cards
    // packed at the top.
    column_->addLayout(addRow);
    column_->addStretch(1);
    setWidget(content);

    // An empty list still gets a single card named "web", so the editor never starts with zero
    // cards. No notify is sent for it.
    if (initialServices.isEmpty()) {
        ComposeServiceDraft web;
        web.name = QStringLiteral("web");
        initialServices.append(web);
    }
    for (const ComposeServiceDraft& draft : initialServices)
        addCard(draft);
    connect(addService_, &QPushButton::clicked, this, &ComposeVisualEditor::addService);
}

void ComposeVisualEditor::addCard(const ComposeServiceDraft& draft)
{
    auto* card = new ComposeServiceCard(draft, widget());
    // Cards go before the "Add service" row and the trailing stretch.
    column_->insertWidget(int(cards_.size()), card);
    cards_.append(card);
    connect(card, &ComposeServiceCard::changed, this, &ComposeVisualEditor::notify);
    connect(card, &ComposeServiceCard::removeRequested, this, [this, card] { removeCard(card); });
    // The remove button is shown only while there are at least two cards, so the last card cannot
    // be removed from the UI.
    for (ComposeServiceCard* c : std::as_const(cards_))
        c->setRemovable(cards_.size() >= 2);
}

// The new blank card changes the service list, so the callback runs once with it included.
void ComposeVisualEditor::addService()
{
    addCard(ComposeServiceDraft());
    notify();
}

void ComposeVisualEditor::removeCard(ComposeServiceCard* card)
{
    // Keeps at least one card, and ignores a request for a card that is no longer in cards_.
    if (cards_.size() < 2 || !cards_.contains(card))
        return;
    cards_.removeOne(card);
    column_->removeWidget(card);
    // Deferred deletion, because the request comes from a signal of the card's own button.
    card->deleteLater();
    for (ComposeServiceCard* c : std::as_const(cards_))
        c->setRemovable(cards_.size() >= 2);
    notify();
}

// Drafts follow the order of the cards on screen.
QList<ComposeServiceDraft> ComposeVisualEditor::currentServices() const
{
    QList<ComposeServiceDraft> out;
    for (const ComposeServiceCard* card : cards_)
        out.append(card->toDraft());
    return out;
}

// The callback may be empty, in which case edits are only kept in the widgets.
void ComposeVisualEditor::notify()
{
    if (onChanged_)
        onChanged_(currentServices());
}

// 0 gives an empty field. The shortest representation is used, and ".0" is added to whole numbers
// so they read as cores: 2,000,000,000 gives "2", which becomes "2.0". Exponent forms are left as
// they are, e.g. 1 gives "1e-09".
QString ComposeVisualEditor::coresText(qint64 nanoCpus)
{
    if (nanoCpus == 0)
        return {};
    QString text = QString::number(
        double(nanoCpus) / double(compose_visual_editor::nanosPerCore), 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

qint64 ComposeVisualEditor::nanoCpusFrom(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double cores = t.toDouble(&ok);
    const double nanos = cores * double(compose_visual_editor::nanosPerCore);
    // Text that is no number, or one too large to convert, gives 0 like any unreadable text.
    if (!ok || !std::isfinite(nanos) || std::fabs(nanos) >= 9.2e18)
        return 0;
    return std::llround(nanos);
}

QString ComposeVisualEditor::megabytesText(qint64 bytes)
{
    // Integer division drops any partial megabyte: 1,572,864 bytes shows as "1".
    return bytes == 0 ? QString() : QString::number(bytes / compose_visual_editor::bytesPerMegabyte);
}

qint64 ComposeVisualEditor::bytesFrom(const QString& text)
{
    // The megabyte count is read like any count, so text with decimals or letters gives 0.
    const qint64 megabytes = countFrom(text);
    // Refuses products that would overflow qint64 (roughly above 8.8e12 MB) and returns 0 instead.
    // "512" gives 536,870,912.
    if (std::abs(megabytes) > std::numeric_limits<qint64>::max() / compose_visual_editor::bytesPerMegabyte)
        return 0;
    return megabytes * compose_visual_editor::bytesPerMegabyte;
}

QString ComposeVisualEditor::countText(qint64 value)
{
    // 0 is shown as an empty field, so an unset value and zero look the same.
    return value == 0 ? QString() : QString::number(value);
}

qint64 ComposeVisualEditor::countFrom(const QString& text)
{
    bool ok = false;
    // toLongLong fails on empty text, decimals or trailing characters, and every failure becomes
    // 0. Surrounding spaces are removed first, so " 30 " reads as 30.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}
