/*
 * Renders one credential as a bordered row and sends its controls to the owning CredentialsCard,
 * which keeps the revealed values, the busy state and the actions themselves. setCredential runs
 * again on each card refresh and updates widgets in place, skipping setters whose value is
 * unchanged, so selections, tooltips and an open menu survive. The "More" menu is rebuilt from
 * menuItems each time it is about to show. The click handlers copy credential_ before starting
 * detached work, so each action keeps the credential it was started for.
 */
#include "features/databases/credential_row.h"

#include "api/run_detached.h"
#include "features/databases/credentials_card.h"
#include "features/databases/database_widgets.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/ellipsis_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/status_pill.h"
#include "widgets/value_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

CredentialRow::CredentialRow(CredentialsCard* card, QWidget* parent)
    : QFrame(parent)
    , card_(card)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 8, 8);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    // A long name is elided (its tooltip gives it whole), so the pill and the buttons stay in view.
    name_ = new EllipsisLabel(QString(), this);
    name_->setObjectName(QStringLiteral("credentialName"));
    AppText::apply(name_, AppText::titleSmall());
    name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    top->addWidget(name_);
    pill_ = new StatusPill(QString(), StatusTone::Warning, this);
    top->addWidget(pill_);
    top->addStretch(1);
    layout->addLayout(top);
    facts_ = new ValueLabel(QString(), AppText::bodySmall().withColor(c.onSurfaceVariant), this);
    facts_->setObjectName(QStringLiteral("credentialFacts"));
    layout->addWidget(facts_);
    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(4);
    value_ = AppText::label(QString(), AppText::mono(13).withColor(c.onSurface), this);
    value_->setObjectName(QStringLiteral("credentialValue"));
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The Ignored horizontal policy lets a long revealed value be clipped instead of widening the
    // row.
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    valueRow->addWidget(value_, 1);
    spinner_ = new ProgressSpinner(16, this);
    // setCredential shows the spinner only while the card reports an action running for this
    // credential.
    spinner_->hide();
    valueRow->addWidget(spinner_);
    eye_ = smallIconButton("visibility", QStringLiteral("Reveal for 30 seconds"), this);
    eye_->setObjectName(QStringLiteral("reveal"));
    copy_ = smallIconButton("content_copy", QStringLiteral("Copy"), this);
    copy_->setObjectName(QStringLiteral("copy"));
    // menu_ is set through the out-pointer here, so this call must come before the menu
    // connections below.
    more_ = menuIconButton("more_vert", QStringLiteral("More"), this, &menu_);
    more_->setObjectName(QStringLiteral("more"));
    // The items follow the credential as it is when the menu opens.
    connect(menu_, &QMenu::aboutToShow, this, &CredentialRow::fillMenu);
    connect(menu_, &QMenu::triggered, this, [this](QAction* action) {
        // Each action carries its kind in data(), set by fillMenu; a value that matches none of
        // the four does nothing.
        const QString value = action->data().toString();
        // A copy, so the task keeps this credential even if a refresh replaces credential_ while
        // it runs.
        const DatabaseCredential cred = credential_;
        if (value == QLatin1String("download"))
            runDetached(card_->download(cred));
        else if (value == QLatin1String("rotate"))
            runDetached(card_->rotate(cred));
        else if (value == QLatin1String("share"))
            runDetached(card_->share(cred));
        else if (value == QLatin1String("revoke"))
            runDetached(card_->revoke(cred));
    });
    for (QToolButton* b : {eye_, copy_, more_})
        valueRow->addWidget(b);
    layout->addLayout(valueRow);

    // The eye toggles. A revealed value is hidden at once without any request; otherwise the
    // reveal runs under the row's busy key.
    connect(eye_, &QToolButton::clicked, this, [this] {
        const DatabaseCredential cred = credential_;
        if (card_->isRevealed(cred.id)) {
            card_->hideValue(cred.id);
            return;
        }
        runDetached(card_->revealUnderBusy(cred));
    });
    connect(copy_, &QToolButton::clicked, this, [this] { runDetached(card_->copy(credential_)); });
}

// Draws only a 1 px rounded outline. The half-pixel inset puts the antialiased line on pixel
// centres inside the widget's edge.
void CredentialRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppTheme::current().colors.outlineVariant, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

QString CredentialRow::valueText() const
{
    return value_->text();
}

