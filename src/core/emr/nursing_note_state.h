#pragma once

// The nursing note of an admission: one row per nursing problem chosen in the visit's latest
// review-of-systems assessment, each with its plan and its intervention and evaluation, saved as
// one composition of the nursing-note template.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/json.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"

namespace his {

inline constexpr const char* kNursingNoteTemplateId = "01JT2ZHXHNG05QWCY7472RNRXT";

// The paths of problem row i.
std::string nursingProblemPath(int index);     // "dv1/dv5:i/dv6:0"
std::string nursingPlanPath(int index);        // "dv1:0/dv5:i/dv9"
std::string nursingEvaluationPath(int index);  // "dv10:0/dv12:i/dv13:0"
// An assessment entry that holds a chosen nursing problem.
bool isNursingProblemKey(std::string_view key);
// "[#" five lowercase hexadecimal digits "]", a new one each call.
std::string nursingProblemCode();

// The texts of a plan dialog's answer: "- plan" lines and "- evaluation" lines; none when the
// answer is not a map of plan text to a list of evaluation texts.
struct ChosenPlanTexts {
    std::string plan;
    std::string evaluation;
};
std::optional<ChosenPlanTexts> chosenPlanTexts(const std::optional<Json>& answer);

// One assessment's rows: its problem texts in order and the note's map of path to value.
struct NursingNoteEntry {
    std::vector<std::string> problems;
    Json values = Json::object();
};

class NursingNoteView {
public:
    virtual ~NursingNoteView() = default;
    // Closes the note after a save.
    virtual void closeSaved() = 0;
    virtual bool isStillShown() const = 0;
};

class NursingNoteState : public QObject {
    Q_OBJECT
public:
    // Starts loading at once; an empty visit id is kept as it is.
    NursingNoteState(NursingNoteView& view, std::string visitId, Admission admission, QObject* parent = nullptr);

    const std::string& visitId() const { return visitId_; }
    const Admission& admission() const { return admission_; }
    // Assessment key (its creation time as text) to its rows; at most the latest one.
    const std::map<std::string, NursingNoteEntry>& notes() const { return notes_; }
    const std::string& dateCreated() const { return dateCreated_; }
    bool isLoading() const { return isLoading_; }
    bool isSaving() const { return isSaving_; }
    // Rises when chosen plans replace texts: the table's fields are built again from the values.
    int tableKey() const { return tableKey_; }

    // The stored text of a path in the shown assessment; "" when none.
    QString textAt(const std::string& path) const;
    // Typing into a row: kept in the shown assessment's values, nothing redrawn.
    void setText(const std::string& path, const QString& text);

    QCoro::Task<void> getResult();
    // Asks the plan dialog for the problem; a map answer replaces the row's plan and evaluation.
    QCoro::Task<void> choosePlan(int index, std::string problem);
    // Sends a copy of the shown assessment's values. Without a visit id nothing goes and an error
    // toast says so; without an assessment nothing goes and an info toast says so.
    QCoro::Task<void> save();

signals:
    void changed();

private:
    NursingNoteEntry* shown();
    const NursingNoteEntry* shown() const;

    NursingNoteView& view_;
    std::string visitId_;
    Admission admission_;
    std::map<std::string, NursingNoteEntry> notes_;
    std::string dateCreated_;
    bool isLoading_ = false;
    bool isSaving_ = false;
    int tableKey_ = 0;
    LoadSlot load_{this};
    LoadSlot plan_{this};
    LoadSlot saveSlot_{this};
};

} // namespace his
