#pragma once

// The nurse station ("/nursing-patients"): the period chooser over three tabs, the period's
// outpatient appointments, the inpatients admitted in the period (a fresh table for each period)
// and the episodes of care. A row of the first two opens the nursing workspace of its appointment
// or admission in a tab of its own.

#include <memory>
#include <string>

#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/nursing/nurse_patients_provider.h"

namespace his {

class AppSimpleCalendar;
class DayRangeTableTab;
class TabsWidget;
class TabViewOpdAppointmentsNursing;

// The inpatient tab's table over the admissions of the period ("admissionDate" BET it).
std::shared_ptr<AppTableMeta> nurseIpdTableMeta(const std::string& periodText);
// The episodes tab's table, not dated.
std::shared_ptr<AppTableMeta> nurseEpisodeTableMeta();

class NursingPatientsScreen : public QWidget {
    Q_OBJECT
public:
    explicit NursingPatientsScreen(QWidget* parent = nullptr);

    NursePatientsProvider& provider() { return provider_; }
    AppSimpleCalendar* period() const { return period_; }
    TabsWidget* tabs() const { return tabs_; }
    // Each page is made the first time its tab is shown; null before.
    TabViewOpdAppointmentsNursing* opdTab() const { return opd_; }
    DayRangeTableTab* ipdTab() const { return ipd_; }
    DayRangeTableTab* episodesTab() const { return episodes_; }

private:
    void render();

    NursePatientsProvider provider_;
    AppSimpleCalendar* period_ = nullptr;
    TabsWidget* tabs_ = nullptr;
    TabViewOpdAppointmentsNursing* opd_ = nullptr;
    DayRangeTableTab* ipd_ = nullptr;
    DayRangeTableTab* episodes_ = nullptr;
};

} // namespace his
