/*
 * Shows a Git report as a grid of applications by environment, in one of two views over the same
 * GitMatrixModel. One view is a table whose columns stretch to share the width; the other is a
 * list of cards, one per application. chooseLayout picks between them whenever the data or the
 * widget's width changes. Both delegates measure and paint through TileLayout, with layoutCell and
 * layoutLatest placing the lines, so a row's height always matches what is drawn. A click or
 * activation on an environment opens a CellDetailsDialog, which passes any "Open deployment" on to
 * the callback given at construction.
 */
#include "features/deployments/git_environment_matrix.h"

#include "features/deployments/git_cell_details_dialog.h"
#include "features/deployments/tile_painting.h"
#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/commit_lines.h"
#include "widgets/show_dialog.h"
#include "widgets/status_pill.h"

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

namespace git_environment_matrix {

// The columns share the table's width, none narrower than `columnMinimum`; below that (or 720 pixels)
// the cards show instead.
constexpr int columnMinimum = 112, cardLabelWidth = 96, tableFrom = 720;

// A healthy cell gets no fill: the invalid colour it returns tells callers to skip fillRect. Every
// other tone is drawn at 6% opacity.
QColor tint(StatusTone tone)
{
    if (tone == StatusTone::Healthy)
        return {};
    QColor c = toneColor(tone);
    c.setAlphaF(0.06);
    return c;
}

// Lays out one environment cell's lines at the layout's current position.
void layoutCell(TileLayout& layout, const GitReportApp& app, const QString& environment, qreal dpr)
{
    const QColor muted = tile_fonts::muted();
    // The representative row speaks for the whole cell. Without one, the cell reads "not
    // deployed".
    const auto rep = app.representative(environment);
    if (!rep) {
        layout.line();
        layout.text(QStringLiteral("— not deployed"), tile_fonts::small(), muted, true);
        return;
    }
    const StatusTone tone = gitStatusTone(rep->status);
    layout.line(6);
    layout.pixmap(AppIcons::pixmap(gitStatusIcon(rep->status), toneColor(tone), 16, dpr), 16);
    layout.text(rep->deployedCommit.isEmpty() ? QStringLiteral("nothing yet") : shortCommit(rep->deployedCommit),
        tile_fonts::mono(12), tile_fonts::onSurface(), true);
    if (rep->deployedAt)
        layout.wrapped(QStringLiteral("deployed ") + formatTimestamp(*rep->deployedAt), tile_fonts::small(), muted);
    layout.wrapped(cellStatusText(*rep), tile_fonts::small(), toneColor(tone));
    // When an environment has several rows, a last line counts the servers and says whether they
    // run different commits.
    const qsizetype count = environmentRows(app, environment).size();
    if (count > 1) {
        if (app.serversDiffer(environment))
            layout.wrapped(QString::number(count) + QStringLiteral(" servers · on different commits"),
                tile_fonts::small(), QColor::fromRgba(0xFFE0A93B));
        else
            layout.wrapped(QString::number(count) + QStringLiteral(" servers"), tile_fonts::small(), muted);
    }
}

void layoutLatest(TileLayout& layout, const GitReportApp& app)
{
    // Each ref gets one block: the ref's name, its short latest commit and, when known, when it
    // was committed.
    const auto latest = app.latestByRef();
    if (latest.isEmpty()) {
        layout.line();
        layout.text(QStringLiteral("—"), tile_fonts::body(), tile_fonts::onSurface());
        return;
    }
    for (const auto& [ref, row] : latest) {
        layout.line(0);
        layout.text(ref + QStringLiteral("  "), tile_fonts::small(), tile_fonts::muted());
        layout.text(shortCommit(row.latestCommit), tile_fonts::mono(12), tile_fonts::onSurface(), true);
        if (row.latestCommitInfo)
            layout.wrapped(QStringLiteral("committed ") + formatTimestamp(row.latestCommitInfo->date),
                tile_fonts::small(), tile_fonts::muted());
    }
}

void paintFocus(QPainter* p, const QStyleOptionViewItem& option, const QRect& box)
{
    // Only the focused item gets the 2-pixel primary-coloured outline. The outline is inset by 1
    // so the pen stays inside the box.
    if (!(option.state & QStyle::State_HasFocus))
        return;
    p->save();
    p->setPen(QPen(AppTheme::current().colors.primary, 2));
    p->setBrush(Qt::NoBrush);
    p->drawRect(box.adjusted(1, 1, -1, -1));
    p->restore();
}

} // namespace git_environment_matrix

