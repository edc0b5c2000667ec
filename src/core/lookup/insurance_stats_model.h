#pragma once

// The insurance statistics of a period: the seal counts and the money split of the claim lines
// created in it, and their counts per day by health-service sub-type, DRG code and ICD-10 code,
// with the sub-types and wards the charts name.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/money.h"
#include "core/base/value_label_items.h"
#include "core/directory/location.h"
#include "core/net/load_slot.h"
#include "core/orders/emd_records.h"
#include "core/orders/solr_response.h"

namespace his {

class InsuranceStatsModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;
    static constexpr const char* kSubTypeQuery =
        "/Constant_hsSubType/select?indent=true&q.op=OR&q=HsTypeSubTypeCode:*&start=0&rows=100";
    // The series groups.
    static constexpr const char* kBySubType = "hicsServiceId";
    static constexpr const char* kByIcd = "icd10Code";
    static constexpr const char* kByDrg = "drgCode";
    // The age bands the age chart names; nothing counts into them yet.
    static const std::vector<QString>& ageBands();

    struct Figures {
        std::int64_t total = 0;      // seals not cancelled
        std::int64_t cancelled = 0;  // seal numbers with "CANCEL"
        std::int64_t completed = 0;
        Money insurance;    // the discounts, paid by the fund
        Money citizen;      // the totals less their discounts
        Money totalAmount;  // insurance + citizen
        bool operator==(const Figures&) const = default;
    };
    // One line: its key (the value as text, "null" when absent) and one point per day, in the
    // order the keys and days first appeared.
    using Line = std::pair<std::string, std::vector<ChartData>>;
    using Lines = std::vector<Line>;
    struct Tally {
        Figures figures;
        Lines bySubType, byIcd, byDrg;
    };

    explicit InsuranceStatsModel(QObject* parent = nullptr);

    // The period is now to now; the sub-types, wards and claims load side by side.
    void init();
    // A new period reloads the claims only; the load in flight is overtaken.
    void onChangeDateRange(DateTime start, DateTime end);
    QCoro::Task<void> getType();
    QCoro::Task<void> searchLocations();
    QCoro::Task<void> searchEmdDiagnoses();

    const DateTime& start() const { return start_; }
    const DateTime& end() const { return end_; }
    bool loading() const { return loading_; }
    const std::vector<HsSubType>& subTypes() const { return subTypes_; }
    const std::vector<Location>& wards() const { return wards_; }
    const std::vector<EmdDiagnosis>& claims() const { return claims_; }
    const Figures& figures() const { return tally_.figures; }
    const Lines& lines(const std::string& group) const;
    // The points of a key of a group; none when the key has no line.
    const std::vector<ChartData>* points(const std::string& group, const std::string& key) const;
    // The period spans at most 24 whole hours: the time axis is labelled by the hour.
    bool hourlyAxis() const;

    // The sub-type's legend: the name's parts joined, each blank-separated word title-cased.
    static QString subTypeLegend(const HsSubType& subType);
    // Ascending by the first name part, code unit by code unit.
    static void sortSubTypes(std::vector<HsSubType>& subTypes);
    static BaseFilter wardFilter();
    // The claims of the period, ascending by creation, one page of kPageSize.
    static BaseFilter claimsFilter(const DateTime& start, const DateTime& end, int page);
    // The figures and the per-day lines of a period's claims, in their order.
    static Tally tally(const std::vector<EmdDiagnosis>& claims);

signals:
    void changed();

private:
    DateTime start_;
    DateTime end_;
    bool loading_ = false;
    std::vector<HsSubType> subTypes_;
    std::vector<Location> wards_;
    std::vector<EmdDiagnosis> claims_;
    Tally tally_;
    LoadSlot subTypeLoad_{this};
    LoadSlot wardLoad_{this};
    LoadSlot claimLoad_{this};
};

} // namespace his
