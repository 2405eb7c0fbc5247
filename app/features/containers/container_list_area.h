#pragma once
#include <QStackedWidget>
#include <exception>
#include <functional>

class ContainerCardList;
class ContainerTable;
class ContainerTableModel;

// The Containers list area under the page's header: a spinner until the first answer, a message for
// a failed load or an empty answer, else the rows, drawn as the table in an area at least 720 pixels
// wide and as cards in a narrower one. As its width changes it switches between the two by itself.
// A message or a switch to the cards forgets the table's collapsed groups, and a switch to the table
// the cards' collapsed sections.
class ContainerListArea final : public QStackedWidget {
    Q_OBJECT

public:
    explicit ContainerListArea(ContainerTableModel* model, QWidget* parent = nullptr);

    ContainerTable* table() const { return table_; }
    ContainerCardList* cards() const { return cards_; }
    // The message shown, or nullptr.
    QWidget* message() const { return message_; }

    void showLoading();
    // "Couldn't load containers" with `error` and "Retry" running `retry`. An error message already
    // shown stays as it is unless `renew` (the load that failed is over).
    void showError(std::exception_ptr error, std::function<void()> retry, bool renew);
    // The empty answer's message: "No containers match" (with "Clear filters" running `onClear`) while
    // `filtered`, else "No containers yet" (with "Create container" running `onCreate` when set).
    void showEmpty(bool filtered, std::function<void()> onClear, std::function<void()> onCreate);
    // The rows, as the table or as cards by the area's width.
    void showRows();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum MessageKind { NoMessage, ErrorMessage, NoMatchMessage, EmptyMessage };
    void setMessage(QWidget* message, MessageKind kind);
    void forgetGroups();

    QWidget* loading_;
    QWidget* message_ = nullptr;
    MessageKind messageKind_ = NoMessage;
    ContainerTable* table_;
    ContainerCardList* cards_;
};
