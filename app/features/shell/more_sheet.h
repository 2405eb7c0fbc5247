#pragma once
#include "features/shell/module_destination.h"

#include <QDialog>
#include <QList>
#include <optional>

// The compact shell's bottom sheet: the modules from the fifth on, then the account rows. Accepted
// with answer() "module:<position>", "password" or "logout"; dismissing gives no answer.
class MoreSheet : public QDialog {
    Q_OBJECT

public:
    MoreSheet(const QList<ModuleDestination>& modules, int selected, std::optional<QString> email, bool localAccess,
        QWidget* parent = nullptr);

    QString answer() const { return answer_; }

private:
    void choose(const QString& answer);

    QString answer_;
};
