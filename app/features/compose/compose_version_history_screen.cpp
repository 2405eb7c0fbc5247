/*
 * Shows the past versions of one Compose file under its current content, lets the user tick two
 * rows to open a line diff of them, and restores a past version after a confirmation. The list
 * model puts the current content at row 0 and the versions below it; the delegate paints each row
 * and turns clicks and keys into toggle and restore signals that the screen handles. The screen
 * holds the chosen ids, the restoring flag and whether any restore succeeded, and switches a
 * stacked body between a spinner, the list and one message page as loads finish. Its own back
 * button hands the restore flag to the navigator when it pops.
 */
#include "features/compose/compose_version_history_screen.h"

#include "api/api_exception.h"
#include "api/compose_api.h"
#include "api/run_detached.h"
#include "features/compose/compose_diff_screen.h"
#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/flush_column.h"
#include "widgets/focus_keeper.h"
#include "widgets/page_navigator.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace compose_version_history_screen {
namespace {

// Height of a version row; the current row is 9 pixels taller to make room for its divider (see
// sizeHint).
constexpr int rowHeight = 64;
constexpr int buttonSize = 40;

// Title of row 0, built from the file itself: version 7 gives "Current (v7)".
QString currentTitle(const ComposeFile& file)
{
    return QStringLiteral("Current (v") + QString::number(file.version) + QLatin1Char(')');
}

// Title of a past version: number 3 named "x" gives "v3 — x".
QString versionTitle(const ComposeFileVersionSummary& v)
{
    return QLatin1Char('v') + QString::number(v.versionNumber) + QStringLiteral(" — ") + v.name;
}

// Plain text, so error messages and other server text show literally rather than as rich text;
// word wrap lets long failure messages break across lines.
QLabel* centred(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* label = AppText::label(text, style, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace
} // namespace compose_version_history_screen

// ---- model

ComposeHistoryModel::ComposeHistoryModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

// A full reset, because both the row count and row 0's title and subtitle, taken from the stored
// file, can change.
void ComposeHistoryModel::setRows(const ComposeFile& file, QList<ComposeFileVersionSummary> versions)
{
    beginResetModel();
    file_ = file;
    versions_ = std::move(versions);
    endResetModel();
}

// Only the chosen flag changes, so one dataChanged over every row repaints the boxes without
// resetting the view; an empty model is skipped because index(-1) would be invalid.
void ComposeHistoryModel::setChosen(const QStringList& ids)
{
    chosen_ = ids;
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {ChosenRole});
}

// One row per version plus the Current row; with no versions the model is empty rather than
// showing Current alone, and a valid parent gives 0 because the list is flat.
int ComposeHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || versions_.isEmpty() ? 0 : int(versions_.size()) + 1;
}

QVariant ComposeHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Row 0 is the current content; row r from 1 on shows versions_[r - 1], so row 1 is the first
    // version returned.
    const bool current = index.row() == 0;
    // Row 0 carries the fixed currentId, so it can be chosen and compared like any version.
    const QString id = current ? QString::fromLatin1(currentId) : versions_[index.row() - 1].id;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return current ? compose_version_history_screen::currentTitle(file_)
                       : compose_version_history_screen::versionTitle(versions_[index.row() - 1]);
    case SubtitleRole:
        return current ? QStringLiteral("Updated ") + formatExactTimestamp(file_.updatedAt.toLocalTime())
                       : formatExactTimestamp(versions_[index.row() - 1].createdAt.toLocalTime());
    case IdRole:
        return id;
    case CurrentRole:
        return current;
    case ChosenRole:
        // A row shows as ticked when its id is among the chosen ids.
        return chosen_.contains(id);
    default:
        return {};
    }
}

// ---- delegate

ComposeHistoryDelegate::ComposeHistoryDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// Only stores what paint reads; the caller has to repaint the viewport itself.
void ComposeHistoryDelegate::setRestoring(bool restoring, int spinAngle)
{
    restoring_ = restoring;
    spinAngle_ = spinAngle;
}

// A 40-pixel square, 8 pixels in from the row's right edge and centred vertically: a row spanning
// x up to 399 and y 0 to 63 gives (351, 12, 40, 40). paint and editorEvent both use it, so the
// drawn button and the click area match.
QRect ComposeHistoryDelegate::restoreRect(const QRect& row)
{
    return {row.right() - 8 - compose_version_history_screen::buttonSize,
        row.top() + (row.height() - compose_version_history_screen::buttonSize) / 2,
        compose_version_history_screen::buttonSize, compose_version_history_screen::buttonSize};
}

