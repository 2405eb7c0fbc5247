#pragma once
#include "theme/app_icons.h"
#include "widgets/status_tone.h"

#include <QFrame>
#include <functional>
#include <optional>

class QVBoxLayout;

// A toned notice inside a page: icon, title and message, and a text button when both an action label
// and a callback are given.
class NoticeBanner : public QFrame {
    Q_OBJECT

public:
    NoticeBanner(StatusTone tone, AppIcons::Ref icon, QString title, QString message,
        std::optional<QString> actionLabel = {}, std::function<void()> onAction = {}, QWidget* parent = nullptr);

    StatusTone tone() const { return tone_; }
    // Puts `detail` under the message, in its column: values the message lists that must wrap anywhere.
    void addDetail(QWidget* detail);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusTone tone_;
    QVBoxLayout* column_ = nullptr;
    std::function<void()> onAction_;
};