// Applications by row, environments by column after the name and "Latest in Git".
class GitMatrixModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void set(QList<GitReportApp> apps, QStringList environments)
    {
        // The model is reset because both the rows and the number of columns can change.
        beginResetModel();
        apps_ = std::move(apps);
        environments_ = std::move(environments);
        endResetModel();
    }
    const GitReportApp& app(int row) const { return apps_.at(row); }
    const QStringList& environments() const { return environments_; }
    // The environment of a column, none for the first two.
    std::optional<QString> environmentAt(int column) const
    {
        // Columns 0 and 1 are the name and "Latest in Git". For example, with three environments,
        // column 4 is environments_[2] and column 5 has none.
        if (column < 2 || column - 2 >= environments_.size())
            return std::nullopt;
        return environments_.at(column - 2);
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(apps_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(environments_.size()) + 2;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= apps_.size())
            return {};
        // Only display and accessible text are answered. The delegates paint from app() instead,
        // so these joined lines serve screen readers and plain text use.
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return {};
        const GitReportApp& a = apps_.at(index.row());
        if (index.column() == 0)
            return a.name;
        if (index.column() == 1)
            return latestCellLines(a).join(QLatin1Char('\n'));
        // value() gives an empty environment for a column past the list instead of failing.
        return environmentCellLines(a, environments_.value(index.column() - 2)).join(QLatin1Char('\n'));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (section == 0)
            return QStringLiteral("API");
        if (section == 1)
            return QStringLiteral("Latest in Git");
        return environmentLabel(environments_.value(section - 2));
    }

private:
    QList<GitReportApp> apps_;
    QStringList environments_;
};

namespace git_environment_matrix {

class CellDelegate final : public QStyledItemDelegate {
public:
    CellDelegate(const GitMatrixModel* model, QTableView* table)
        : QStyledItemDelegate(table)
        , model_(model)
        , table_(table)
    {
    }

    TileLayout layout(const QModelIndex& index, const QRect& r, qreal dpr) const
    {
        // Leaves 10 pixels of padding on every side of the cell.
        TileLayout l(r.left() + 10, r.top() + 10, r.width() - 20);
        const GitReportApp& app = model_->app(index.row());
        if (index.column() == 0) {
            l.wrapped(app.name, tile_fonts::title(), tile_fonts::onSurface());
        } else if (index.column() == 1) {
            layoutLatest(l, app);
        } else {
            layoutCell(l, app, model_->environments().value(index.column() - 2), dpr);
        }
        l.finish();
        return l;
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // As tall as the cell's lines wrapped at its column's width.
        const int w = std::max(table_->columnWidth(index.column()), columnMinimum);
        // The cell is measured at its column's width, but at least columnMinimum, in a 1000-tall
        // box so its lines have room to wrap. Another 10 pixels below the last line match the top
        // padding.
        return {w, layout(index, QRect(0, 0, w, 1000), 1.0).bottom() + 10};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only environment cells with a representative row get a tone tint; the name and latest
        // columns never do.
        if (const auto env = model_->environmentAt(index.column())) {
            if (const auto rep = model_->app(index.row()).representative(*env)) {
                const QColor fill = tint(gitStatusTone(rep->status));
                if (fill.isValid())
                    p->fillRect(option.rect, fill);
            }
        }
        // The device's pixel ratio is passed so the status icons' pixmaps match the screen they
        // are drawn on.
        layout(index, option.rect, p->device()->devicePixelRatioF()).paint(p);
        paintFocus(p, option, option.rect);
    }

private:
    const GitMatrixModel* model_;
    const QTableView* table_;
};

class CardDelegate final : public QStyledItemDelegate {
public:
    CardDelegate(const GitMatrixModel* model, QObject* parent)
        : QStyledItemDelegate(parent)
        , model_(model)
    {
    }

