#pragma once

// The state of the review-of-systems sheet: the nursing-problems column (its groups, the chosen
// problems and the entries they make) and the sheet itself (the template's inputs, the value
// column of this assessment, ticks, choices and notes, and the save).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/json.h"
#include "core/emr/review_systems_items.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"

namespace his {

// One group of the problems column: its key (":replaceKey" stands for the index of a chosen
// problem), its height in rows and the display key of its numbers in section 7.
struct NursingProblemGroup {
    std::string key;
    int rows = 1;
    std::optional<std::string> displayKey;

    // A group of this height is a note area.
    static constexpr int kNoteRows = 1237;
    // Pixels: 152 for a note area, else rows × 26.
    int height() const { return rows == kNoteRows ? 152 : rows * 26; }
};

// The nine groups, in order.
const std::vector<NursingProblemGroup>& nursingProblemGroups();
// The last "/" segment of a group key, the key itself without "/".
std::string sliceKey(std::string_view groupKey);
// A problem's number: its label up to the first ". ", the whole label without one.
std::string problemNumber(std::string_view label);
// The codes a group offers: those of the first input of its abbreviation's description.
std::vector<TemplateElementInputCode> groupCodes(const NursingProblemGroup& group, const InputsByAbv& inputs);

// What a change of the problems column does to the sheet: keys to remove, then entries to set.
struct ProblemsChange {
    std::vector<std::string> removed;
    Json set = Json::object();
};

class NursingProblemsState {
public:
    explicit NursingProblemsState(std::function<void(const ProblemsChange&)> onChanged = {});

    const std::vector<NursingProblemGroup>& groups() const { return nursingProblemGroups(); }
    const Json& values() const { return values_; }
    // The chosen codes of a group, in the order chosen.
    const std::vector<TemplateElementInputCode>& selected(const std::string& groupKey) const;
    bool isSelected(const std::string& groupKey, const TemplateElementInputCode& code) const;

    // Adds the code to the group's choices or removes it, then runs generateData.
    void toggle(const std::string& groupKey, const TemplateElementInputCode& code);
    // A note area's text, under the group key.
    void setNote(const std::string& groupKey, const std::string& text);
    // Every group's entries written afresh at 0..n-1 (the old ones removed), the numbers of the
    // first five groups under their display keys; handed to the change handler.
    ProblemsChange generateData();

private:
    std::function<void(const ProblemsChange&)> onChanged_;
    Json values_ = Json::object();
    std::vector<std::pair<std::string, std::vector<TemplateElementInputCode>>> selected_;
    std::vector<std::string> written_;  // the entries and display keys the last change wrote
};

// What the sheet needs of its dialog.
class ReviewSystemsView {
public:
    virtual ~ReviewSystemsView() = default;
    // The note entry dialog; nothing when closed without a text.
    virtual QCoro::Task<std::optional<QString>> askNote() = 0;
    // Closes the dialog after a save.
    virtual void closeSaved() = 0;
    virtual bool isStillShown() const = 0;
};

class ReviewSystemsSheet : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 25;
    static constexpr int kHeadHeight = 90;

    // Starts loading the template's inputs at once. The column is named by the time it is made.
    ReviewSystemsSheet(ReviewSystemsView& view, std::optional<std::string> visitId, Admission admission,
                       QObject* parent = nullptr);

    const std::optional<std::string>& visitId() const { return visitId_; }
    const Admission& admission() const { return admission_; }
    bool isLoading() const { return isLoading_; }
    const InputsByAbv& inputs() const { return inputs_; }
    const OeItems& items() const { return items_; }
    // The column of this assessment: its key ("yyyy/MM/dd HH:mm" of the opening) and its map.
    const std::string& columnKey() const { return columnKey_; }
    const Json& column() const { return column_; }
    NursingProblemsState& problems() { return problems_; }
    const NursingProblemsState& problems() const { return problems_; }
    bool isSaving() const { return saving_; }

    QCoro::Task<void> getInputs();
    // A tick box's change; `parent` as the data column passes it.
    void onChangeCheckBox(const OeVSMT& node, bool ticked, const OeVSMT* parent);
    void onChooseChoice(const OeVSMT& node, const std::optional<QString>& code);
    // Asks for a note and stores it under the node's note key.
    QCoro::Task<void> showTextInputDialog(const OeVSMT& node);
    // Entries added over the column.
    void addValues(const Json& map);
    void applyProblems(const ProblemsChange& change);
    // Sends the cleaned copy of the column; nothing without a visit id.
    QCoro::Task<void> save();

signals:
    void changed();

private:
    ReviewSystemsView& view_;
    std::optional<std::string> visitId_;
    Admission admission_;
    bool isLoading_ = true;
    bool saving_ = false;
    InputsByAbv inputs_;
    OeItems items_;
    std::string columnKey_;
    Json column_ = Json::object();
    NursingProblemsState problems_;
    LoadSlot load_{this};
    LoadSlot note_{this};
    LoadSlot saveSlot_{this};
};

} // namespace his
