/*
 * Holds the ward choice, period and grid version of an order list. Setters store their value and
 * emit changed(), while the ward options arrive later from a coroutine started in the constructor.
 */
#include "core/pharmacy/pharmacy_orders_provider.h"

#include <utility>

#include "core/base/clock.h"
#include "core/pharmacy/practitioner_wards.h"

namespace his {

PharmacyOrdersProvider::PharmacyOrdersProvider(QObject* parent)
    : QObject(parent), start_(Clock::now()), end_(Clock::now()) {
    (void)searchWards();
}

QCoro::Task<void> PharmacyOrdersProvider::searchWards() {
    const LoadSlot::Ticket ticket = wardSlot_.begin();
    std::optional<PractitionerWards> wards = co_await findPractitionerWards();
    // When the ticket no longer holds after the wait, or no wards came, the options already held
    // stay.
    if (!ticket || !wards) co_return;
    wardOptions_ = std::move(wards->options);
    emit changed();
}

void PharmacyOrdersProvider::onChangeWard(std::optional<QString> ward) {
    ward_ = std::move(ward);
    emit changed();
}

void PharmacyOrdersProvider::onChangeDateValue(const DateTime& start, const DateTime& end) {
    start_ = start;
    end_ = end;
    emit changed();
}

void PharmacyOrdersProvider::onCreated(bool created) {
    if (!created) return;
    ++gridVersion_;
    emit changed();
}

} // namespace his
