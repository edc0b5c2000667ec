#pragma once

// The chosen period of a billing list and its "BET" value over the period's whole days; both ends
// are now until a period is chosen.

#include <string>

#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"

namespace his {

class BillingPeriod : public QObject {
    Q_OBJECT
public:
    explicit BillingPeriod(QObject* parent = nullptr);

    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    // "yyyy-MM-dd 00:00:00 - yyyy-MM-dd 23:59:59" over the period's whole days.
    const std::string& filterValue() const { return filterValue_; }
    // A new filter of one "dateCreated" "BET" term over the period, `count` rows of page 0.
    BaseFilter periodFilter(int count) const;
    // What names the grid on view: a new key makes a new grid. The period's "BET" value unless
    // a list keys its grid otherwise.
    virtual std::string gridKey() const { return filterValue_; }

    // A chosen period.
    virtual void onChangeDateValue(const DateTime& start, const DateTime& end);

signals:
    void changed();

private:
    DateTime startDate_;
    DateTime endDate_;
    std::string filterValue_;
};

} // namespace his
