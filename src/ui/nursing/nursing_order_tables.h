#pragma once

// The nursing workspace's table cards: everything ordered for the visit ("Patient Order"), the
// ward's stock pickings of the visit ("Order to Pharmacy/Inventory") and the care-plan tasks of
// the chosen days ("Activities Table"), the last a view of the workspace's holder.

#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/nursing/nursing_provider.h"
#include "core/nursing/patient_orders.h"
#include "ui/common/table/status_card.h"

namespace his {

class AppCard;
class AppIconButton;
class AppSimpleCalendar;
class AppTable;

class PatientOrderTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBodyHeight = 380;

    PatientOrderTable(std::string patientId, std::string visitId, QWidget* parent = nullptr);

    PatientOrdersProvider& provider() { return provider_; }
    AppCard* card() const { return card_; }
    AppTable* table() const { return table_; }

    // The view dialog of the row's kind: the prescription or the radiology order in view mode,
    // an empty frame for a laboratory visit, nothing for a care-plan line.
    QCoro::Task<void> viewOrder(LcNursingPatientOrders row);
    // The status dialog: a choice only for a medication row; its Save sends nothing.
    QCoro::Task<void> onEdit(LcNursingPatientOrders row);

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();

    PatientOrdersProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
};

class PharmacyOrderTable : public QWidget {
    Q_OBJECT
public:
    // Without the stay's own visit the table stays empty and nothing can be added.
    explicit PharmacyOrderTable(std::optional<std::string> visitId, QWidget* parent = nullptr);

    NursePharmacyOrdersProvider& provider() { return provider_; }
    AppCard* card() const { return card_; }
    AppTable* table() const { return table_; }
    AppIconButton* addButton() const { return add_; }

    // Asks first; the ERP delete, then the success toast and the page again, or the error popup.
    QCoro::Task<void> deleteOrder(StockPicking picking);
    // The ward pharmacy order dialog for the visit; a saved order loads the page again.
    QCoro::Task<void> onAddOrder();

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();

    NursePharmacyOrdersProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    AppIconButton* add_ = nullptr;
};

// An activity's status chip; a tap offers the four activity statuses.
class ActivityStatusChip : public StatusCard {
    Q_OBJECT
public:
    ActivityStatusChip(CarePlanTask task, QPointer<NursingProvider> workspace, QWidget* parent = nullptr);
    // One item per status, a check mark before the task's own.
    std::vector<DropdownItem> menuItems() const;
    void openMenu();
    // Changes the task's status and reports the outcome in a popup.
    QCoro::Task<void> choose(std::string status);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CarePlanTask task_;
    QPointer<NursingProvider> workspace_;
};

class ActivitiesTable : public QWidget {
    Q_OBJECT
public:
    explicit ActivitiesTable(NursingProvider* workspace, QWidget* parent = nullptr);

    AppCard* card() const { return card_; }
    AppTable* table() const { return table_; }
    AppSimpleCalendar* period() const { return period_; }
    // The rows shown now.
    int rowCount() const;

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();

    QPointer<NursingProvider> workspace_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    AppSimpleCalendar* period_ = nullptr;
};

} // namespace his
