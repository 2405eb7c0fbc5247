#pragma once
#include <QDialog>

// What a Helm dry run answered, with "Back" (rejects) and a filled "Apply" (accepts).
class HelmReviewDialog : public QDialog {
    Q_OBJECT

public:
    explicit HelmReviewDialog(const QString& text, QWidget* parent = nullptr);
};
