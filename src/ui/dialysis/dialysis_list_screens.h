#pragma once

// The dialysis dashboard, the appointment list and the patient and session screens. The server
// keeps no dialysis records yet: the counters show "0" and the lists have no rows.

#include <memory>
#include <vector>

#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/base/date_time.h"

namespace his {

class AppTable;
class DateChange;
class DialysisPatientTable;
class DialysisSessionTable;
class InfoCard;

// The day stepper over four counters, today's and the upcoming sessions, then the patients.
class DialysisDashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kStepSeconds = 86400;
    explicit DialysisDashboardScreen(QWidget* parent = nullptr);

    const DateTime& date() const { return date_; }
    // The shown date 24 hours earlier or later, then the refresh step.
    void subtractDate();
    void addDate();

    DateChange* dateChange() const { return dateChange_; }
    const std::vector<InfoCard*>& counters() const { return counters_; }

private:
    QWidget* buildSessionPanel(const char* titleKey, const char* name, QWidget* parent);
    void step(qint64 seconds);
    // Where the day's figures and rows will load once the server keeps them: nothing to ask yet.
    void refresh() {}

    DateTime date_;
    DateChange* dateChange_ = nullptr;
    std::vector<InfoCard*> counters_;
};

// The appointment list: 11 columns (ids 0 to 3 and 5 to 11), no settings key, no row menu.
class DialysisAppointment : public QWidget {
    Q_OBJECT
public:
    explicit DialysisAppointment(QWidget* parent = nullptr);
    AppTable* table() const { return table_; }
    const std::shared_ptr<AppTableMeta>& meta() const { return meta_; }

private:
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_;
};

// The patient table in a card.
class DialysisPatient : public QWidget {
    Q_OBJECT
public:
    explicit DialysisPatient(QWidget* parent = nullptr);
    DialysisPatientTable* table() const { return table_; }

private:
    DialysisPatientTable* table_;
};

// The session table alone.
class DialysisSession : public QWidget {
    Q_OBJECT
public:
    explicit DialysisSession(QWidget* parent = nullptr);
    DialysisSessionTable* table() const { return table_; }

private:
    DialysisSessionTable* table_;
};

} // namespace his
