#pragma once

// The state of one specimen's antibiotic susceptibility table: its lines, the bacteria classes
// offered as panels and the chosen one, the interpretation and amount typed for each line, and the
// panel choice, the panel removal and the sending of the results. The entries are kept per line id
// (per antibiotic name for a line without an id), so the same antibiotic of two isolates keeps
// two entries.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/value_label_items.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_records.h"
#include "core/net/load_slot.h"

namespace his {

class LabBacteriaEntryState : public QObject {
    Q_OBJECT
public:
    explicit LabBacteriaEntryState(std::string specimenId, QObject* parent = nullptr);

    const std::string& specimenId() const { return specimenId_; }
    // True while any request of the state runs: each request counts on its own.
    bool isLoading() const { return pending_ > 0; }
    // Raised when the grid is to be built anew over the same lines.
    int reloadCounter() const { return reloadCounter_; }
    // None until a line fetch succeeded.
    const std::optional<std::vector<LabBacteria>>& lines() const { return lines_; }
    const std::vector<DropdownItem>& panelChoices() const { return panels_; }
    const std::optional<QString>& chosenPanel() const { return chosenPanel_; }
    void choosePanel(std::optional<QString> classId);

    // The texts sent for a line: the fetched ones until typed over; "" without an entry.
    QString interpretationOf(const LabBacteria& line) const;
    QString amountOf(const LabBacteria& line) const;
    void setInterpretation(const LabBacteria& line, const QString& text);
    void setAmount(const LabBacteria& line, const QString& text);

    LabBacteriaBody panelBody(const std::string& classId) const;
    // The first line's id; none without lines.
    std::optional<LabBacteriaBody> emptyPanelBody() const;
    CreateBodyInputBacResult inputResultBody() const;

    // The two loads of the table's start, side by side.
    void start();
    // Loads the lines and makes their entries from the fetched texts.
    QCoro::Task<void> getDetails();
    // Loads the bacteria classes offered as panels.
    QCoro::Task<void> getBacteriaList();
    // Sets the chosen panel on the server; without a chosen panel nothing is sent and the user is
    // asked to choose one.
    QCoro::Task<void> setAstBacteria();
    // Removes the panel of the first line on the server; nothing without lines. On success the
    // grid is built anew over the same lines.
    QCoro::Task<void> emptyBacteria();
    // Sends every line's interpretation and amount.
    QCoro::Task<void> inputResult();

signals:
    void changed();
    // A fetch replaced the lines.
    void linesChanged();
    // The owner's change notice: true after a request the server accepted.
    void changeNotice(bool changed);

private:
    static std::string entryKey(const LabBacteria& line);
    void beginLoad();
    void endLoad();

    std::string specimenId_;
    int pending_ = 0;
    int reloadCounter_ = 0;
    std::optional<std::vector<LabBacteria>> lines_;
    std::vector<DropdownItem> panels_;
    std::optional<QString> chosenPanel_;
    std::map<std::string, QString> interpretations_;
    std::map<std::string, QString> amounts_;
    LoadSlot details_{this};
    LoadSlot classes_{this};
    LoadSlot panel_{this};
    LoadSlot emptying_{this};
    LoadSlot sending_{this};
};

} // namespace his
