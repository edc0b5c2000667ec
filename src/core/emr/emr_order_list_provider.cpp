#include "core/emr/emr_order_list_provider.h"

#include "core/base/clock.h"
#include "core/base/date_extensions.h"

namespace his {

EmrOrderListProvider::EmrOrderListProvider(QObject* parent)
    : QObject(parent), from_(Clock::today()), to_(Clock::today()), dateRange_(Helper::dateToBaseFilterBet(from_, to_)) {}

void EmrOrderListProvider::onChangeDate(const DateTime& from, const DateTime& to) {
    from_ = from;
    to_ = to;
    dateRange_ = Helper::dateToBaseFilterBet(from_, to_);
    emit changed();
}

} // namespace his

#include "moc_emr_order_list_provider.cpp"
