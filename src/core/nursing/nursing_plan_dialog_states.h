#pragma once

// The states of the two dialogs over the nursing problem plans: the create-plan draft (a problem,
// a ward, plans with their interventions and evaluations, saved in one request) and the choice
// of recorded plans and evaluations that the nursing note copies.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/json.h"
#include "core/directory/location.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/net/load_slot.h"
#include "core/nursing/nursing_records.h"

namespace his {

// One plan of the draft with its intervention and evaluation texts.
struct NursingPlanItem {
    std::string plan;
    std::vector<std::string> evaluations{std::string()};
    bool operator==(const NursingPlanItem&) const = default;
};

class NursingPlanDraft : public QObject {
    Q_OBJECT
public:
    // One empty plan with one empty evaluation; no problem, no ward.
    explicit NursingPlanDraft(QObject* parent = nullptr);

    const std::optional<std::string>& problem() const { return problem_; }
    const std::optional<Location>& ward() const { return ward_; }
    const std::vector<NursingPlanItem>& items() const { return items_; }
    bool saving() const { return saving_; }

    // A key of nursingProblemMaps(), or none.
    void onChangeSelectedProblem(std::optional<std::string> key);
    void chooseWard(std::optional<Location> ward);
    // Typing: kept, nothing redrawn. Positions outside the draft are ignored.
    void setPlanText(int item, std::string text);
    void setEvaluationText(int item, int row, std::string text);
    // Appends an empty plan with one empty evaluation at the end.
    void addPlan();
    // Appends an empty evaluation at the end of the plan's list, whichever row asked.
    void addEvaluations(int item);
    // Removes one evaluation; a plan may be left with none.
    void deleteEvaluation(int item, int row);

    // The create body: the problem, every plan as it stands, the ward's id in every plan (null
    // without a ward).
    CreateBodyNursingPlan body() const;
    // Without a problem the info popup "Please_select_problem" and nothing sent; otherwise sends
    // the body: true after the server took it (toast "Plan_created"), the server's message in
    // the error popup otherwise.
    QCoro::Task<bool> save();

signals:
    void changed();

private:
    std::optional<std::string> problem_;
    std::optional<Location> ward_;
    std::vector<NursingPlanItem> items_{NursingPlanItem{}};
    bool saving_ = false;
    LoadSlot save_{this};
};

// What the choose-plan dialog answers, one entry per chosen plan in the order of choosing:
// the plan's text and the texts of its chosen evaluations in their order.
struct ChosenPlan {
    std::string plan;
    std::vector<std::string> evaluations;
    bool operator==(const ChosenPlan&) const = default;
};

// The nursing note's answer: a map of plan text to evaluation texts in the order of choosing.
// Two chosen plans of one text share its key, at the place of the first, with the evaluations
// of both in order, so none is lost.
Json choosePlanAnswer(const std::vector<ChosenPlan>& chosen);

class PlanChoice : public QObject {
    Q_OBJECT
public:
    // Searches the problem's entries at once when there is a problem; otherwise stays empty.
    explicit PlanChoice(std::optional<std::string> problemNumber, QObject* parent = nullptr);

    const std::optional<std::string>& problemNumber() const { return problemNumber_; }
    bool loading() const { return loading_; }
    const std::vector<NursingPlan>& entries() const { return entries_; }
    bool isChosen(const Plan& plan) const;
    bool isChosen(const Plan& plan, const NursingPlan& evaluation) const;

    // One page of 100 of the problem's entries; a failure keeps the list empty.
    QCoro::Task<void> searchPlan();
    // Chooses the plan, or unchooses it together with its evaluations.
    void selectPlan(const Plan& plan);
    // Chooses the evaluation (and its plan first), or unchooses it.
    void chooseEvaluation(const Plan& plan, const NursingPlan& evaluation);

    std::vector<ChosenPlan> result() const;

signals:
    void changed();

private:
    // A chosen plan with its chosen evaluations (id → text), each in the order of choosing.
    struct Picked {
        std::string id;
        std::string text;
        std::vector<std::pair<std::string, std::string>> evaluations;
    };
    std::vector<Picked>::iterator findPicked(const std::optional<std::string>& planId);
    std::vector<Picked>::const_iterator findPicked(const std::optional<std::string>& planId) const;

    std::optional<std::string> problemNumber_;
    bool loading_ = false;
    std::vector<NursingPlan> entries_;
    std::vector<Picked> chosen_;
    LoadSlot search_{this};
};

} // namespace his