QSize ComposeHistoryDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The current row carries the divider under it.
    return {200,
        index.data(ComposeHistoryModel::CurrentRole).toBool() ? compose_version_history_screen::rowHeight + 9
                                                              : compose_version_history_screen::rowHeight};
}

void ComposeHistoryDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& c = AppTheme::current().colors;
    const bool current = index.data(ComposeHistoryModel::CurrentRole).toBool();
    QRect row = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The divider is drawn 4 pixels above the bottom of the 73-pixel current row, and the row is
    // then cut back to 64 so hover, focus ring and content sit above it.
    if (current) {
        p->fillRect(QRect(row.left(), row.bottom() - 4, row.width(), 1), c.outlineVariant);
        row.setHeight(compose_version_history_screen::rowHeight);
    }
    // A faint white wash marks the row under the pointer; it needs the view's mouse tracking.
    if (option.state & QStyle::State_MouseOver)
        p->fillRect(row, QColor(255, 255, 255, 12));
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(c.primary, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(row).adjusted(2, 2, -2, -2), 6, 6);
    }

    // The check box, drawn like the theme's: an outlined square, filled with a tick when chosen.
    const QRect box(row.left() + 16, row.top() + (row.height() - 18) / 2, 18, 18);
    // A ticked box is a filled rounded square with a three-point tick in box coordinates; an
    // unticked one is only outlined.
    const bool chosen = index.data(ComposeHistoryModel::ChosenRole).toBool();
    if (chosen) {
        p->setPen(Qt::NoPen);
        p->setBrush(c.primary);
        p->drawRoundedRect(QRectF(box), 3, 3);
        p->setPen(QPen(c.onPrimary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {QPointF(box.left() + 4, box.top() + 9.5), QPointF(box.left() + 7.5, box.top() + 13),
            QPointF(box.left() + 14, box.top() + 5.5)};
        p->drawPolyline(tick, 3);
    } else {
        p->setPen(QPen(c.onSurfaceVariant, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 2, 2);
    }
    // Used only for the icon's device pixel ratio; with no widget the ratio is 1.0.
    const QWidget* widget = option.widget;

    const int textLeft = box.right() + 16;
    // The current row has no restore button, so its text runs to 16 pixels from the edge; the
    // other rows stop 8 pixels left of the button.
    const int textRight = current ? row.right() - 16 : restoreRect(row).left() - 8;
    const TextStyle title = AppText::bodyLarge();
    const TextStyle subtitle = AppText::bodyMedium().withColor(c.onSurfaceVariant);
    // Title from 10 to 34 and subtitle from 34 to 54 within the 64-pixel row, each elided on the
    // right to fit the width.
    const QRect titleRect(textLeft, row.top() + 10, textRight - textLeft, 24);
    const QRect subtitleRect(textLeft, row.top() + 34, textRight - textLeft, 20);
    p->setFont(title.font);
    p->setPen(c.onSurface);
    p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(title.font).elidedText(index.data().toString(), Qt::ElideRight, titleRect.width()));
    p->setFont(subtitle.font);
    p->setPen(subtitle.color);
    p->drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(subtitle.font)
            .elidedText(
                index.data(ComposeHistoryModel::SubtitleRole).toString(), Qt::ElideRight, subtitleRect.width()));

    if (!current) {
        const QRect button = restoreRect(row);
        // While a restore runs, every past row's button becomes a 270° arc; Qt takes angles in
        // sixteenths of a degree, and negating the growing spinAngle_ turns the arc clockwise.
        if (restoring_) {
            const QRectF arc = QRectF(button.center().x() - 8, button.center().y() - 8, 16, 16);
            p->setPen(QPen(c.primary, 2, Qt::SolidLine, Qt::RoundCap));
            p->drawArc(arc, -spinAngle_ * 16, 270 * 16);
        } else {
            const QPixmap icon = AppIcons::pixmap(AppIcons::Ref("restore"), c.onSurfaceVariant, AppBar::iconSize,
                widget ? widget->devicePixelRatioF() : 1.0);
            p->drawPixmap(button.center().x() - AppBar::iconSize / 2, button.center().y() - AppBar::iconSize / 2, icon);
        }
    }
    p->restore();
}

