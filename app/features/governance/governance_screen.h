#pragma once
#include <QPointer>
#include <QWidget>

class ApiClient;
class QVBoxLayout;
class SegmentedButtons;

// The Deploy page's Governance tab: approvals, environment policies and, with the manage flag, the
// audit trail. Only the chosen section's view exists; choosing a section builds its view afresh, so
// it loads again.
class GovernanceScreen : public QWidget {
    Q_OBJECT

public:
    enum class Section { Approvals, Policies, Audit };

    GovernanceScreen(ApiClient* client, bool manage, QWidget* parent = nullptr);

    Section section() const { return section_; }
    void select(Section section);
    QWidget* sectionView() const { return view_; }
    SegmentedButtons* segments() const { return segments_; }

private:
    ApiClient* client_;
    bool manage_;
    Section section_ = Section::Approvals;
    SegmentedButtons* segments_;
    QVBoxLayout* layout_;
    QPointer<QWidget> view_;
};
