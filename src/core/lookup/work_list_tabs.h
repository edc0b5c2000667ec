#pragma once

// The table tabs of the doctor's work list beside the outpatient one: the starting filters of
// the admitted patients, the appointment requests, the practitioner's own orders and episodes,
// the tabs their rows open, the kind of own orders shown, and the decisions on a request.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/app/table/table_row.h"
#include "core/base/base_filter.h"
#include "core/base/value_label_items.h"
#include "core/store/color_tables.h"

namespace his {

class AppProvider;
struct Admission;
struct Appointment;
struct Episode;

// The logged practitioner's id; none without a practitioner or an id.
std::optional<std::string> loggedPractitionerId(const AppProvider& app);

// "admissionDate" BET the range, "practitionerId" EQ the practitioner (no such term without
// one), newest admission first.
BaseFilter ipdPatientsFilter(const std::string& dateRange, const std::optional<std::string>& practitionerId);
// "status" EQ "PENDING", "dateTime" BET the range; no sort.
BaseFilter appointmentRequestsFilter(const std::string& dateRange);
// "creatorUserId" EQ the practitioner, newest first, "dateCreated" BET the range.
BaseFilter myOrdersFilter(const std::string& dateRange, const std::string& practitionerId);
// "practitionerId" EQ the practitioner (no such term without one), newest first; not dated.
BaseFilter episodesFilter(const std::optional<std::string>& practitionerId);

// A tab a row opens: its title, shown as it stands, and its address.
struct WorkListTabAddress {
    std::string title;
    std::string path;
};
// "Nurse IPD (<the patient's full name>)" in the interface language, at the nursing screen of
// the admission.
WorkListTabAddress nursingTabOf(const Admission& admission);
// "Nurse OPD (<the patient's full name>)" in the interface language, at the nursing screen of
// the appointment.
WorkListTabAddress nursingOpdTabOf(const Appointment& appointment);
// The patient's first name at the episode's details.
WorkListTabAddress episodeTabOf(const Episode& episode);

// The colours of the own orders' status: the appointment, laboratory, radiology study and queue
// tables merged in that order, a later table's colour replacing an earlier one's.
const ColorTable& myOrdersStatusColors();
// The table with every code in lower case (status cells look their colour up so).
ColorTable lowerCaseCodes(const ColorTable& table);

// The kind of own orders the tab shows ("LAB" at the start) and the key of its table, raised at
// every change of kind.
class MyOrdersTabState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kRadiology = "RADIOLOGY";
    static constexpr const char* kLab = "LAB";
    static constexpr const char* kCarePlan = "CARE_PLAN";
    static constexpr int kPageSize = 16;

    explicit MyOrdersTabState(QObject* parent = nullptr) : QObject(parent) {}

    int tableKey() const { return tableKey_; }
    const QString& orderKind() const { return orderKind_; }
    // "Radiology", "Lab" and "Care_plan" (translated) over their kinds, in that order.
    static std::vector<DropdownItem> kindItems();
    // The search of the current kind; that of a kind.
    TablePageSource getFetch() const { return fetchOf(orderKind_); }
    static TablePageSource fetchOf(const QString& kind);
    // Ignores none; otherwise takes the kind and raises the key.
    void onChanged(const std::optional<QString>& value);

signals:
    void changed();

private:
    int tableKey_ = 0;
    QString orderKind_ = QString::fromLatin1(kLab);
};

// The appointment requests' decisions and the key of their table, raised when one changed the
// list. After a decision the key rises only while the holder still exists.
class AppointmentRequestsHolder : public QObject {
    Q_OBJECT
public:

    explicit AppointmentRequestsHolder(QObject* parent = nullptr) : QObject(parent) {}

    int tableKey() const { return tableKey_; }
    // The booking drawer of the request ({"appointment": its map}); only a result of true raises
    // the key.
    QCoro::Task<void> makeAppointment(Appointment appointment);
    // Cancels the request with the reason; success raises the key, a failure shows the reply's
    // message (else "Failed to cancel appointment"). Nothing is sent without a reason.
    QCoro::Task<void> cancelAppointment(Appointment appointment, QString reason);

signals:
    void changed();

private:
    void raise();

    int tableKey_ = 0;
};

} // namespace his