bool ComposeHistoryDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Rows are toggled here, since the view has selection turned off. A left release on a past
    // row's button asks to restore version row - 1, and is swallowed while a restore runs; any
    // other left release toggles the row.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const bool current = index.data(ComposeHistoryModel::CurrentRole).toBool();
        if (!current && restoreRect(option.rect).contains(mouse->position().toPoint())) {
            if (!restoring_)
                emit restoreRequested(index.row() - 1);
            return true;
        }
        emit toggleRequested(index.data(ComposeHistoryModel::IdRole).toString());
        return true;
    }
    // A double click is consumed so the view takes no action of its own; the releases around it
    // each toggle the row.
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Space and Enter toggle the focused row; the keyboard reaches restore through the context
        // menu instead.
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit toggleRequested(index.data(ComposeHistoryModel::IdRole).toString());
            return true;
        }
    }
    return false;
}

// ---- page

ComposeVersionHistoryScreen::ComposeVersionHistoryScreen(ApiClient* client, ComposeFile file, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , file_(std::move(file))
{
    auto* layout = flushColumn(this);
    // The bar's own back button pops without a value; this page's returns whether a restore ran.
    auto* bar = new AppBar(this, file_.name + QStringLiteral(" — history"));
    // The page's own back button, because the bar's built-in one pops without a value.
    back_ = AppBar::iconButton(AppIcons::Ref("arrow_back"), QStringLiteral("Back"), bar);
    back_->setIcon(AppIcons::icon(AppIcons::Ref("arrow_back"), AppTheme::current().colors.onSurface));
    FocusKeeper::keepOut(back_);
    bar->row()->setContentsMargins(4, 0, 8, 0);
    bar->row()->insertWidget(0, back_);
    bar->row()->insertSpacing(1, 8);
    // The popped value is changed_, true once any restore has succeeded on this page.
    connect(back_, &QToolButton::clicked, this, [this] {
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop(changed_);
    });
    layout->addWidget(bar);

    auto* bodyHost = new QWidget(this);
    // The stacked body holds the loading page and the list page for good, plus at most one message
    // page (see showState).
    body_ = new QStackedLayout(bodyHost);
    loading_ = new QWidget(bodyHost);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);

    listPage_ = new QWidget(bodyHost);
    auto* listLayout = new QVBoxLayout(listPage_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    model_ = new ComposeHistoryModel(this);
    delegate_ = new ComposeHistoryDelegate(this);
    list_ = new QListView(listPage_);
    list_->setObjectName(QStringLiteral("versionList"));
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setFrameShape(QFrame::NoFrame);
    // The choice lives in chosen_ and is drawn by the delegate, not by the view's selection.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMouseTracking(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    listLayout->addWidget(list_);
    body_->addWidget(listPage_);
    layout->addWidget(bodyHost, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 16);
    compare_ = new QPushButton(this);
    AppTheme::setRole(compare_, "filled");
    compare_->setIcon(AppIcons::icon(AppIcons::Ref("compare"), AppTheme::current().colors.onPrimary));
    compare_->setIconSize(QSize(18, 18));
    footer->addWidget(compare_, 1);
    layout->addLayout(footer);
    // Starts disabled with the prompt text, since nothing is chosen yet.
    updateCompareButton();

    connect(delegate_, &ComposeHistoryDelegate::toggleRequested, this, &ComposeVersionHistoryScreen::toggleSelected);
    connect(delegate_, &ComposeHistoryDelegate::restoreRequested, this, [this](int row) {
        // The row comes from the delegate, so it is checked against the versions before use.
        if (row >= 0 && row < model_->versions().size())
            runDetached(restore(model_->versions()[row]));
    });
    // The restore button from the keyboard: the row's context menu.
    connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click uses the row under the pointer; a menu key, whose point may miss every
        // row, falls back to the current row. The Current row and a running restore get no menu.
        const QModelIndex index = list_->indexAt(at).isValid() ? list_->indexAt(at) : list_->currentIndex();
        if (!index.isValid() || index.row() == 0 || restoring_)
            return;
        QMenu menu(this);
        QAction* restore
            = menu.addAction(AppIcons::icon(AppIcons::Ref("restore"), AppTheme::current().colors.onSurface),
                QStringLiteral("Restore this version"));
        // The menu opens over the row's centre; view row r maps to version r - 1.
        if (menu.exec(list_->viewport()->mapToGlobal(list_->visualRect(index).center())) == restore)
            runDetached(this->restore(model_->versions()[index.row() - 1]));
    });
    connect(compare_, &QPushButton::clicked, this, [this] { runDetached(compare()); });
    // 20 degrees every 50 ms: one full turn in 18 ticks, 0.9 seconds.
    spin_.setInterval(50);
    connect(&spin_, &QTimer::timeout, this, [this] {
        spinAngle_ = (spinAngle_ + 20) % 360;
        delegate_->setRestoring(restoring_, spinAngle_);
        list_->viewport()->update();
    });

    runDetached(load());
}

