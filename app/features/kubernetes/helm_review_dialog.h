#pragma once
#include "widgets/confirm_dialog.h"

// What a Helm dry run answered (its text is named "reviewText"), with "Back" (rejects) and a filled
// "Apply" (accepts). An upgrade replaces a running release: "Back" is then the default and applying takes a
// deliberate press.
class HelmReviewDialog : public ConfirmDialog {
    Q_OBJECT

public:
    HelmReviewDialog(const QString& text, bool upgrade, QWidget* parent = nullptr);
};
