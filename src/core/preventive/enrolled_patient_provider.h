#pragma once

// The preventive care plans, newest first, a page of 15 at a time, for the screens that list the
// patients enrolled in a programme.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/net/load_slot.h"
#include "core/nursing/nursing_records.h"

namespace his {

// The tab a care plan of the list opens in: "CarePlan " and the patient's short name, the plan's
// details page, coloured by its status (none without one).
struct CarePlanTab {
    std::string title;
    std::string path;
    std::optional<std::uint32_t> colour;
};

class EnrolledPatientProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 15;
    static constexpr const char* kPath = "/enrolled-patients";

    static CarePlanTab carePlanTab(const CarePlan& plan);

    // Page 0 of every preventive plan, loaded at once.
    explicit EnrolledPatientProvider(QObject* parent = nullptr);

    // The filter as last sent: the screens' terms beside "episodeType" "EQ" "PREVENTIVE".
    const BaseFilter& filter() const { return filter_; }
    int page() const { return page_; }
    // The plans on the server for the filter.
    int total() const { return total_; }
    const std::vector<CarePlan>& carePlans() const { return carePlans_; }

    // Loads the current page; a failure keeps the page shown. A newer load drops an older reply.
    QCoro::Task<void> searchOrder();
    void onChangePage(int page);
    // A new filter starts again at page 0.
    void onChangeFilter(BaseFilter filter);

signals:
    void changed();

private:
    BaseFilter filter_;
    int page_ = 0;
    int total_ = 0;
    std::vector<CarePlan> carePlans_;
    LoadSlot search_{this};
};

} // namespace his