    struct Card {
        TileLayout layout;
        QList<std::pair<QRect, QString>> cells; // each environment line and its environment
    };

    // Lays out a whole card in `r`: the name, the latest commits, then, for each environment, a
    // label on the left and the cell's lines to its right. As a side effect, each environment's
    // cell layout is appended to cellLayouts_. Every caller clears that list first, so it holds
    // exactly this card's cells.
    Card card(int row, const QRect& r, qreal dpr) const
    {
        const GitReportApp& app = model_->app(row);
        const QRect box = r.adjusted(0, 6, 0, -6);
        Card c{TileLayout(box.left() + 16, box.top() + 12, box.width() - 32), {}};
        TileLayout& l = c.layout;
        l.line();
        l.text(app.name, tile_fonts::title(), tile_fonts::onSurface(), true);
        l.gap(4);
        layoutLatest(l, app);
        for (const QString& env : model_->environments()) {
            // An environment with an empty name is left out unless the application has rows in it.
            if (env.isEmpty() && environmentRows(app, env).isEmpty())
                continue;
            l.gap(8);
            const int top = l.bottom();
            l.line();
            l.text(environmentLabel(env), tile_fonts::label(), tile_fonts::muted(), false, cardLabelWidth);
            // The cell's lines sit right of the label column.
            TileLayout cell(box.left() + 16 + cardLabelWidth + 8, top, box.width() - 32 - cardLabelWidth - 8);
            layoutCell(cell, app, env, dpr);
            cell.finish();
            l.finish();
            // Each environment block is as tall as the taller of its label and its cell lines. The
            // stored rectangle adds 4 pixels above and below and 8 at the sides, and serves as
            // both the tint area and the click target.
            const int bottom = qMax(l.bottom(), cell.bottom());
            c.cells.append({QRect(box.left() + 8, top - 4, box.width() - 16, bottom - top + 8), env});
            cellLayouts_.append(cell);
            // Moves the main layout down to the block's bottom, so the next environment starts
            // below this one's cell lines even when they ran past the label.
            l.gap(bottom - l.bottom());
        }
        l.finish();
        return c;
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The list is cleared because card() appends to it; sizeHint only needs the card's height.
        cellLayouts_.clear();
        // As wide as the list's viewport is now, less a vertical scroll bar that shows: a card never
        // reaches past the right edge (the list lays its cards out again when the viewport narrows).
        const auto* view = qobject_cast<const QAbstractItemView*>(parent());
        const int room = view ? view->viewport()->width() : option.rect.width();
        // The card is at least 200 wide, and a viewport that has no width yet is treated as 400.
        const int w = qMax(200, room > 0 ? room : 400);
        const Card c = card(index.row(), QRect(0, 0, w, 2000), 1.0);
        // The height adds 12 of padding under the last line and the 6 by which the card's box is
        // inset at the bottom.
        return {w, c.layout.bottom() + 12 + 6};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Cleared so that only this card's cell layouts are painted below.
        cellLayouts_.clear();
        const ColorScheme& colors = AppTheme::current().colors;
        const Card c = card(index.row(), option.rect, p->device()->devicePixelRatioF());
        const QRect box = option.rect.adjusted(0, 6, 0, -6);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(colors.outlineVariant, 1));
        p->setBrush(colors.surfaceContainer);
        p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        const GitReportApp& app = model_->app(index.row());
        for (const auto& [rect, env] : c.cells)
            if (const auto rep = app.representative(env)) {
                const QColor fill = tint(gitStatusTone(rep->status));
                if (fill.isValid())
                    p->fillRect(rect, fill);
            }
        p->restore();
        c.layout.paint(p);
        // The cell lines are painted after restore(), on top of the card's background and tints.
        for (const TileLayout& cell : cellLayouts_)
            cell.paint(p);
        paintFocus(p, option, box);
    }
    // A click on an environment's line opens that cell.
    bool editorEvent(
        QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        // Only left-button releases are handled, and only when a handler is set. Once handled, the
        // release is consumed even if it falls outside every environment line.
        if (event->type() != QEvent::MouseButtonRelease || !onCell)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (const auto env = environmentAt(index.row(), option.rect, mouse->position().toPoint()))
            onCell(index.row(), *env);
        return true;
    }
    std::function<void(int, const QString&)> onCell;

