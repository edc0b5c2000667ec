#pragma once

// One line of the reception's service cart: the service, how many, who performs it and the extra
// fields of its order line.

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/app/form/form_values.h"
#include "core/directory/location.h"
#include "core/directory/practitioner.h"
#include "core/directory/registry_records.h"
#include "core/directory/service.h"

namespace his {

// A doctor, a device or a room.
using Performer = std::variant<Practitioner, Equipment, Location>;

// The performer's id, whatever its kind.
std::optional<std::string> performerId(const Performer& performer);

struct LcAddedService {
    LcAddedService() = default;
    explicit LcAddedService(std::shared_ptr<const Service> service, std::optional<FormValues> additionalBody = {})
        : service(std::move(service)), additionalBody(std::move(additionalBody)) {}

    // Never null in a cart; a laboratory test definition may stand here with its catalogue fields.
    std::shared_ptr<const Service> service = std::make_shared<const Service>();
    int quantity = 1;
    std::optional<Performer> performer;
    // "scheduledDate", "urgent", the booking map: date-times stay date-times until written.
    std::optional<FormValues> additionalBody;

    // The practitioner's short name, the device's or room's name, "" without a performer.
    std::string performerName() const;
};

} // namespace his
