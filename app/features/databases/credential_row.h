#pragma once
#include "models/database.h"

#include <QFrame>
#include <QList>
#include <QString>

class CredentialsCard;
class EllipsisLabel;
class QLabel;
class QMenu;
class QToolButton;
class StatusPill;
class ValueLabel;

// One vault credential's row on the detail page: name and pill, facts, and the value (masked unless
// revealed) with its eye, copy and "More" controls. Updated in place, so an open menu survives.
class CredentialRow : public QFrame {
    Q_OBJECT

public:
    CredentialRow(CredentialsCard* card, QWidget* parent);

    void setCredential(const DatabaseInstance& instance, const DatabaseCredential& credential);
    const DatabaseCredential& credential() const { return credential_; }
    QString valueText() const;
    QToolButton* eyeButton() const { return eye_; }
    QToolButton* copyButton() const { return copy_; }
    QToolButton* moreButton() const { return more_; }
    // The "More" menu as it would open now: (value, label, enabled) per item.
    struct MenuItem {
        QString value;
        QString label;
        bool enabled;
        QString detail = {};
        bool operator==(const MenuItem&) const = default;
    };
    QList<MenuItem> menuItems() const;
    QMenu* menu() const { return menu_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fillMenu();

    CredentialsCard* card_;
    DatabaseInstance instance_;
    DatabaseCredential credential_;
    EllipsisLabel* name_;
    StatusPill* pill_;
    ValueLabel* facts_;
    QLabel* value_;
    QWidget* spinner_;
    QToolButton* eye_;
    QToolButton* copy_;
    QToolButton* more_;
    QMenu* menu_;
};