    // The environment of the line at `pos` inside the card of `row` drawn in `rect`.
    std::optional<QString> environmentAt(int row, const QRect& rect, const QPoint& pos) const
    {
        cellLayouts_.clear();
        // The card is laid out again at the painted rectangle to recover the line rectangles that
        // paint used, then the click is tested against them.
        const Card c = card(row, rect, 1.0);
        for (const auto& [r, env] : c.cells)
            if (r.contains(pos))
                return env;
        return std::nullopt;
    }

private:
    const GitMatrixModel* model_;
    mutable QList<TileLayout> cellLayouts_;
};

} // namespace git_environment_matrix

QList<GitReportRow> environmentRows(const GitReportApp& app, const QString& environment)
{
    // Finds the environment by comparing keys one by one; an environment with no entry gives an
    // empty list.
    for (const auto& [env, rows] : app.rowsByEnvironment)
        if (env == environment)
            return rows;
    return {};
}

QString cellStatusText(const GitReportRow& row)
{
    if (row.status == QLatin1String("up_to_date"))
        return QStringLiteral("Up to date");
    if (row.status == QLatin1String("error"))
        return QStringLiteral("Can't check");
    if (row.status == QLatin1String("not_deployed"))
        return QStringLiteral("No commit deployed yet");
    // Any status not matched above reads as behind, led by gapLabel's text when it returns one.
    // "pending" also says that an update is waiting.
    const QString gap = gapLabel(row);
    QString text = gap.isEmpty() ? QStringLiteral("Behind") : gap + QStringLiteral(" behind");
    if (row.status == QLatin1String("pending"))
        text += QStringLiteral(" · update waiting");
    return text;
}

// Statuses not named here, "pending" and "not_deployed" among them, are neutral.
StatusTone gitStatusTone(const QString& status)
{
    if (status == QLatin1String("up_to_date"))
        return StatusTone::Healthy;
    if (status == QLatin1String("behind"))
        return StatusTone::Warning;
    if (status == QLatin1String("error"))
        return StatusTone::Failed;
    return StatusTone::Neutral;
}

// Any status not named here, "behind" among them, gets the warning icon.
AppIcons::Ref gitStatusIcon(const QString& status)
{
    if (status == QLatin1String("up_to_date"))
        return AppIcons::Ref("check_circle");
    if (status == QLatin1String("pending"))
        return AppIcons::Ref("hourglass_empty");
    if (status == QLatin1String("error"))
        return AppIcons::Ref("error");
    if (status == QLatin1String("not_deployed"))
        return AppIcons::Ref("remove_circle_outline");
    return AppIcons::Ref("warning");
}

// Gives the same lines as layoutCell but as plain text without the icon; the table model uses it
// for display and accessible text.
QStringList environmentCellLines(const GitReportApp& app, const QString& environment)
{
    const auto rep = app.representative(environment);
    if (!rep)
        return {QStringLiteral("— not deployed")};
    QStringList lines;
    lines << (rep->deployedCommit.isEmpty() ? QStringLiteral("nothing yet") : shortCommit(rep->deployedCommit));
    if (rep->deployedAt)
        lines << QStringLiteral("deployed ") + formatTimestamp(*rep->deployedAt);
    lines << cellStatusText(*rep);
    const qsizetype count = environmentRows(app, environment).size();
    if (count > 1)
        lines << QString::number(count)
                + (app.serversDiffer(environment) ? QStringLiteral(" servers · on different commits")
                                                  : QStringLiteral(" servers"));
    return lines;
}

