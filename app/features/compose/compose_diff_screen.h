#pragma once
#include "features/compose/compose_line_diff.h"

#include <QAbstractListModel>
#include <QWidget>

class QListView;

// The lines of a diff in order, each shown with its marker ("- ", "+ " or two spaces) and tinted by
// its kind. The lines are fixed when the model is made.
class DiffLineModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { OpRole = Qt::UserRole + 1 };

    explicit DiffLineModel(QList<DiffLine> lines, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    static QString prefix(DiffOp op);

private:
    QList<DiffLine> lines_;
    QColor deleted_, inserted_;
    QFont font_;
};

// Two versions of a Compose file compared line by line: the older (`from`) against the newer (`to`).
// The diff is computed once, when the page is made; texts beyond maxLineDiffCells are not compared.
class ComposeDiffScreen : public QWidget {
    Q_OBJECT

public:
    ComposeDiffScreen(QString fromLabel, QString fromText, QString toLabel, QString toText, QWidget* parent = nullptr);

    // The shown lines; null when the texts are equal or too long to compare.
    QListView* list() const { return list_; }

private:
    QString toLabel_;
    QString toText_;
    QListView* list_ = nullptr;
};
