#pragma once

// The radiology dashboard's state: the chosen period, both ends now at creation. It sends no
// request.

#include <QObject>

#include "core/base/date_time.h"

namespace his {

class RadiologyDashboardProvider : public QObject {
    Q_OBJECT
public:
    explicit RadiologyDashboardProvider(QObject* parent = nullptr);

    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }

    // The period chooser's report: stores both ends and notifies.
    void onChangeDate(const DateTime& start, const DateTime& end);

signals:
    void changed();

private:
    DateTime startDate_;
    DateTime endDate_;
};

} // namespace his
