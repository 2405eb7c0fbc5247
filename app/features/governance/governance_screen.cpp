/*
 * Builds the Governance screen: a row of segmented buttons above a divider, with one section view
 * under them at a time. Approvals and Environments are always offered, and Audit trail only when
 * `manage` is set. Each segment carries the string from valueOf. A change of segment maps that
 * string back to a Section and calls select, which deletes the current view and builds a fresh
 * one. The screen starts on Approvals.
 */
#include "features/governance/governance_screen.h"

#include "features/governance/approvals_view.h"
#include "features/governance/audit_trail_view.h"
#include "features/governance/environment_policies_view.h"
#include "widgets/flush_column.h"
#include "widgets/segmented_buttons.h"

#include <QFrame>
#include <QVBoxLayout>

namespace governance_screen {
namespace {

// Audit breaks out of the switch and reaches the final return, so Audit, and any value matching
// none of the cases, maps to "audit".
QString valueOf(GovernanceScreen::Section section)
{
    switch (section) {
    case GovernanceScreen::Section::Approvals:
        return QStringLiteral("approvals");
    case GovernanceScreen::Section::Policies:
        return QStringLiteral("policies");
    case GovernanceScreen::Section::Audit:
        break;
    }
    return QStringLiteral("audit");
}

} // namespace
} // namespace governance_screen

GovernanceScreen::GovernanceScreen(ApiClient* client, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , manage_(manage)
{
    using namespace governance_screen;
    layout_ = flushColumn(this);

    QList<SegmentedButtons::Segment> segments = {
        {valueOf(Section::Approvals), QStringLiteral("Approvals"), AppIcons::Ref("checklist")},
        {valueOf(Section::Policies), QStringLiteral("Environments"), AppIcons::Ref("policy")},
    };
    // Without manage_ there is no Audit segment, and select also refuses Audit, so the audit view
    // is never built for others.
    if (manage_)
        segments.append({valueOf(Section::Audit), QStringLiteral("Audit trail"), AppIcons::Ref("history")});
    segments_ = new SegmentedButtons(segments, valueOf(section_), this);
    segments_->setObjectName(QStringLiteral("governanceSections"));
    auto* top = new QWidget(this);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(16, 12, 16, 12);
    topRow->addWidget(segments_);
    topRow->addStretch(1);
    layout_->addWidget(top);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    layout_->addWidget(divider);

    // Each Section is tried in turn against the chosen string; a string matching none of them
    // selects nothing.
    connect(segments_, &SegmentedButtons::valueChanged, this, [this](const QString& value) {
        using namespace governance_screen;
        for (Section s : {Section::Approvals, Section::Policies, Section::Audit})
            if (valueOf(s) == value)
                select(s);
    });
    select(Section::Approvals);
}

void GovernanceScreen::select(Section section)
{
    // Returns before section_, the segments or the view change, so the screen stays where it was.
    if (section == Section::Audit && !manage_)
        return;
    section_ = section;
    segments_->setValue(governance_screen::valueOf(section));
    // The section left is discarded with whatever it was loading.
    if (view_) {
        layout_->removeWidget(view_);
        delete view_.data();
    }
    switch (section) {
    case Section::Approvals:
        view_ = new ApprovalsView(client_, manage_, this);
        break;
    case Section::Policies:
        view_ = new EnvironmentPoliciesView(client_, manage_, this);
        break;
    case Section::Audit:
        view_ = new AuditTrailView(client_, this);
        break;
    }
    // Stretch 1 gives the view all the height left under the segment row and the divider.
    layout_->addWidget(view_, 1);
}
