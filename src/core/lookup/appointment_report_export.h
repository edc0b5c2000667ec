#pragma once

// The appointment report export: every appointment of a date range counted per practitioner,
// speciality or service into one sheet, by the chosen encounter types and by the chosen age bands
// split into men and women, with a total row. The age bands and their sums are shared with the
// inpatient admission export.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/appointment/appointment.h"
#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/lookup/appointment_1b_report.h"
#include "core/patient/age_bands.h"
#include "core/store/xlsx.h"

namespace his {

// The encounter types offered, in order (labels shown as they stand, codes as values).
const std::vector<DropdownItem>& reportEncounterTypes();

// One grouping of the appointments: keys in the order first met ("" for an absent id), each with
// its appointments (those the report's data was made from).
using AppointmentReportGroups = std::vector<std::pair<std::string, std::vector<const Appointment*>>>;

// The working maps of one export; its groups point into the appointments it was made from.
struct AppointmentReportData {
    AppointmentReportGroups byPractitioner;
    AppointmentReportGroups bySpecialty;
    AppointmentReportGroups byService;
    // Practitioner, speciality and service ids → the record's map (empty without the record);
    // the first map stored under an id stays.
    std::map<std::string, Json> names;
    // Under the row keys of the grouping given and under "total".
    AgeSexCounts ageSex;

    static AppointmentReportData of(const std::vector<Appointment>& appointments, EncounterTypeGrouping grouping);
    const AppointmentReportGroups& groups(EncounterTypeGrouping grouping) const;
};

struct AppointmentReportChoice {
    EncounterTypeGrouping grouping = EncounterTypeGrouping::practitioner;
    std::vector<DropdownItem> encounterTypes;  // in the order chosen
    std::vector<DropdownItem> ageBands;        // in the order chosen
};

// The sheet's cells and merges; counts are numeric cells.
XlsxSheet appointmentReportSheet(const AppointmentReportData& data, const AppointmentReportChoice& choice,
                                 const EncounterTypeCounts& encounterCounts);

// The one "dateTime" BET term of the whole days, 10,000 newest first.
BaseFilter appointmentReportFilter(const DateTime& start, const DateTime& end);

// The export dialog's state: the range (ninety days back to now), the grouping, the chosen
// encounter types and age bands in the order chosen, and the loading flag.
class AppointmentReportExportState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10000;

    explicit AppointmentReportExportState(QObject* parent = nullptr);

    // "practitioner", "specialty", "service".
    static const std::vector<QString>& categories();
    const QString& category() const { return category_; }
    EncounterTypeGrouping grouping() const;
    bool loading() const { return loading_; }
    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    const std::vector<DropdownItem>& chosenEncounterTypes() const { return chosenTypes_; }
    const std::vector<DropdownItem>& chosenAges() const { return chosenAges_; }

    // A cleared date is now. Refused with an error toast (false) when the start would follow the
    // end or the end precede the start.
    bool onStartDateChanged(const std::optional<DateTime>& date);
    bool onEndDateChanged(const std::optional<DateTime>& date);
    // A cleared field is "practitioner".
    void onCategoryChanged(const std::optional<QString>& category);
    void addEncounterType(const DropdownItem& item);
    void removeEncounterType(const DropdownItem& item);
    void addAge(const DropdownItem& item);
    void removeAge(const DropdownItem& item);
    // Ticked: all in the offered order; otherwise (or none) none.
    void toggleAllEncounterTypes(std::optional<bool> value);
    void toggleAllAges(std::optional<bool> value);

    // Searches the range's appointments (none on a failure), counts the encounter types when
    // some are chosen and builds the sheet.
    QCoro::Task<XlsxSheet> buildSheet();
    // Builds the sheet and writes it to `path` off the UI thread, loading meanwhile; the error of
    // a failed write (which leaves no file), or none.
    QCoro::Task<std::optional<QString>> exportTo(QString path);

signals:
    void changed();

private:
    void notify() { emit changed(); }
    void setLoading(bool loading);

    QString category_;
    bool loading_ = false;
    DateTime startDate_;
    DateTime endDate_;
    std::vector<DropdownItem> chosenTypes_;
    std::vector<DropdownItem> chosenAges_;
};

} // namespace his
