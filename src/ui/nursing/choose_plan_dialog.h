#pragma once

// The choose-plan dialog of the nursing note: the recorded plans of one nursing problem, each
// beside its interventions and evaluations; tapping a card chooses or unchooses it, and
// "Choose" answers the chosen texts.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QFrame>

#include "core/base/json.h"
#include "core/nursing/nursing_plan_dialog_states.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppLoading;
class AppSolidButton;
class DialogRegistry;

// A text that is chosen by a tap: highlighted when chosen, plain otherwise.
class PlanTextCard : public QFrame {
    Q_OBJECT
public:
    PlanTextCard(const QString& text, bool chosen, std::function<void()> onTap, QWidget* parent = nullptr);
    bool isChosen() const { return chosen_; }
    void setChosen(bool chosen);
    QString text() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* label_;
    bool chosen_;
    std::function<void()> onTap_;
};

class ChoosePlanDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    ChoosePlanDialog(QWidget* parent, std::optional<std::string> problemNumber);

    // The nursing note's map of plan text to evaluation texts after "Choose"; nothing after
    // "Cancel" or the close cross.
    static QCoro::Task<std::optional<Json>> open(QWidget* parent, std::optional<std::string> problemNumber);

    PlanChoice& choice() { return choice_; }
    QWidget* rows() const { return rows_; }
    AppSolidButton* chooseButton() const { return choose_; }

private:
    QWidget* buildHeader();
    QWidget* buildPlanRow(const Plan& plan, QWidget* parent);
    void render();
    void rebuildRows();

    // A shown card and what it stands for (no evaluation: the plan's own card).
    struct ShownCard {
        PlanTextCard* card;
        Plan plan;
        std::optional<NursingPlan> evaluation;
    };

    PlanChoice choice_;
    AppLoading* loading_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    AppSolidButton* choose_ = nullptr;
    std::vector<ShownCard> cards_;
    std::optional<bool> shownLoading_;
};

// Registers the dialog under the nursing note's name; it reads the note's {"problem"}.
void registerChoosePlanDialog(DialogRegistry& dialogs);

} // namespace his
