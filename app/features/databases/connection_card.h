#pragma once
#include "features/databases/database_widgets.h"
#include "models/database.h"

// The Connection card of the database detail page: host, ports, names, the connection string without
// its password, the client snippets for PostgreSQL, resources, and how the instance is reached.
class ConnectionCard : public SectionCard {
    Q_OBJECT

public:
    explicit ConnectionCard(QWidget* parent = nullptr);

    // Shows `instance`; an unchanged instance leaves the card (and any selection in it) alone.
    void setInstance(const DatabaseInstance& instance);

private:
    QString shownKey_;
};
