#pragma once

// The small reference records nested in the laboratory's records: a type or status with its names
// in two languages, a sample kind, an analyser and the laboratory test as a catalogue service.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/directory/service.h"
#include "core/lab/tube.h"

namespace his {

// An analysis type or a specimen status {id, nameMn, nameEn}: the names are held upper-cased and
// written lower-cased.
struct Type : BaseBody {
    HIS_RECORD_ROOT(Type)
    std::optional<std::string> id;
    std::optional<std::string> nameMn;
    std::optional<std::string> nameEn;

    // The Mongolian name as the map writes it, lower-cased.
    std::optional<std::string> writtenNameMn() const;
};

// A sample kind, or the status of an analysis line, {id, nameMn, nameEn} as sent.
struct Sample : BaseBody {
    HIS_RECORD_ROOT(Sample)
    std::optional<std::string> id;
    std::optional<std::string> nameMn;
    std::optional<std::string> nameEn;
};

// An analyser with its maker.
struct LabEquipment : BaseBody {
    HIS_RECORD_ROOT(LabEquipment)
    std::optional<std::string> id;
    std::optional<std::string> makerId;
    std::optional<std::string> name;
    std::optional<Tube> make;
};

// A laboratory test as a service of the catalogue: every service key, then the laboratory's own.
// Written in its own shorter form.
struct LabService : Service {
    HIS_RECORD(LabService, Service)
    std::unique_ptr<Service> clone() const override;

    std::optional<std::int64_t> displayNum;
    std::optional<std::string> nameMn;
    std::optional<std::string> nameEn;
    std::optional<bool> active;
    std::optional<Type> type;
    std::optional<Tube> tube;
    std::optional<Type> sample;
    std::optional<LabEquipment> equipment;
    std::optional<Tube> unit;  // only its id and name
};

} // namespace his
