#pragma once

// The theatre dashboard's state: the surgery counts, the period chart and the procedures of the
// chosen range, today's doctors' and nurses' theatre bookings, and every theatre with the surgery
// under way in it. Loaded at creation and again when the range or the period changes.

#include <optional>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"
#include "core/theatre/theatre_records.h"

namespace his {

struct StartEndDateBody;

class OtDashboardProvider : public QObject {
    Q_OBJECT
public:
    // Loads everything at once; with load false nothing is sent.
    explicit OtDashboardProvider(QObject* parent = nullptr, bool load = true);

    const std::optional<OtDashboardTotal>& totals() const { return totals_; }
    const std::vector<ChartData>& chartPoints() const { return chartPoints_; }
    const DateTime& today() const { return today_; }
    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    // "Week", "Month" or "Year".
    const QString& period() const { return period_; }
    const std::vector<OtDashboardProcedure>& procedures() const { return procedures_; }
    const std::vector<OtDashboardPractitioner>& doctorSchedule() const { return doctors_; }
    const std::vector<OtDashboardPractitioner>& nurseSchedule() const { return nurses_; }
    const std::vector<OtWithSurgery>& theatreRows() const { return theatreRows_; }

    void onChangeDateRange(DateTime start, DateTime end);
    QCoro::Task<void> searchDashboardTotal();
    QCoro::Task<void> searchDashboardProcedure();
    QCoro::Task<void> searchDashboardPeriod(QString period);
    // The rows anew: every theatre in reply order; an occupied one with its surgery under way,
    // searched one theatre after the other, and the table told once at the end.
    QCoro::Task<void> searchOtRoom();
    QCoro::Task<void> searchDashboardDoctorSchedule(StartEndDateBody body);
    QCoro::Task<void> searchDashboardNurseSchedule(StartEndDateBody body);

    // "Surgeon: name Procedure: name" of a theatre's surgery.
    static std::string fullInfoOf(const Surgery& surgery);

signals:
    void changed();

private:
    void onInit();
    StartEndDateBody rangeBody() const;
    // An empty or failed reply keeps the list shown.
    QCoro::Task<void> applySchedule(QCoro::Task<ResponseHelper<OtDashboardPractitionerList>> call, LoadSlot& slot,
                                    std::vector<OtDashboardPractitioner>& into);

    std::optional<OtDashboardTotal> totals_;
    std::vector<ChartData> chartPoints_;
    DateTime today_;
    DateTime startDate_;
    DateTime endDate_;
    QString period_ = QStringLiteral("Week");
    std::vector<OtDashboardProcedure> procedures_;
    std::vector<OtDashboardPractitioner> doctors_;
    std::vector<OtDashboardPractitioner> nurses_;
    std::vector<OtWithSurgery> theatreRows_;
    LoadSlot totalSearch_{this};
    LoadSlot procedureSearch_{this};
    LoadSlot periodSearch_{this};
    LoadSlot roomSearch_{this};
    LoadSlot doctorSearch_{this};
    LoadSlot nurseSearch_{this};
};

} // namespace his
