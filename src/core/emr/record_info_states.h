#pragma once

// The short summary of an encounter.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/directory/registry_records.h"
#include "core/emr/encounter.h"
#include "core/net/load_slot.h"

namespace his {

// The summary's lines in order, each a label key and its value ("" when missing): the
// practitioner's full name, the purpose, the duration ("1h 5m"), the outcome, the status's label
// from the status table (translated), the location's name and the episode's title.
std::vector<std::pair<const char*, QString>> encounterSummaryLines(const Encounter& encounter);

class EncounterSmallInfoState : public QObject {
    Q_OBJECT
public:
    // Starts getEncounter at once.
    explicit EncounterSmallInfoState(std::string id, QObject* parent = nullptr);

    const std::optional<Encounter>& encounter() const { return encounter_; }

    // A failed read leaves the summary loading. Never throws.
    QCoro::Task<void> getEncounter();

signals:
    void changed();

private:
    std::string id_;
    std::optional<Encounter> encounter_;
    LoadSlot encounterSlot_{this};
};

} // namespace his
