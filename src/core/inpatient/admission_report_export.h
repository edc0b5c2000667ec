#pragma once

// The inpatient admission report: the admissions created in a period counted per doctor,
// speciality or primary diagnosis, by sex and by the chosen age bands, written as one sheet with
// its fixed Mongolian headers.

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/base/wire_enum.h"
#include "core/orders/code_entries.h"
#include "core/patient/age_bands.h"
#include "core/store/xlsx.h"

namespace his {

struct Admission;

enum class AdmissionReportCategory { Unknown, Practitioner, Specialty, Diagnoses };
HIS_WIRE_ENUM(AdmissionReportCategory, {AdmissionReportCategory::Practitioner, "practitioner"},
              {AdmissionReportCategory::Specialty, "specialty"}, {AdmissionReportCategory::Diagnoses, "diagnoses"});

// What the export dialog hands over: the grouping, the period and the age bands in the order
// chosen.
struct AdmissionReportChoice {
    AdmissionReportCategory category = AdmissionReportCategory::Practitioner;
    DateTime startDate;
    DateTime endDate;
    std::vector<DropdownItem> ageBands;
};

// The band an admission's patient counts under when its age is unknown: it is in the "Бүгд"
// column of its group but in no band's.
inline constexpr const char* kUnknownAgeBand = "";

// The groups of one export in the order the sheet writes them, each with its shown name and the
// key of its counts.
struct AdmissionReportGroups {
    struct Group {
        std::string key;
        std::string name;
    };
    std::vector<Group> groups;
    // Under the group keys and "total".
    AgeSexCounts counts;
};

// By the practitioner's or the speciality's id: a group for each doctor or speciality met (the
// first record under an id names it). Admissions without a patient add nothing.
AdmissionReportGroups admissionGroups(const std::vector<Admission>& admissions, AdmissionReportCategory category);
// By the label of the primary diagnosis of each admission's request, its "total" group standing
// where the first diagnosis was counted. Codes the lookup did not find count nowhere.
AdmissionReportGroups diagnosisGroups(const std::vector<Admission>& admissions,
                                      const std::unordered_map<std::string, ICD10>& diagnoses);

// The title row, the heading row and three rows (men, women, everyone) per group.
XlsxSheet admissionReportSheet(const AdmissionReportGroups& groups, AdmissionReportCategory category,
                               const std::vector<DropdownItem>& ageBands);

// The one "dateCreated" BET term of the whole days, 10,000 newest first.
BaseFilter admissionReportFilter(const DateTime& start, const DateTime& end);

// What an export came to.
struct AdmissionReportOutcome {
    enum class Kind { Written, NoData, Failed };
    Kind kind = Kind::Written;
    QString message;  // the search's or the write's error
};

// Runs the export and holds the busy flag the dialog's "Export" button follows.
class AdmissionReportExport : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10000;

    explicit AdmissionReportExport(QObject* parent = nullptr);

    bool busy() const { return busy_; }

    // Searches the period's admissions and writes the sheet to `path` off the UI thread. A failed
    // search writes no file and shows its message; a period without admissions writes the two
    // heading rows and shows "No_data"; a failed write shows its error.
    QCoro::Task<AdmissionReportOutcome> exportTo(AdmissionReportChoice choice, QString path);

signals:
    void changed();

private:
    void setBusy(bool busy);

    bool busy_ = false;
};

} // namespace his
