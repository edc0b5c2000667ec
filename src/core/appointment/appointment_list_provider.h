#pragma once

// The appointment list's state: the slots of a period joined with their bookings, of
// practitioners or of devices, a page at a time. One filter lives as long as the list and keeps
// its terms from one search to the next; only the latest search is shown.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "core/appointment/appointment.h"
#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/net/load_slot.h"

namespace his {

class AppointmentProvider;

// What a row offers, in the order it is offered.
enum class AppointmentListAction { transfer, booking, disable, enable, history, cancel, notes, toPay };

class AppointmentListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;
    // The rows of a search started by a choice or by the table's own filter.
    static constexpr int kChoiceRows = 14;
    // One page that holds every practitioner of a specialty.
    static constexpr int kSpecialtyPractitioners = 10000;

    // practitionerMode false: the devices' slots. The provider's period when one is given, else
    // start to end. Nothing is loaded until reload().
    AppointmentListProvider(bool practitionerMode, AppointmentProvider* provider, DateTime start, DateTime end,
                            QObject* parent = nullptr);

    bool practitionerMode() const { return practitionerMode_; }
    bool loading() const { return loading_; }
    int totalCount() const { return totalCount_; }
    int totalPage() const { return totalPage_; }
    int pageSize() const { return pageSize_; }
    int pageIndex() const { return pageIndex_; }
    const BaseFilter& filter() const { return filter_; }
    const std::vector<SlotWithAppointment>& rows() const { return rows_; }
    const std::optional<Specialty>& specialty() const { return specialty_; }
    const std::optional<Practitioner>& practitioner() const { return practitioner_; }
    const std::optional<Equipment>& equipment() const { return equipment_; }
    const std::vector<std::string>& specialtyPractitionerIds() const { return specialtyPractitionerIds_; }
    // The period as a "BET" value of whole days.
    std::string periodText() const;

    // The kind and date terms, start-time order and the current page, then the search.
    QCoro::Task<void> reload();
    QCoro::Task<void> fetchFromStart();
    QCoro::Task<void> onChangePage(int page);
    QCoro::Task<void> onChangeItemCount(int count);
    // New dates: the date term again and the current page of the new range; the same dates
    // change nothing.
    QCoro::Task<void> setPeriod(DateTime start, DateTime end);
    // Reads every practitioner of the specialty and narrows the list to them.
    QCoro::Task<void> onChooseSpecialty(Specialty specialty);
    QCoro::Task<void> choosePractitioner(Practitioner practitioner);
    // The doctor term (the chosen doctor, else the specialty's practitioners); 14 rows, first page.
    QCoro::Task<void> searchByPractitioner();
    // Every "practitionerId" term goes and the list loads from the first page.
    QCoro::Task<void> clearPractitioner();
    // The specialty field emptied: clearPractitioner, then the specialty goes.
    QCoro::Task<void> clearSpecialty();
    // A device chosen narrows the list to it (14 rows, first page); none brings back every device.
    QCoro::Task<void> chooseEquipment(std::optional<Equipment> equipment);
    // The table's own filter after a header search or a sort: its terms translated into the
    // list's filter, then 14 rows of the first page.
    QCoro::Task<void> onChangeTableFilter(BaseFilter tableFilter);
    // Enables the row's slot; true (and a reload) on success.
    QCoro::Task<bool> enableSlot(std::string slotId);

    // The row's booking with the row's patient, service and practitioner in it.
    static Appointment getFullAppointment(const SlotWithAppointment& row);
    static std::vector<AppointmentListAction> rowActions(const SlotWithAppointment& row);
    // The text of the row's notes cell: a disabled slot's reason, else the booking's last note.
    static std::string notesText(const SlotWithAppointment& row);

signals:
    void changed();

private:
    QCoro::Task<void> searchAppointment();
    void writeDateTerm();
    void removeTerms(const std::string& key, const std::optional<std::string>& obj);

    bool practitionerMode_;
    QPointer<AppointmentProvider> provider_;
    DateTime start_, end_;
    bool loading_ = false;
    int totalCount_ = 0;
    int totalPage_ = 0;
    int pageSize_ = kPageSize;
    int pageIndex_ = 0;
    BaseFilter filter_;
    std::optional<Specialty> specialty_;
    std::optional<Practitioner> practitioner_;
    std::optional<Equipment> equipment_;
    std::vector<SlotWithAppointment> rows_;
    std::vector<std::string> specialtyPractitionerIds_;
    LoadSlot search_{this};
    LoadSlot specialtySearch_{this};
};

} // namespace his
