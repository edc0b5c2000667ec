#pragma once

// The diet advice list: the grid over every nutrition plan, fetched ten a page, and the discontinue
// of an open plan. The grid's action columns ask the screen to open a plan, the patient's dietary
// logs or the discontinue confirmation; a discontinue sends the plan's stored values with the
// status "DISCONTINUED", today and the signed-in practitioner, and a stored one starts the grid
// again at its first page.

#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/diet/diet_bodies.h"
#include "core/diet/diet_records.h"
#include "core/net/load_slot.h"

namespace his {

struct AppTableMeta;

class DietAdviceTableState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "diet_advice_table";
    static constexpr int kRowsPerPage = 10;
    // The numbers of the three action columns.
    static constexpr int kDiscontinueColumn = 16;
    static constexpr int kPlanColumn = 11;
    static constexpr int kLogsColumn = 12;

    explicit DietAdviceTableState(QObject* parent = nullptr);

    // The grid's description, made once: basic layout, ten rows, header search, no summary, the
    // fetch over the plan search with the grid's own filter, and the columns in display order.
    const std::shared_ptr<AppTableMeta>& gridMeta() const { return meta_; }
    const std::shared_ptr<BaseFilter>& filter() const { return filter_; }
    // Raised after every stored discontinue; the grid is started again under it.
    int reloadCount() const { return reloadCount_; }
    bool discontinuing() const { return discontinuing_; }

    // Only an open plan with an id is discontinued; only a row with a patient opens logs.
    static bool canDiscontinue(const NutritionPlan& plan);
    static bool canOpenLogs(const NutritionPlan& plan);
    // The practitioner who discontinued the plan, from the practitioners cache box; empty when
    // the plan names none or the box does not hold it.
    static std::string discontinuedByName(const NutritionPlan& plan);
    // The discontinue of `plan` on the day of `now` by `by` ("" when not known): the references,
    // the status, the day and the practitioner, and the plan's stored values for every other key.
    static CreateBodyNutritionPlan discontinueBody(const NutritionPlan& plan, const DateTime& now,
                                                   std::optional<std::string> by);

    // The action columns' requests (the screen opens the dialogs).
    void showReportsDialog(const NutritionPlan& plan);
    void showPlanDialog(const NutritionPlan& plan);
    void pausePlanDialog(const NutritionPlan& plan);

    // PUTs the discontinue. A press while one runs, or a plan without id, sends nothing. A stored
    // one raises the reload count, asks the grid to restart, lets the confirmation close and shows
    // "Success"; a refused one shows the server's message (else "Failed"). True when stored.
    QCoro::Task<bool> updateNutritionPlan(NutritionPlan plan);

signals:
    void changed();
    // The grid starts again: page 0, fetched again with its filter.
    void restartRequested();
    // A discontinue was stored: its confirmation closes.
    void discontinued();
    void logsRequested(const QString& patientId);
    void planRequested(const QString& planId);
    void discontinueRequested(const NutritionPlan& plan);

private:
    std::shared_ptr<BaseFilter> filter_;
    std::shared_ptr<AppTableMeta> meta_;
    int reloadCount_ = 0;
    bool discontinuing_ = false;
    LoadSlot discontinue_{this};
};

} // namespace his