void ComposeVersionHistoryScreen::showState(QWidget* state)
{
    // A message page lives only until another state is shown, when it is removed and deleted
    // later; showing the same message again keeps it.
    if (message_ && message_ != state) {
        body_->removeWidget(message_);
        message_->deleteLater();
        message_ = nullptr;
    }
    // Loading and list pages are already in the stack and are only made current, never added
    // again.
    if (state != loading_ && state != listPage_) {
        message_ = state;
        body_->addWidget(state);
    }
    body_->setCurrentWidget(state);
}

QCoro::Task<void> ComposeVersionHistoryScreen::load()
{
    showState(loading_);
    // The compare button is hidden while loading and shown again once versions arrive.
    compare_->hide();
    // Success fills the list; failure replaces the body with a centred error message.
    auto run = runLoad(
        loads_, this, client_->listComposeFileVersions(file_.id),
        [this](QList<ComposeFileVersionSummary> versions) { showVersions(versions); },
        [this](std::exception_ptr failure) {
            showState(compose_version_history_screen::centred(
                QStringLiteral("Failed to load history: ") + errorText(failure), AppText::bodyLarge(), this));
        });
    co_await std::move(run);
}

void ComposeVersionHistoryScreen::showVersions(const QList<ComposeFileVersionSummary>& versions)
{
    model_->setRows(file_, versions);
    // The model reset is followed by the chosen ids again, so ticks survive a reload.
    model_->setChosen(chosen_);
    // With no past versions an explanatory page is shown instead of the list.
    if (versions.isEmpty()) {
        auto* empty = new QWidget(this);
        auto* column = new QVBoxLayout(empty);
        column->addStretch(1);
        column->addWidget(compose_version_history_screen::centred(
            QStringLiteral("No past versions yet."), AppText::titleMedium(), empty));
        column->addWidget(compose_version_history_screen::centred(
            QStringLiteral("Editing and saving this file will start building history."),
            AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant), empty));
        column->addStretch(1);
        showState(empty);
    } else {
        showState(listPage_);
    }
    compare_->show();
    updateCompareButton();
}

void ComposeVersionHistoryScreen::updateCompareButton()
{
    // Compare is enabled only with exactly two rows chosen.
    const bool two = chosen_.size() == 2;
    compare_->setText(two ? QStringLiteral("Compare selected") : QStringLiteral("Select 2 versions to compare"));
    compare_->setEnabled(two);
}

void ComposeVersionHistoryScreen::toggleSelected(const QString& id)
{
    if (chosen_.contains(id)) {
        chosen_.removeAll(id);
    } else {
        // At most two stay chosen: picking a third drops the earliest, so [A, B] plus C gives [B,
        // C].
        if (chosen_.size() >= 2)
            chosen_.removeFirst();
        chosen_.append(id);
    }
    model_->setChosen(chosen_);
    updateCompareButton();
}

// In row order; only Current carries its text, and the versions are left empty so contentFor
// fetches them when compared.
QList<ComposeVersionHistoryScreen::Snapshot> ComposeVersionHistoryScreen::snapshots() const
{
    QList<Snapshot> out{{QString::fromLatin1(ComposeHistoryModel::currentId),
        compose_version_history_screen::currentTitle(file_), file_.content}};
    for (const ComposeFileVersionSummary& v : model_->versions())
        out.append({v.id, compose_version_history_screen::versionTitle(v), std::nullopt});
    return out;
}

