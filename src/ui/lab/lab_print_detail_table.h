#pragma once

// The result print list's panel: the tool row (select-all "(S)", print "(P)", cancel "(Esc)"), the
// analysis lines of one laboratory visit with a tick box on each confirmed line, and under them,
// while a line is chosen, that line's parameter lines. S, P and Escape act while the panel holds
// the focus; a text field of the panel keeps its letters.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/lab/lab_print_ticks.h"
#include "core/lab/lab_records.h"
#include "core/lab/specimen.h"
#include "core/net/load_slot.h"

class QVBoxLayout;

namespace his {

class AppCard;
class AppCheckbox;
class AppIconButton;
class AppTable;
struct AppTableMeta;

// The parameter lines of one analysis line of a visit, read again when either id changes.
class LabConfirmMoreDetailTable : public QWidget {
    Q_OBJECT
public:
    LabConfirmMoreDetailTable(std::string visitId, std::string lineId, QWidget* parent = nullptr);

    void setIds(std::string visitId, std::string lineId);
    const std::string& visitId() const { return visitId_; }
    const std::string& lineId() const { return lineId_; }
    const std::vector<SpecimenDetail>& lines() const { return lines_; }
    bool isLoading() const { return loading_; }
    AppTable* table() const { return table_; }

    QCoro::Task<void> getDetails();

private:
    void render();

    std::string visitId_;
    std::string lineId_;
    std::vector<SpecimenDetail> lines_;
    bool loading_ = false;
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_ = nullptr;
    LoadSlot load_{this};
};

class LabPrintDetailTable : public QWidget {
    Q_OBJECT
public:
    LabPrintDetailTable(std::function<void()> onClose, LabVisit visit, QWidget* parent = nullptr);

    // Another visit starts the panel afresh: no ticks, no chosen line, the flag false, its lines
    // asked. The same visit changes nothing.
    void setVisit(LabVisit visit);
    const LabVisit& visit() const { return visit_; }
    const std::vector<SpecimenDetail>& lines() const { return lines_; }
    bool isLoading() const { return loading_; }
    bool isPrinting() const { return printing_; }
    const std::optional<SpecimenDetail>& chosenLine() const { return chosenLine_; }
    const LabPrintTicks& ticks() const { return ticks_; }

    AppTable* table() const { return table_; }
    AppCheckbox* toggleBox() const { return toggleBox_; }
    AppIconButton* printButton() const { return printButton_; }
    AppIconButton* cancelButton() const { return cancelButton_; }
    // The parameter grid, while a line is chosen.
    LabConfirmMoreDetailTable* moreTable() const { return more_; }

    QCoro::Task<void> getDetails();
    void toggle();
    // Ticks or unticks one confirmed line.
    void setTick(const std::string& lineId, bool ticked);
    void chooseLine(const SpecimenDetail& line);
    // Fetches the ticked lines' results and prints them; with nothing ticked, asks for a choice.
    QCoro::Task<void> getResultWithIds();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildToolRow();
    std::shared_ptr<AppTableMeta> tableMeta();
    // Shows the state; the panel then takes the focus unless one of its text fields holds it.
    void render();
    void renderLater();
    void close();

    std::function<void()> onClose_;
    LabVisit visit_;
    std::vector<SpecimenDetail> lines_;
    bool loading_ = false;
    bool printing_ = false;
    bool started_ = false;
    bool renderQueued_ = false;
    std::optional<SpecimenDetail> chosenLine_;
    LabPrintTicks ticks_;
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_ = nullptr;
    AppCheckbox* toggleBox_ = nullptr;
    AppIconButton* printButton_ = nullptr;
    AppIconButton* cancelButton_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    AppCard* moreCard_ = nullptr;
    LabConfirmMoreDetailTable* more_ = nullptr;
    LoadSlot linesLoad_{this};
};

} // namespace his
