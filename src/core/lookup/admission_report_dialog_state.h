#pragma once

// The admission report dialog's state: the range (ninety days back to now), the grouping
// ("practitioner", "specialty" or "diagnoses") and the age bands in the order chosen.

#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/inpatient/admission_report_export.h"

namespace his {

class AdmissionReportDialogState : public QObject {
    Q_OBJECT
public:
    // Ninety days, in seconds.
    static constexpr std::int64_t kPeriod = 7776000;

    explicit AdmissionReportDialogState(QObject* parent = nullptr);

    // "practitioner", "specialty", "diagnoses".
    static const std::vector<QString>& categories();
    const QString& category() const { return category_; }
    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    const std::vector<DropdownItem>& chosenAges() const { return chosenAges_; }
    bool isChosen(const DropdownItem& age) const;
    // Every band is chosen ("Check_all" ticked).
    bool allAgesChosen() const;

    // A cleared date is now. Refused with an error toast (false) when the start would follow the
    // end or the end precede the start; an equal start and end are taken.
    bool onStartDateChanged(const std::optional<DateTime>& date);
    bool onEndDateChanged(const std::optional<DateTime>& date);
    // A cleared field is "practitioner".
    void onCategoryChanged(const std::optional<QString>& category);
    // A band already chosen is not added again.
    void addAge(const DropdownItem& age);
    void removeAge(const DropdownItem& age);
    // Ticked: every band in the table's order; otherwise (or none) none.
    void toggleAllAges(std::optional<bool> all);

    // What the export counts: the grouping, the range and the bands in the order chosen.
    AdmissionReportChoice choice() const;

signals:
    void changed();

private:
    QString category_;
    DateTime startDate_;
    DateTime endDate_;
    std::vector<DropdownItem> chosenAges_;
};

} // namespace his
