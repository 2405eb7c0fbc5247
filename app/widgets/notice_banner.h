#pragma once
#include "theme/app_icons.h"
#include "widgets/status_tone.h"

#include <QFrame>
#include <functional>
#include <optional>

// A toned notice inside a page: icon, title and message, and a text button when both an action label
// and a callback are given.
class NoticeBanner : public QFrame {
    Q_OBJECT

public:
    NoticeBanner(StatusTone tone, AppIcons::Ref icon, QString title, QString message,
        std::optional<QString> actionLabel = {}, std::function<void()> onAction = {}, QWidget* parent = nullptr);

    StatusTone tone() const { return tone_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusTone tone_;
    std::function<void()> onAction_;
};
