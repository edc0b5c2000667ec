#pragma once

#include <optional>

#include <QString>
#include <QVariant>
#include <QWidget>

#include "core/day_service/day_service_detail.h"

class QLabel;

namespace his {

// The read-only page of one day-service entry: its patient (name, national id, age, gender) and
// its dates, title and status. Without an entry it shows the not-found view.
class DayServicePatientDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit DayServicePatientDetailScreen(const std::optional<QVariant>& queue, QWidget* parent = nullptr);
    const std::optional<DayServiceDetail>& detail() const { return detail_; }
    // The value shown beside the label `key`, "" when there is no such line.
    QString valueOf(const char* key) const;

private:
    void buildCard(const DayServiceDetail& detail);

    std::optional<DayServiceDetail> detail_;
    QWidget* card_ = nullptr;
};

} // namespace his
