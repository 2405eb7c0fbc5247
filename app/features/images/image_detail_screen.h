#pragma once
#include "models/image.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class ApiClient;
class ProgressSpinner;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The colour of a scan severity compared in lower case: critical red, high and medium amber, low
// blue grey, anything else grey.
QColor severityColor(const QString& severity);
// A vulnerability's second line: "title — fixed in 1.2" (no title: "fixed in 1.2"), or the title alone
// without a fixed version.
QString vulnerabilitySubtitle(const Vulnerability& v);
// An environment entry split at its first "=": the name, and the rest (empty without "=").
std::pair<QString, QString> splitEnvEntry(const QString& entry);

// One image as the list had it, inspected on its server, with its recorded vulnerability scan and two
// actions on its first tag: the registry's update check and a new scan. An untagged image can do
// neither. The page returns nothing; the list reloads when it closes.
class ImageDetailScreen : public QWidget {
    Q_OBJECT

public:
    ImageDetailScreen(ApiClient* client, ImageSummary image, QWidget* parent = nullptr);

    QPushButton* checkButton() const { return check_; }
    QPushButton* scanButton() const { return scan_; }
    // The red line under the scan heading (hidden when there is no error).
    QLabel* scanError() const { return scanError_; }
    // Null for an image without tags.
    QStackedWidget* scanArea() const { return scanArea_; }

private:
    QCoro::Task<void> inspect();
    QCoro::Task<void> lookUpScan();
    QCoro::Task<void> checkForUpdate();
    QCoro::Task<void> runScan();
    void showScan(const std::optional<ScanResult>& scan);
    void showDetail(const ImageDetail& detail);
    void setChecking(bool on);
    void setScanning(bool on);

    ApiClient* client_;
    ImageSummary image_;
    bool checking_ = false;
    bool scanning_ = false;
    QPushButton* check_;
    ProgressSpinner* checkSpinner_;
    QWidget* updateCard_ = nullptr;
    QVBoxLayout* updateSlot_;
    QPushButton* scan_;
    ProgressSpinner* scanSpinner_;
    QLabel* scanError_;
    QStackedWidget* scanArea_ = nullptr;
    QWidget* scanSummary_ = nullptr;
    QStackedWidget* detailArea_;
};
