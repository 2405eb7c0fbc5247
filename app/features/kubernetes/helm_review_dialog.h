#pragma once
#include "widgets/confirm_dialog.h"

// What a Helm dry run answered (its text is named "reviewText"), with "Back" (rejects) and a filled
// "Apply" (accepts).
class HelmReviewDialog : public ConfirmDialog {
    Q_OBJECT

public:
    explicit HelmReviewDialog(const QString& text, QWidget* parent = nullptr);
};