// Gives the same lines as layoutLatest as plain text, with each ref and its commit on one line.
QStringList latestCellLines(const GitReportApp& app)
{
    const auto latest = app.latestByRef();
    if (latest.isEmpty())
        return {QStringLiteral("—")};
    QStringList lines;
    for (const auto& [ref, row] : latest) {
        lines << ref + QStringLiteral("  ") + shortCommit(row.latestCommit);
        if (row.latestCommitInfo)
            lines << QStringLiteral("committed ") + formatTimestamp(row.latestCommitInfo->date);
    }
    return lines;
}

std::optional<QString> previousEnvironment(
    const GitReportApp& app, const QStringList& environments, const QString& environment)
{
    // Walks left from the environment's column to the nearest environment where the application
    // has rows. For example, with [dev, staging, prod] and no rows in staging, the previous
    // environment of prod is dev. The first environment, or one not in the list, has none.
    const qsizetype at = environments.indexOf(environment);
    if (at < 0)
        return std::nullopt;
    for (qsizetype i = at - 1; i >= 0; --i)
        if (!environmentRows(app, environments.at(i)).isEmpty())
            return environments.at(i);
    return std::nullopt;
}

PromotionDiff promotionDiff(const QString& fromEnvironment, const QString& toEnvironment, const GitReportRow& fromRow,
    const GitReportRow& toRow)
{
    const QString from = environmentLabel(fromEnvironment);
    const QString to = environmentLabel(toEnvironment);
    const auto ahead = commitsAheadOf(fromRow, toRow);
    // With no commit list, the same ref means the comparison could not be made, and different refs
    // explain why.
    if (!ahead) {
        if (fromRow.ref == toRow.ref)
            return {QStringLiteral("Compared with ") + from + QStringLiteral(": can't tell which commits differ."), {}};
        return {QStringLiteral("Compared with ") + from + QStringLiteral(": they track different branches (")
                + fromRow.ref + QStringLiteral(" vs ") + toRow.ref
                + QStringLiteral("), so they can't be compared commit by commit."),
            {}};
    }
    // The count picks the plural: 3 commits ahead gives "promoting would ship 3 commits", and 1
    // gives "1 commit".
    if (!ahead->isEmpty()) {
        const qsizetype n = ahead->size();
        return {QStringLiteral("In ") + from + QStringLiteral(", not yet in ") + to
                + QStringLiteral(" — promoting would ship ") + QString::number(n) + QStringLiteral(" commit")
                + (n == 1 ? QString() : QStringLiteral("s")),
            *ahead};
    }
    // With nothing ahead, the two environments either run the same commit or the target has what
    // the source has.
    if (fromRow.deployedCommit == toRow.deployedCommit)
        return {to + QStringLiteral(" runs the same commit as ") + from + QLatin1Char('.'), {}};
    return {from + QStringLiteral(" has nothing that ") + to + QStringLiteral(" doesn't."), {}};
}

