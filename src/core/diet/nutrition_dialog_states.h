#pragma once

// The states of the two dialogs of the diet advice list: one stored plan, read once, and one
// patient's dietary logs with the add of an entry. A reply that arrives after its dialog closed
// changes nothing.

#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/value_label_items.h"
#include "core/diet/diet_bodies.h"
#include "core/diet/diet_records.h"
#include "core/net/load_slot.h"

namespace his {

// The plan shown read-only: an empty plan (id "0") until the plan is read; a failed read, or a
// plan without id, leaves it empty.
class NutritionPlanDialogState : public QObject {
    Q_OBJECT
public:
    explicit NutritionPlanDialogState(std::string id, QObject* parent = nullptr);

    const std::string& id() const { return id_; }
    const NutritionPlan& plan() const { return plan_; }
    bool loading() const { return loading_; }
    // The read has ended (or there was nothing to read): the plan is the one to show.
    bool settled() const { return asked_ && !loading_; }

    // Reads the plan; only the first call asks the server.
    QCoro::Task<void> getPlan();

signals:
    void changed();

private:
    std::string id_;
    NutritionPlan plan_;
    bool loading_ = false;
    bool asked_ = false;
    LoadSlot load_{this};
};

// One patient's dietary logs, newest first (the first hundred), and the texts of the add pop-up,
// which last as long as the dialog.
class NutritionLogState : public QObject {
    Q_OBJECT
public:
    static constexpr int kLogCount = 100;

    explicit NutritionLogState(std::string patientId, QObject* parent = nullptr);

    const std::string& patientId() const { return patientId_; }
    const std::vector<DietaryLogModel>& logs() const { return logs_; }
    const QString& mealType() const { return mealType_; }
    const QString& comment() const { return comment_; }
    const QString& satisfaction() const { return satisfaction_; }
    bool saving() const { return saving_; }

    void setComment(const QString& text) { comment_ = text; }
    void setSatisfaction(const QString& text) { satisfaction_ = text; }
    // The chosen category's name becomes the meal type; an empty choice empties it.
    void onCategory(const AutocompleteItem& choice);

    // Page 0 of 100, newest first, the one term patientId EQ the patient.
    static BaseFilter logFilter(const std::string& patientId);
    // Loads the list; a failure leaves it as it was.
    QCoro::Task<void> getLogs();
    // The entry as "Okay" sends it, logged at `at`.
    CreateDietaryLogBody logBody(const DateTime& at) const;
    // Sends the pop-up's texts, logged now. A press while a save runs, or a dialog without a
    // patient, sends nothing. A stored entry lets the dialog close (`saved`) and shows
    // "Log_add_successfully"; a refused one shows the server's message (else "Failed") and keeps
    // every text. True when stored.
    QCoro::Task<bool> addLog();

signals:
    void changed();
    void saved();

private:
    std::string patientId_;
    std::vector<DietaryLogModel> logs_;
    QString mealType_, comment_, satisfaction_;
    bool saving_ = false;
    LoadSlot list_{this};
    LoadSlot save_{this};
};

} // namespace his