// Takes the instance as well so menuItems can check its rotation mode. An inactive credential
// counts as expired: its name is greyed, and a temporary one gets the neutral "Expired" pill.
void CredentialRow::setCredential(const DatabaseInstance& instance, const DatabaseCredential& cred)
{
    const ColorScheme& c = AppTheme::current().colors;
    instance_ = instance;
    credential_ = cred;
    setObjectName(QStringLiteral("credential:") + cred.id);
    const bool expired = !cred.active;
    if (name_->text() != cred.name)
        name_->setText(cred.name);
    AppText::apply(name_, AppText::titleSmall().withColor(expired ? c.onSurfaceVariant : c.onSurface));
    pill_->setVisible(cred.isTemporary());
    if (cred.isTemporary()) {
        const QString label = expired ? QStringLiteral("Expired") : QStringLiteral("Temporary");
        const StatusTone tone = expired ? StatusTone::Neutral : StatusTone::Warning;
        if (pill_->label() != label || pill_->tone() != tone)
            pill_->setStatus(label, tone);
    }
    QStringList facts;
    if (!cred.username.isEmpty())
        facts << cred.username;
    // Facts are joined with a middle dot, for example "app · v3 · rotated …". The version is
    // always present; the other facts appear only when set.
    facts << QStringLiteral("v") + QString::number(cred.version);
    if (cred.rotatedAt)
        facts << QStringLiteral("rotated ") + formatTimestamp(*cred.rotatedAt);
    if (cred.expiresAt)
        facts << (expired ? QStringLiteral("expired ") : QStringLiteral("expires ")) + formatTimestamp(*cred.expiresAt);
    if (cred.revokedAt)
        facts << QStringLiteral("revoked");
    const QString factText = facts.join(QStringLiteral(" · "));
    if (facts_->value() != factText)
        facts_->setValue(factText);

    const bool revealed = card_->isRevealed(cred.id);
    // The card's revealed value replaces the mask only while the card still holds it, that is,
    // until its hide timer or a Hide click removes it.
    const QString shown = revealed ? card_->revealedValue(cred.id) : cred.masked;
    // Font and text change together and only when the shown text differs, so a selection in the
    // label isn't lost on an ordinary refresh.
    if (value_->text() != shown) {
        QFont font = AppText::mono(13).font;
        // Masked text gets 2 px letter spacing; a revealed value gets none, so it reads normally.
        font.setLetterSpacing(QFont::AbsoluteSpacing, revealed ? 0 : 2);
        value_->setFont(font);
        value_->setText(shown);
    }
    const bool busy = card_->rowBusy(cred.id);
    spinner_->setVisible(busy);
    eye_->setVisible(cred.canReveal);
    copy_->setVisible(cred.canReveal);
    // The tooltip doubles as the state marker: icon, tooltip and accessible name are replaced only
    // when the reveal state flips.
    const QString eyeTip = revealed ? QStringLiteral("Hide") : QStringLiteral("Reveal for 30 seconds");
    if (eye_->toolTip() != eyeTip) {
        eye_->setIcon(AppIcons::icon(
            AppIcons::Ref(revealed ? "visibility_off" : "visibility"), AppTheme::current().colors.onSurfaceVariant));
        eye_->setToolTip(eyeTip);
        eye_->setAccessibleName(eyeTip);
    }
    eye_->setEnabled(!busy);
    copy_->setEnabled(!busy);
    // Without admin rights the menu can only hold Download, which is enabled only with canReveal,
    // so the button is hidden when neither applies.
    more_->setVisible(card_->isAdmin() || cred.canReveal);
    more_->setEnabled(!busy);
}

// Download is always listed. It is disabled once the file has been downloaded (with when, as its
// detail) or when the value can't be revealed. Rotate needs an admin who can manage an
// "admin"-kind credential on an instance whose rotation isn't "none". Share needs the credential
// to be active. Revoke needs a temporary credential not yet revoked.
QList<CredentialRow::MenuItem> CredentialRow::menuItems() const
{
    const DatabaseCredential& cred = credential_;
    const bool admin = card_->isAdmin();
    QList<MenuItem> items;
    items.append({QStringLiteral("download"), QStringLiteral("Download once"), cred.canReveal && !cred.downloadedAt,
        cred.downloadedAt ? QStringLiteral("Downloaded ") + formatTimestamp(*cred.downloadedAt) : QString()});
    const bool rotatable
        = admin && cred.canManage && cred.kind == QLatin1String("admin") && instance_.rotation != QLatin1String("none");
    if (rotatable)
        items.append({QStringLiteral("rotate"), QStringLiteral("Rotate"), true});
    if (admin && cred.canManage && cred.active)
        items.append({QStringLiteral("share"), QStringLiteral("Share…"), true});
    if (admin && cred.canManage && cred.isTemporary() && !cred.revokedAt)
        items.append({QStringLiteral("revoke"), QStringLiteral("Revoke now"), true});
    return items;
}

void CredentialRow::fillMenu()
{
    const ColorScheme& c = AppTheme::current().colors;
    menu_->clear();
    for (const MenuItem& item : menuItems()) {
        // Picks the icon by value; anything other than download, rotate or share falls through to
        // "block", the icon used for revoke.
        const char* icon = item.value == QLatin1String("download") ? "download"
            : item.value == QLatin1String("rotate")                ? "autorenew"
            : item.value == QLatin1String("share")                 ? "group_add"
                                                                   : "block";
        QString text = item.label;
        if (!item.detail.isEmpty())
            text += QLatin1Char('\t') + item.detail;
        QAction* action = menu_->addAction(AppIcons::icon(AppIcons::Ref(icon), c.onSurfaceVariant), text);
        action->setData(item.value);
        action->setEnabled(item.enabled);
    }
}
