#pragma once

// The nursing problem plans ("/nursing-notes-data"): "Add_plan" over a bar of one tab per
// nursing problem and one panel listing the chosen problem's entries, each with its plans
// (the ward's chip, the plan text) and their numbered interventions and evaluations, every plan
// and evaluation with its delete.

#include <QWidget>

#include "core/nursing/nursing_problem_plans_provider.h"

class QLabel;
class QScrollArea;
class QTabBar;
class QVBoxLayout;

namespace his {

class AppLoading;
class AppSolidButton;

class NursingNotesDataScreen : public QWidget {
    Q_OBJECT
public:
    explicit NursingNotesDataScreen(QWidget* parent = nullptr);

    NursingProblemPlansProvider& provider() { return provider_; }
    QTabBar* tabBar() const { return tabs_; }
    AppSolidButton* addButton() const { return add_; }
    // The entries' rows, rebuilt on every change.
    QWidget* list() const { return list_; }

private:
    QWidget* buildActions();
    QWidget* buildTabs();
    QWidget* buildPanel();
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildEntry(const NursingPlan& entry, QWidget* parent);
    QWidget* buildPlan(const Plan& plan, QWidget* parent);
    QWidget* buildEvaluation(int position, const NursingPlan& evaluation, QWidget* parent);
    void render();

    NursingProblemPlansProvider provider_;
    AppSolidButton* add_ = nullptr;
    QTabBar* tabs_ = nullptr;
    AppLoading* loading_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
};

} // namespace his
