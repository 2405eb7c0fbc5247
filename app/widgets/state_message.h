#pragma once
#include "theme/app_icons.h"

#include <QScrollArea>
#include <exception>
#include <functional>
#include <optional>

// The empty or error state of a page: a large icon, a title, an optional message and an optional
// action, centred in a scrollable area that fills the page.
class StateMessage : public QScrollArea {
    Q_OBJECT

public:
    // The button shows only when both `actionLabel` and `onAction` are given; `actionIcon` defaults to
    // a forward arrow; `isError` colours the icon with the theme's error colour (else outline).
    StateMessage(AppIcons::Ref icon, QString title, std::optional<QString> message = {},
        std::optional<QString> actionLabel = {}, AppIcons::Ref actionIcon = {}, std::function<void()> onAction = {},
        bool isError = false, QWidget* parent = nullptr);

    // "Couldn't load " + what, describeLoadError(error), and "Retry" running `onRetry`.
    static StateMessage* error(
        std::exception_ptr error, std::function<void()> onRetry, const QString& what, QWidget* parent = nullptr);
    static StateMessage* error(
        const std::exception& error, std::function<void()> onRetry, const QString& what, QWidget* parent = nullptr);

    QString title() const { return title_; }
    QString message() const { return message_.value_or(QString()); }
    bool isError() const { return isError_; }

private:
    QString title_;
    std::optional<QString> message_;
    bool isError_;
    std::function<void()> onAction_;
};
