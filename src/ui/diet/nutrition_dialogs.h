#pragma once

// The two dialogs of the diet advice list: one stored plan read-only (the patient section over
// the advice section, the loading animation until it is read) and one patient's dietary logs with
// the pop-up that adds an entry.

#include <memory>
#include <string>

#include <QCoroTask>
#include <QPointer>

#include "core/diet/nutrition_dialog_states.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppLoadingAnimation;
struct AppTableMeta;
class AppTable;
class CustomSmallPopUp;
class TextController;

class NutritionPlanDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    NutritionPlanDialog(std::string id, QWidget* parent);

    NutritionPlanDialogState& state() { return state_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    NutritionPlanDialogState state_;
    AppLoadingAnimation* loading_ = nullptr;
    QPointer<QWidget> sections_;
};

class NutritionLogDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    NutritionLogDialog(std::string patientId, QWidget* parent);
    ~NutritionLogDialog() override;

    NutritionLogState& state() { return state_; }
    AppTable* table() const;
    // The add pop-up while it is open.
    CustomSmallPopUp* addPopup() const;

    // Opens the add pop-up on the dialog's texts.
    void onAddLog();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    NutritionLogState state_;
    std::shared_ptr<AppTableMeta> meta_;
    int page_ = 0;  // the grid's page of the loaded logs, ten a page
    QPointer<AppTable> table_;
    QPointer<CustomSmallPopUp> popup_;
    TextController* category_ = nullptr;
    TextController* comment_ = nullptr;
    TextController* satisfaction_ = nullptr;
    bool asked_ = false;
};

} // namespace his