// The current text comes from memory; any other id is fetched from the control plane.
QCoro::Task<QString> ComposeVersionHistoryScreen::contentFor(QString id)
{
    if (id == QLatin1String(ComposeHistoryModel::currentId))
        co_return file_.content;
    auto task = client_->getComposeFileVersion(file_.id, id);
    const ComposeFileVersion version = co_await std::move(task);
    co_return version.content;
}

QCoro::Task<void> ComposeVersionHistoryScreen::compare()
{
    if (chosen_.size() != 2)
        co_return;
    const QList<Snapshot> all = snapshots();
    const auto position = [&all](const QString& id) {
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].id == id)
                return i;
        }
        return qsizetype(-1);
    };
    // Positions follow the rows: Current at 0, versions below in returned order. An id missing
    // from the list ends the compare without a message.
    const qsizetype pa = position(chosen_[0]), pb = position(chosen_[1]);
    if (pa < 0 || pb < 0)
        co_return;
    const Snapshot& a = all[pa];
    const Snapshot& b = all[pb];
    // The current content is always the newer side; of two versions the one further down is older.
    const bool aIsOlder = b.id == QLatin1String(ComposeHistoryModel::currentId)
        || (a.id != QLatin1String(ComposeHistoryModel::currentId) && pa > pb);
    // For example, chosen ids at positions 3 and 1: pa 3 > pb 1, so the first is older. If either
    // side is Current, Current is the newer one.
    const Snapshot older = aIsOlder ? a : b;
    const Snapshot newer = aIsOlder ? b : a;

    // The page can be destroyed during each await; the guard is checked after every one before
    // touching members.
    QPointer<ComposeVersionHistoryScreen> guard(this);
    QString olderText, newerText;
    try {
        if (older.content) {
            olderText = *older.content;
        } else {
            auto task = contentFor(older.id);
            olderText = co_await std::move(task);
        }
        if (!guard)
            co_return;
        if (newer.content) {
            newerText = *newer.content;
        } else {
            auto task = contentFor(newer.id);
            newerText = co_await std::move(task);
        }
    } catch (const std::exception& e) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to load versions: ") + errorText(e));
        co_return;
    }
    if (!guard)
        co_return;
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    // The diff page receives both labels and texts, older on the left.
    auto* page = new ComposeDiffScreen(older.label, olderText, newer.label, newerText);
    auto push = navigator->push(page);
    co_await std::move(push);
}

// Keeps the flag, the delegate's copy, the spinner timer and the repaint in step.
void ComposeVersionHistoryScreen::setRestoring(bool restoring)
{
    restoring_ = restoring;
    delegate_->setRestoring(restoring, spinAngle_);
    if (restoring)
        spin_.start();
    else
        spin_.stop();
    list_->viewport()->update();
}

QCoro::Task<void> ComposeVersionHistoryScreen::restore(ComposeFileVersionSummary version)
{
    // Checked before the dialog and again after it, because another restore can start while the
    // dialog is open.
    if (restoring_)
        co_return;
    QPointer<ComposeVersionHistoryScreen> guard(this);
    auto* dialog = new ConfirmDialog(
        QStringLiteral("Restore version ") + QString::number(version.versionNumber) + QLatin1Char('?'),
        QStringLiteral("This replaces the current content with this version. The current content is kept in history "
                       "and can be restored again."),
        QStringLiteral("Restore"), FootAction::Irreversible, this);
    auto ask = showDialog(dialog);
    const int answer = co_await std::move(ask);
    if (!guard)
        co_return;
    // The dialog is released only after its answer is read.
    dialog->deleteLater();
    if (answer != QDialog::Accepted || restoring_)
        co_return;
    setRestoring(true);
    try {
        auto task = client_->restoreComposeFileVersion(file_.id, version.id);
        ComposeFile restored = co_await std::move(task);
        if (!guard)
            co_return;
        // Marks that the back button will report a change.
        changed_ = true;
        // The restore answers the file as it now is: the Current row and snapshot follow it.
        file_ = std::move(restored);
        // The chosen ticks are cleared because the Current row's content has just been replaced.
        chosen_.clear();
        model_->setChosen(chosen_);
        updateCompareButton();
        SnackBar::show(this, QStringLiteral("Restored version ") + QString::number(version.versionNumber) + '.');
        // The version list is reloaded from the control plane.
        runDetached(load());
    } catch (const std::exception& e) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to restore: ") + errorText(e));
    }
    // The spinner stops after success or failure, as long as the page still exists.
    if (guard)
        setRestoring(false);
}
