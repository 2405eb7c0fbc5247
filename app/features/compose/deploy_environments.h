#pragma once
#include <QColor>
#include <QList>
#include <QString>
#include <utility>

// The deployment environments in their order, each with the label the deploy set-up and the
// variable groups show.
inline QList<std::pair<QString, QString>> deployEnvironments()
{
    return {{QStringLiteral("development"), QStringLiteral("Development")},
        {QStringLiteral("test"), QStringLiteral("Test")}, {QStringLiteral("staging"), QStringLiteral("Staging")},
        {QStringLiteral("production"), QStringLiteral("Production")}};
}

// The label of one of the four, or the environment itself for any other.
inline QString deployEnvironmentLabel(const QString& environment)
{
    for (const auto& [value, label] : deployEnvironments())
        if (value == environment)
            return label;
    return environment;
}