GitEnvironmentMatrix::GitEnvironmentMatrix(
    QList<GitReportApp> apps, QStringList environments, Open open, QWidget* parent)
    : QWidget(parent)
    , open_(std::move(open))
{
    using namespace git_environment_matrix;
    const ColorScheme& colors = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    model_ = new GitMatrixModel(this);
    stack_ = new QStackedWidget(this);
    table_ = new QTableView(stack_);
    table_->setObjectName(QStringLiteral("gitMatrixTable"));
    table_->setModel(model_);
    table_->setItemDelegate(new CellDelegate(model_, table_));
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The columns share the width, as the other tables' do: nothing to scroll sideways.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->horizontalHeader()->setMinimumSectionSize(columnMinimum);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setWordWrap(false);
    table_->setAccessibleName(QStringLiteral("Git report by environment"));
    table_->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; border: 1px solid %1; }"
                                         "QHeaderView::section { background: %2; border: none; border-right: 1px solid "
                                         "%1; border-bottom: 1px solid %1; padding: 8px 10px; }")
                              .arg(colors.outlineVariant.name(), colors.surfaceContainerHigh.name()));
    // A row is as tall as its cells' lines wrapped at their columns' widths: measured again (once) as the
    // columns share a new width.
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // std::exchange sets the flag and returns its old value. A burst of sectionResized
        // signals, one per column during a stretch, therefore queues a single remeasure. The
        // queued call clears the flag and runs after the columns have settled.
        if (std::exchange(remeasure_, true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                remeasure_ = false;
                table_->verticalHeader()->resizeSections(QHeaderView::ResizeToContents);
            },
            Qt::QueuedConnection);
    });
    // Clicks on the name and "Latest" columns have no environment and are ignored; activation
    // below follows the same rule.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (const auto env = model_->environmentAt(index.column()))
            showCell(index.row(), *env);
    });
    connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) {
        if (const auto env = model_->environmentAt(index.column()))
            showCell(index.row(), *env);
    });
    stack_->addWidget(table_);

    cards_ = new QListView(stack_);
    cards_->setObjectName(QStringLiteral("gitMatrixCards"));
    cards_->setModel(model_);
    auto* cardDelegate = new CardDelegate(model_, cards_);
    cards_->setItemDelegate(cardDelegate);
    cards_->setFrameShape(QFrame::NoFrame);
    cards_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    cards_->setSelectionMode(QAbstractItemView::NoSelection);
    cards_->setResizeMode(QListView::Adjust);
    cards_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cards_->setAccessibleName(QStringLiteral("Git report by environment"));
    // A click on a card's environment line opens the same dialog as a table cell.
    cardDelegate->onCell = [this](int app, const QString& env) { showCell(app, env); };
    connect(cards_, &QListView::activated, this, [this](const QModelIndex& index) {
        // From the keyboard: the first environment that has a deployment.
        for (const QString& env : model_->environments())
            if (model_->app(index.row()).representative(env)) {
                showCell(index.row(), env);
                return;
            }
    });
    stack_->addWidget(cards_);
    layout->addWidget(stack_);
    setData(std::move(apps), std::move(environments));
}

void GitEnvironmentMatrix::setData(QList<GitReportApp> apps, QStringList environments)
{
    // The widget keeps its own copies for showCell, because the model receives the moved
    // originals.
    apps_ = apps;
    environments_ = environments;
    model_->set(std::move(apps), std::move(environments));
    chooseLayout();
}

bool GitEnvironmentMatrix::showsTable() const
{
    return stack_->currentWidget() == table_;
}

void GitEnvironmentMatrix::showCell(int app, const QString& environment)
{
    using namespace git_environment_matrix;
    // Ignores rows out of range and cells with nothing deployed, which have no details to show.
    if (app < 0 || app >= apps_.size())
        return;
    const GitReportApp& a = apps_.at(app);
    if (!a.representative(environment))
        return;
    auto* dialog
        = new CellDetailsDialog(a, environment, previousEnvironment(a, environments_, environment), open_, window());
    dialog->setObjectName(QStringLiteral("gitCellDetails"));
    dialog->open();
}

void GitEnvironmentMatrix::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The view is chosen again on every resize, since the table's minimum width is fixed by the
    // column count.
    chooseLayout();
}

void GitEnvironmentMatrix::chooseLayout()
{
    using namespace git_environment_matrix;
    // The table where every column has its least width beside the others.
    const int tableNeeds = std::max(tableFrom,
        model_->columnCount() * columnMinimum + 2 * table_->frameWidth()
            + table_->verticalScrollBar()->sizeHint().width());
    stack_->setCurrentWidget(width() >= tableNeeds ? static_cast<QWidget*>(table_) : cards_);
}
