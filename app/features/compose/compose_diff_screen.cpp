/*
 * Shows two texts compared line by line: the constructor first checks the comparison size against
 * maxLineDiffCells, then computes the line diff and picks one of three outcomes for the body. The
 * body is a "too long" message, a "No differences" message, or a list view. For the list,
 * DiffLineModel supplies each row's marked text, tint and monospace font, and DiffLineDelegate
 * paints the row from those roles. The app bar's copy action puts the newer text on the clipboard
 * whatever the body shows.
 */
#include "features/compose/compose_diff_screen.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/flush_column.h"
#include "widgets/snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace compose_diff_screen {
namespace {

// Works on a copy and replaces only the alpha. For example, 0.4 gives an alpha of about 102 out of
// 255 while the hue is kept.
QColor atOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

QLabel* centredText(const QString& text, QWidget* parent)
{
    auto* label = AppText::label(text, AppText::bodyLarge(), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// One diff line: its tint across the whole row and the marked text 16 pixels in.
class DiffLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Row height is the line height of the model's font plus 6 pixels. The width of 100 is
    // nominal; the list view sets the row width. Every row uses the same font, so uniform item
    // sizes hold.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return {100, QFontMetrics(index.data(Qt::FontRole).value<QFont>()).height() + 6};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only Delete and Insert rows return a background. Equal rows get an invalid variant and
        // stay unpainted.
        if (const QVariant tint = index.data(Qt::BackgroundRole); tint.isValid())
            p->fillRect(option.rect, tint.value<QColor>());
        const QFont font = index.data(Qt::FontRole).value<QFont>();
        p->setFont(font);
        p->setPen(AppTheme::current().colors.onSurface);
        // The text sits 16 pixels in from both edges. Longer lines are cut at the right edge with
        // an ellipsis to fit the remaining width.
        const QRect text = option.rect.adjusted(16, 0, -16, 0);
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    }
};

} // namespace
} // namespace compose_diff_screen

DiffLineModel::DiffLineModel(QList<DiffLine> lines, QObject* parent)
    : QAbstractListModel(parent)
    , lines_(std::move(lines))
{
    // Both tints and the font are taken once from the theme that is current when the model is
    // built. Where the theme has no valid errorContainer, the deleted tint falls back to the plain
    // error colour.
    const ColorScheme& c = AppTheme::current().colors;
    deleted_ = compose_diff_screen::atOpacity(c.errorContainer.isValid() ? c.errorContainer : c.error, 0.4);
    inserted_ = compose_diff_screen::atOpacity(c.tertiaryContainer, 0.4);
    font_ = AppText::mono(12).font;
}

int DiffLineModel::rowCount(const QModelIndex& parent) const
{
    // The model is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : int(lines_.size());
}

QString DiffLineModel::prefix(DiffOp op)
{
    // Both markers are two characters wide, so the text starts in the same column for every kind
    // of line. Equal, and any other value, falls through to two spaces.
    switch (op) {
    case DiffOp::Delete:
        return QStringLiteral("- ");
    case DiffOp::Insert:
        return QStringLiteral("+ ");
    case DiffOp::Equal:
        break;
    }
    return QStringLiteral("  ");
}

QVariant DiffLineModel::data(const QModelIndex& index, int role) const
{
    // Invalid indexes and rows past the end give an empty variant instead of reading outside
    // lines_.
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    const DiffLine& line = lines_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return prefix(line.op) + line.text;
    case Qt::BackgroundRole:
        if (line.op == DiffOp::Delete)
            return deleted_;
        if (line.op == DiffOp::Insert)
            return inserted_;
        return {};
    case Qt::FontRole:
        return font_;
    case OpRole:
        // The raw operation is exposed as an int so callers can read a row's kind without parsing
        // its marker.
        return int(line.op);
    default:
        return {};
    }
}

ComposeDiffScreen::ComposeDiffScreen(
    QString fromLabel, QString fromText, QString toLabel, QString toText, QWidget* parent)
    : QWidget(parent)
    , toLabel_(std::move(toLabel))
    , toText_(std::move(toText))
{
    // toLabel_ and toText_ are kept as members because the copy lambda reads them after the
    // constructor returns.
    auto* layout = flushColumn(this);
    auto* bar = new AppBar(this, fromLabel + QStringLiteral("  →  ") + toLabel_, true);
    layout->addWidget(bar);
    QToolButton* copy = bar->addIconAction(
        AppIcons::Ref("content_copy"), QStringLiteral("Copy ") + toLabel_ + QStringLiteral(" to clipboard"));
    connect(copy, &QToolButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(toText_);
        SnackBar::show(this, QStringLiteral("Copied ") + toLabel_ + QStringLiteral(" to clipboard."));
    });

    // The size check comes before the diff, so an oversized pair is never compared. In that case,
    // and when the versions are equal, list_ stays null.
    if (lineDiffCells(fromText, toText_) > maxLineDiffCells) {
        layout->addWidget(
            compose_diff_screen::centredText(QStringLiteral("These versions are too long to compare."), this), 1);
        return;
    }
    QList<DiffLine> lines = computeLineDiff(fromText, toText_);
    // std::all_of is true for an empty list as well, so an empty diff also shows "No differences".
    if (std::all_of(lines.cbegin(), lines.cend(), [](const DiffLine& l) { return l.op == DiffOp::Equal; })) {
        layout->addWidget(compose_diff_screen::centredText(QStringLiteral("No differences."), this), 1);
        return;
    }
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("diffLines"));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setFrameShape(QFrame::NoFrame);
    // The delegate and the model are both parented to the list, so they are destroyed with it.
    list_->setItemDelegate(new compose_diff_screen::DiffLineDelegate(list_));
    list_->setModel(new DiffLineModel(std::move(lines), list_));
    layout->addWidget(list_, 1);
}
