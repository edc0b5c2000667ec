#pragma once

// The landing dashboard of a period: the patients per speciality (admissions as inpatients,
// appointments as outpatients), the number of practitioners, the doctors' income rows and the
// inpatient beds' figures. Every count is made here from single pages of the server's searches;
// the bed figures are the server's own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/appointment/appointment.h"
#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/money.h"
#include "core/base/value_label_items.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/inpatient/bed_dashboard_provider.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_records.h"
#include "core/lookup/visit_lookups.h"
#include "core/net/load_slot.h"

namespace his {

// One practitioner's appointments of the period: the visits by consultation type and the summed
// service prices. Only written; tables read its cells from the keys.
struct LcDashboardDoctorIncome {
    Practitioner practitioner;
    std::int64_t first = 0;     // visits coded "at0010"
    std::int64_t followUp = 0;  // visits coded "at0011"
    std::int64_t total = 0;     // first + followUp
    Money totalAmount;
    // {"practitioner", "first", "followUp", "total", "totalAmount"}; the amount as a real.
    Json toJson() const;
};

class MainDashboardProvider : public QObject {
    Q_OBJECT
public:
    // The pages one load counts over.
    static constexpr int kAppointmentRows = 10000;
    static constexpr int kAdmissionRows = 100;
    static constexpr int kSpecialityRows = 100;
    // The consultation-type codes of a first and a follow-up visit.
    static constexpr const char* kFirstVisitCode = "at0010";
    static constexpr const char* kFollowUpCode = "at0011";

    // speciality id ("" for none) → how many records of the period name it.
    using SpecialityCounts = std::map<std::string, std::int64_t>;

    // Today as the period: starts its load and the practitioner count side by side.
    explicit MainDashboardProvider(QObject* parent = nullptr);

    const std::vector<ChartData>& inpatient() const { return inpatient_; }
    const std::vector<ChartData>& outpatient() const { return outpatient_; }
    const std::vector<LcDashboardDoctorIncome>& doctorIncomes() const { return doctorIncomes_; }
    std::int64_t practitionerCount() const { return practitionerCount_; }
    const std::vector<Specialty>& specialities() const { return specialities_; }
    const std::vector<Appointment>& appointments() const { return appointments_; }
    const std::vector<Admission>& admissions() const { return admissions_; }
    const DateTime& start() const { return start_; }
    const DateTime& end() const { return end_; }
    // The period as the value of a "BET" condition.
    std::string date() const;
    // The server holds more appointments or admissions of the period than the page counted.
    bool partialData() const { return appointmentsPartial_ || admissionsPartial_; }
    // The inpatient beds of every ward over the period, as the server gives them: none while they
    // load and where it gives none.
    std::optional<double> bedIndicator(BedIndicator indicator) const { return bedIndicators_[std::size_t(indicator)]; }
    // A counter of kBedCounterKeys ("OCCUPIED", "Total", ...); none as above.
    std::optional<int> bedCount(const std::string& key) const;

    // A new period: its load overtakes the one still running.
    void onChangeDateValue(DateTime start, DateTime end);
    QCoro::Task<void> getDepartments();
    QCoro::Task<void> calculateDoctorIncome();
    QCoro::Task<void> getTotalPractitioner();
    // The four bed indicators and the bed counters of the period, side by side.
    void getBedFigures();

    // The searches as sent.
    static BaseFilter practitionerCountFilter();
    static BaseFilter appointmentFilter(const std::string& date);
    static BaseFilter admissionFilter(const std::string& date);
    static BaseFilter specialityFilter();
    // The bed figures' body: the inpatient beds of every ward from the first day's start to the
    // last day's end.
    static CreateBodyBedDashboard bedFiguresBody(const DateTime& start, const DateTime& end);

    // The countings over answers already read (public for the tables of tests and the bench).
    template <class R> static SpecialityCounts countBySpeciality(const std::vector<R>& records);
    // One point per speciality in reply order, its count (0 when none) and the speciality's name.
    static std::vector<ChartData> seriesOf(const std::vector<Specialty>& specialities, const SpecialityCounts& counts);
    // One row per practitioner in the order of their first appointment.
    static std::vector<LcDashboardDoctorIncome> doctorIncomeRows(const std::vector<Appointment>& appointments,
                                                                 const Helper::EncounterTypeCounts& encounterTypes);

signals:
    void changed();

private:
    QCoro::Task<SpecialityCounts> getAppointments(LoadSlot::Ticket ticket);
    QCoro::Task<SpecialityCounts> getAdmission(LoadSlot::Ticket ticket);
    QCoro::Task<void> getBedIndicator(LoadSlot::Ticket ticket, BedIndicator indicator);
    QCoro::Task<void> getBedCounts(LoadSlot::Ticket ticket);
    // One of the period's bed requests answered: after the last, the screen hears of them.
    void bedAnswered();

    std::vector<ChartData> inpatient_;
    std::vector<ChartData> outpatient_;
    std::vector<LcDashboardDoctorIncome> doctorIncomes_;
    std::int64_t practitionerCount_ = 0;
    std::vector<Specialty> specialities_;
    std::vector<Appointment> appointments_;
    std::vector<Admission> admissions_;
    DateTime start_;
    DateTime end_;
    bool appointmentsPartial_ = false;
    bool admissionsPartial_ = false;
    std::array<std::optional<double>, 4> bedIndicators_{};
    std::map<std::string, int> bedCounts_;
    int bedPending_ = 0;  // the period's bed requests still to answer
    LoadSlot periodLoad_{this};        // the appointments, admissions and specialities of one period
    LoadSlot incomeLoad_{this};        // the encounter types behind the income rows
    LoadSlot practitionerLoad_{this};  // the practitioner count
    LoadSlot bedLoad_{this};           // the bed figures of one period
};

template <class R>
MainDashboardProvider::SpecialityCounts MainDashboardProvider::countBySpeciality(const std::vector<R>& records) {
    SpecialityCounts counts;
    for (const R& record : records) ++counts[record.specialityId.value_or(std::string())];
    return counts;
}

} // namespace his
