#pragma once
#include "models/compose.h"

#include <QScrollArea>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TextField;

// A titled list of one-field rows (ports, volumes) with Add and a remove button per row.
class ComposeListSection : public QWidget {
    Q_OBJECT

public:
    ComposeListSection(const QString& title, const QString& hint, const QStringList& rows, QWidget* parent = nullptr);

    void addRow(const QString& text = {});
    QList<QLineEdit*> rows() const;

signals:
    void changed();

private:
    QString hint_;
    QVBoxLayout* rows_;
};

// The environment rows: a key field and a value field each, with Add and a remove button per row.
class ComposeEnvSection : public QWidget {
    Q_OBJECT

public:
    explicit ComposeEnvSection(const OrderedTextMap& environment, QWidget* parent = nullptr);

    void addRow(const QString& key = {}, const QString& value = {});
    // Key and value fields of every row, in order.
    QList<std::pair<QLineEdit*, QLineEdit*>> rows() const;

signals:
    void changed();

private:
    QVBoxLayout* rows_;
};

// One service's card: every field the visual editor covers.
class ComposeServiceCard : public QFrame {
    Q_OBJECT

public:
    explicit ComposeServiceCard(const ComposeServiceDraft& draft, QWidget* parent = nullptr);

    // The service as the fields now read (trimmed texts, numbers that cannot be read as 0).
    ComposeServiceDraft toDraft() const;
    void setRemovable(bool removable);
    QToolButton* removeButton() const { return remove_; }

signals:
    void changed();
    void removeRequested();

private:
    TextField *name_, *image_, *command_;
    ComposeListSection *ports_, *volumes_;
    ComposeEnvSection* env_;
    QComboBox* restart_;
    TextField *cpu_, *memoryLimit_, *memoryReservation_;
    TextField *healthTest_, *healthInterval_, *healthTimeout_, *healthRetries_, *healthStartPeriod_;
    QToolButton* remove_;
};

// Edits the services of a Compose file as cards of plain fields. It starts from `initialServices`
// (one service named "web" when there are none), reports currentServices() to `onChanged` after
// every edit, and sends nothing itself: the control plane judges what it renders.
class ComposeVisualEditor : public QScrollArea {
    Q_OBJECT

public:
    using ChangeCallback = std::function<void(const QList<ComposeServiceDraft>&)>;

    ComposeVisualEditor(
        QList<ComposeServiceDraft> initialServices, ChangeCallback onChanged, QWidget* parent = nullptr);

    QList<ComposeServiceDraft> currentServices() const;
    QList<ComposeServiceCard*> cards() const { return cards_; }
    void addService();

    // Field texts and record values: CPU in cores against nano-CPUs, memory in MB of 1,048,576 bytes
    // against bytes, whole seconds and counts as they are; 0 shows as an empty field.
    static QString coresText(qint64 nanoCpus);
    static qint64 nanoCpusFrom(const QString& text);
    static QString megabytesText(qint64 bytes);
    static qint64 bytesFrom(const QString& text);
    static QString countText(qint64 value);
    static qint64 countFrom(const QString& text);

private:
    void addCard(const ComposeServiceDraft& draft);
    void removeCard(ComposeServiceCard* card);
    void notify();

    ChangeCallback onChanged_;
    QList<ComposeServiceCard*> cards_;
    QVBoxLayout* column_;
    QPushButton* addService_;
};
