/*
 * Reads the stored practitioner's location assignments and turns them into dropdown options in a
 * single request; an empty reply gives a value without options, whereas a failed one gives no
 * value at all.
 */
#include "core/pharmacy/practitioner_wards.h"

#include <utility>

#include "core/app/session_repos.h"
#include "core/base/base_filter.h"
#include "core/base/list_response.h"
#include "core/directory/registry_records.h"
#include "core/store/injector.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The location assignments of one practitioner, a hundred at most.
BaseFilter assignmentsOf(const std::string& practitionerId) {
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setFilterAnd("practitionerId", "EQ", Json(practitionerId));
    return filter;
}

PractitionerWards wardsOf(const std::vector<LocationPractitioner>& assignments) {
    PractitionerWards out;
    out.options.reserve(assignments.size());
    for (const LocationPractitioner& a : assignments) {
        // An assignment without a named location still gets an option, with an empty label, so
        // options and assignments keep matching positions.
        const QString label =
            a.location && a.location->name ? QString::fromStdString(*a.location->name) : QString();
        std::optional<QString> value;
        // Without a location id the option stays in the list but has no value.
        if (a.locationId) value = QString::fromStdString(*a.locationId);
        out.options.emplace_back(label, value);
    }
    // Taken from the first assignment only: if that one has no id, first stays empty even when
    // later ones have one.
    if (!assignments.empty()) out.first = assignments.front().locationId;
    return out;
}

} // namespace HIS_LOCAL
} // namespace

QCoro::Task<std::optional<PractitionerWards>> findPractitionerWards() {
    const std::optional<std::string> practitionerId = storedPractitionerId();
    if (!practitionerId) co_return std::nullopt;
    const BaseFilter filter = HIS_LOCAL::assignmentsOf(*practitionerId);
    auto reply = co_await MainRepoImpl::searchLocationPractitioner(filter);
    if (!reply.isSuccess || !reply.result) co_return std::nullopt;
    co_return HIS_LOCAL::wardsOf(reply.result->data);
}

} // namespace his
