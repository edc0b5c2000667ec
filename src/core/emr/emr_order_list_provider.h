#pragma once

// The day range of the doctor's work list: two dates (both today at the start) and the "BET"
// text its tabs search with; and what the work list does with the patients another screen hands
// over through the application state.

#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "core/base/date_time.h"
#include "core/base/record.h"

namespace his {

class AppProvider;

// A referral of the work list's referral list, as its table shows it.
struct LcOpenEhrReferral : BaseBody {
    HIS_RECORD(LcOpenEhrReferral, BaseBody)
    std::optional<DateTime> dateTime;
    std::optional<std::string> department;
    std::optional<std::string> specialty;
    std::optional<std::string> referTo;  // the physician referred to
    std::optional<std::string> appointmentStatus;
    std::optional<std::string> reason;
    std::optional<std::string> emergency;
    std::optional<std::string> notes;
};

class EmrOrderListProvider : public QObject {
    Q_OBJECT
public:
    explicit EmrOrderListProvider(QObject* parent = nullptr);

    const DateTime& from() const { return from_; }
    const DateTime& to() const { return to_; }
    // "yyyy-MM-dd 00:00:00 - yyyy-MM-dd 23:59:59".
    const std::string& dateRange() const { return dateRange_; }
    // Empty: nothing fills it yet.
    const std::vector<LcOpenEhrReferral>& referrals() const { return referrals_; }

    void onChangeDate(const DateTime& from, const DateTime& to);

signals:
    void changed();

private:
    DateTime from_;
    DateTime to_;
    std::string dateRange_;
    std::vector<LcOpenEhrReferral> referrals_;
};

// The application's chosen patients as the work list follows them. While "/outpatient" is the
// current location, a list handed over opens the practitioner's booking drawer for its first
// patient after the current frame, and the list is emptied at once, so the drawer opens once; on
// another location the list is left for the screen shown there.
class WorkListHandOver : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/outpatient";

    // Ends with `parent` (the screen).
    WorkListHandOver(AppProvider& app, QObject* parent);

signals:
    // The chosen patients were replaced (by any screen, the emptying included).
    void patientsReplaced();

private:
    void onAppChanged();

    QPointer<AppProvider> app_;
    std::vector<std::optional<std::string>> seen_;
};

} // namespace his
