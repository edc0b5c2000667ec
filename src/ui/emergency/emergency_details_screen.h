#pragma once

// The details of the chosen emergency case under the queue, one page per tab of the queue's tab
// bar (which the queue screen owns, so the chosen tab stays across cases): the triage history,
// the visit's order table, the clinical record and the nursing workstation. Each page is made the
// first time its tab is shown; the whole screen is made anew for another case.

#include <array>

#include <QPointer>
#include <QWidget>

#include "core/appointment/appointment_slot.h"
#include "core/emergency/emergency_records.h"

class QStackedWidget;
class QTabBar;

namespace his {

class EmergencyPatientListProvider;
class EmergencyTriageHistoryTab;
class EmrProvider;

class EmergencyDetailsScreen : public QWidget {
    Q_OBJECT
public:
    enum Page { details, orders, emr, nursing, kPages };

    EmergencyDetailsScreen(EmergencyCase emergencyCase, QueueEntry queueEntry, QTabBar* tabs,
                           EmergencyPatientListProvider* queue, QWidget* parent = nullptr);

    const EmergencyCase& emergencyCase() const { return case_; }
    EmrProvider& record() const { return *record_; }
    QStackedWidget* pages() const { return pages_; }
    // The page's view; none until its tab was first shown.
    QWidget* page(Page page) const { return made_[std::size_t(page)]; }
    EmergencyTriageHistoryTab* historyTab() const;

private:
    void show(int index);
    QWidget* make(Page page);

    EmergencyCase case_;
    QueueEntry queueEntry_;
    QPointer<EmergencyPatientListProvider> queue_;
    EmrProvider* record_;
    QStackedWidget* pages_;
    std::array<QWidget*, kPages> made_{};
    std::array<QWidget*, kPages> holders_{};
};

} // namespace his
