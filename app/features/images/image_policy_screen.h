#pragma once
#include "models/image.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class ApiClient;
class ToggleSwitch;
class QStackedWidget;
class WideFloatingButton;

// The image allow-list of the control plane, for administrators: the switch that restricts deployment
// to approved images, and the approved patterns with their notes. The switch shows off and cannot be
// moved until its setting has loaded (and never after a failed load), nor while a change is sent; a
// refused change keeps the setting shown before. Patterns reload after each successful add or remove.
class ImagePolicyScreen : public QWidget {
    Q_OBJECT

public:
    explicit ImagePolicyScreen(ApiClient* client, QWidget* parent = nullptr);

    ToggleSwitch* policySwitch() const { return switch_; }
    WideFloatingButton* addButton() const { return add_; }
    bool isLoadingPatterns() const { return slot_.busy(); }
    void refreshPatterns();

private:
    QCoro::Task<void> loadSetting();
    QCoro::Task<void> loadPatterns();
    QCoro::Task<void> toggle(bool enabled);
    QCoro::Task<void> addPattern();
    QCoro::Task<void> deletePattern(ApprovedImage pattern);
    void showSwitch();
    void showPatterns(QWidget* content);

    ApiClient* client_;
    std::optional<bool> enabled_;
    bool busy_ = false;
    LoadSlot slot_;
    ToggleSwitch* switch_;
    QStackedWidget* patterns_;
    QWidget* loading_;
    QWidget* content_ = nullptr;
    WideFloatingButton* add_;
};
