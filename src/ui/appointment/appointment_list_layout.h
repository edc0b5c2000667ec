#pragma once

// The appointment list: the filter bar and the data table of a period's slots joined with their
// bookings, of practitioners or of devices, in one card. The row actions book, disable, enable,
// show the history, cancel, transfer or annotate the booking and open its visit for payment;
// an action that changed something loads the rows again.

#include <memory>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/appointment/appointment_list_provider.h"

namespace his {

class AppAutoCompleteAsync;
class AppTable;
class AppointmentProvider;
class RebuildHost;

class AppointmentListLayout : public QWidget {
    Q_OBJECT
public:
    // The provider's period when one is given, else start to end. Loads at once.
    AppointmentListLayout(AppointmentProvider* provider, bool practitionerMode, DateTime start, DateTime end,
                          QWidget* parent = nullptr);

    AppointmentListProvider& model() { return model_; }
    AppTable* table() const { return table_; }
    AppAutoCompleteAsync* specialtyField() const;
    AppAutoCompleteAsync* doctorField() const;
    AppAutoCompleteAsync* equipmentField() const;

    // The row's actions in their order, as the table offers them.
    std::vector<AppTableCellActionMeta> rowActionsOf(const SlotWithAppointment& row);
    // What each action does.
    QCoro::Task<void> appointmentBooking(SlotWithAppointment row);
    QCoro::Task<void> disableSlot(SlotWithAppointment row);
    QCoro::Task<void> transfer(SlotWithAppointment row);
    QCoro::Task<void> cancel(SlotWithAppointment row);
    QCoro::Task<void> viewNotes(SlotWithAppointment row);
    void onToPay(const SlotWithAppointment& row);

private:
    QWidget* buildFilterBar(QWidget* parent);
    QWidget* buildSpecialtyField(QWidget* parent);
    QWidget* buildDoctorField(QWidget* parent);
    QWidget* buildEquipmentField(QWidget* parent);
    void buildTable(QWidget* parent);
    void render();
    // A dialog's or drawer's answer: true loads the rows again.
    QCoro::Task<void> reloadAfter(QCoro::Task<std::optional<bool>> dialog);

    AppointmentListProvider model_;
    RebuildHost* specialtyHost_ = nullptr;
    RebuildHost* doctorHost_ = nullptr;
    RebuildHost* equipmentHost_ = nullptr;
    int doctorKey_ = 0;
    std::optional<std::string> shownSpecialty_;
    AppTable* table_ = nullptr;
};

} // namespace his
