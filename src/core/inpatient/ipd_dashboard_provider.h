#pragma once

// The inpatient dashboard's state ("/idp-dashboard"): seven number cards from the server's
// counters, the next seven days with the stays due for discharge on each, today's admissions and
// three fixed sample tables. The three loads start once, when the holder is made, none waiting
// for another; each notifies when it is done. A failed load leaves its part empty.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/record.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"

namespace his {

// One number card: its title key, its figure (none: not known) and its picture.
struct DashboardStats {
    std::string title;
    std::optional<std::int64_t> value;
    std::string icon;
};

// One day of the discharge strip: the day and the stays due to leave on it.
struct TitleWithPatient {
    DateTime day;
    std::vector<Admission> admissions;
    // The day's weekday name, translated, ", " and the day of the month ("Saturday, 1").
    QString title() const;
};

// The rows of the sample tables.
struct CodeWithCount : BaseBody {
    HIS_RECORD_ROOT(CodeWithCount)
    std::optional<std::string> code;
    std::optional<std::int64_t> count;
};

struct DoctorWithCount : BaseBody {
    HIS_RECORD_ROOT(DoctorWithCount)
    std::optional<std::string> doctor;
    std::optional<std::int64_t> count;
    std::optional<std::string> diagnoseCode;
};

struct DoctorWithDischargedCount : BaseBody {
    HIS_RECORD_ROOT(DoctorWithDischargedCount)
    std::optional<std::string> doctor;
    std::optional<std::int64_t> count;
    std::optional<std::int64_t> patientAdmitted;
};

class IPDDashboardProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kDays = 7;
    static constexpr const char* kCardIcon = "assets/svg/appointments/patients.svg";

    enum class Part { counts, todayAdmissions, discharges };
    enum class PartState { loading, ready, failed };

    // The reference time is the clock's now; with load false nothing is sent.
    explicit IPDDashboardProvider(QObject* parent = nullptr, bool load = true);

    const std::vector<TitleWithPatient>& days() const { return days_; }
    const std::vector<Admission>& todayAdmissions() const { return todayAdmissions_; }
    const std::vector<CodeWithCount>& codeRows() const { return codeRows_; }
    const std::vector<DashboardStats>& cards() const { return cards_; }
    const std::vector<DoctorWithCount>& doctorRows() const { return doctorRows_; }
    const std::vector<DoctorWithDischargedCount>& dischargedRows() const { return dischargedRows_; }
    const DateTime& referenceTime() const { return referenceTime_; }
    // The upcoming discharges by their day, "yyyy-MM-dd".
    const std::map<std::string, std::vector<Admission>>& upcomingDischarges() const { return upcoming_; }
    PartState state(Part part) const { return states_[std::size_t(part)]; }

    QCoro::Task<void> getCounts();
    QCoro::Task<void> searchAdmission();
    QCoro::Task<void> searchAdmissionUpComingDischarge();
    // The seven day tiles from the reference day on, each with its day's discharges.
    void initDaysWithData();

    // The cards of a counters reply, in the dashboard's order. The reply has no transfer-in or
    // bed total of its own: those cards show no figure.
    static std::vector<DashboardStats> cardsOf(const IpdDashboardCounts& counts);
    // "dateCreated" within the reference day.
    static BaseFilter todayFilter(const DateTime& reference);
    // "dischargeDate" from the reference day to the sixth day after it, whole days.
    static BaseFilter dischargeFilter(const DateTime& reference);

signals:
    void changed();

private:
    void finish(Part part, bool ok);

    std::vector<TitleWithPatient> days_;
    std::vector<Admission> todayAdmissions_;
    std::vector<CodeWithCount> codeRows_;
    std::vector<DashboardStats> cards_;
    std::vector<DoctorWithCount> doctorRows_;
    std::vector<DoctorWithDischargedCount> dischargedRows_;
    DateTime referenceTime_;
    std::map<std::string, std::vector<Admission>> upcoming_;
    std::array<PartState, 3> states_{};
    LoadSlot countsLoad_{this};
    LoadSlot todayLoad_{this};
    LoadSlot dischargeLoad_{this};
};

} // namespace his
