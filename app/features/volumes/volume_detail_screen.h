#pragma once
#include "models/network_volume.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class ApiClient;
class QStackedWidget;
class QVBoxLayout;

// One volume, inspected once: metadata, the containers that mount it, its labels, how to attach it,
// and for administrators "Browse files", "Clone volume" (orphaned volumes only) and "Delete volume".
// Popped with true after a clone or a delete.
class VolumeDetailScreen : public QWidget {
    Q_OBJECT

public:
    VolumeDetailScreen(ApiClient* client, VolumeSummary volume, bool isAdmin, QWidget* parent = nullptr);

    // The inspected volume, once it arrived.
    const std::optional<VolumeSummary>& inspected() const { return inspected_; }
    bool isLoading() const { return loading_; }

private:
    QCoro::Task<void> load();
    void showVolume(const VolumeSummary& volume);
    QCoro::Task<void> clone();
    QCoro::Task<void> deleteVolume();
    QCoro::Task<void> browse();

    ApiClient* client_;
    VolumeSummary volume_;
    bool isAdmin_;
    bool loading_ = true;
    std::optional<VolumeSummary> inspected_;
    QStackedWidget* body_;
};
