#pragma once
#include <QTabBar>

// The panel's tab bar: whole labels, never elided. Tabs that do not fit the bar first take narrower
// padding (the bar's "compact" property, styled by the theme); only when even that does not fit do the
// scroll buttons show.
class TabBar : public QTabBar {
    Q_OBJECT

public:
    explicit TabBar(QWidget* parent = nullptr);

    // Whether the tabs have the narrower padding.
    bool isCompact() const;

protected:
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Chooses the padding that lets the tabs' whole labels fit the bar, the narrower one if needed
    // (`remeasure`: the tabs changed, their roomy width is measured again).
    void fitPadding(bool remeasure);
    void setCompact(bool compact);

    int roomyWidth_ = 0; // what the tabs take with the roomy padding, measured when it was last theirs
};
