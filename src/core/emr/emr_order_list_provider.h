#pragma once

// The day range of the doctor's work list: two dates (both today at the start) and the "BET"
// text its tabs search with.

#include <string>

#include <QObject>

#include "core/base/date_time.h"

namespace his {

class EmrOrderListProvider : public QObject {
    Q_OBJECT
public:
    explicit EmrOrderListProvider(QObject* parent = nullptr);

    const DateTime& from() const { return from_; }
    const DateTime& to() const { return to_; }
    // "yyyy-MM-dd 00:00:00 - yyyy-MM-dd 23:59:59".
    const std::string& dateRange() const { return dateRange_; }

    void onChangeDate(const DateTime& from, const DateTime& to);

signals:
    void changed();

private:
    DateTime from_;
    DateTime to_;
    std::string dateRange_;
};

} // namespace his
