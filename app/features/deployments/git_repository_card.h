#pragma once
#include <QFrame>

class QGridLayout;
class QVBoxLayout;

// A Git repository's card: a source-code icon, the name and two lines (address, default branch) with
// the buttons and "More actions" on top, then the Compose file lines or a note. A long name,
// address or file name ends in "…" and shows whole in its tooltip. The buttons stand beside the
// titles while the card has room for both, else on their own line under the titles (one under the
// other when even that line is too narrow), so the card never needs more than the page's width.
class GitRepositoryCard final : public QFrame {
public:
    GitRepositoryCard(const QString& name, const QString& address, const QString& branch, QWidget* parent = nullptr);

    // The card's buttons (in a flowing row) and its "More actions" button.
    void setActions(QWidget* actions, QWidget* more);
    // A line of small text under the top.
    void addNote(const QString& text);
    // A Compose file's line: layers icon, name, `subtitle` and `sync` at its end.
    void addFile(const QString& name, const QString& subtitle, QWidget* sync);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The least width the titles keep beside the buttons.
    static constexpr int titlesWidth = 280;

    void place(bool beside);

    QVBoxLayout* column_;
    QGridLayout* top_;
    QWidget* titles_;
    QWidget* actions_ = nullptr;
    QWidget* more_ = nullptr;
    bool placed_ = false;
    bool beside_ = false;
};
