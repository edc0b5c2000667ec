#pragma once

// The views the FHIR tab places, made per record type by one factory: the table of a table
// group, the list tile of a card group, the card view of one record and the appointment request
// button. The encounter and appointment cards are their detail views, other types the resource
// card.

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "core/emr/record_explorer_provider.h"
#include "core/fhir/fhir_people.h"

namespace his {

using FhirHistoryItem = RecordExplorerHistoryItem<Json>;

struct FhirTabParts {
    // The table of a group that shows as a table (its one table item's rows).
    std::function<QWidget*(const RecordExplorerHistory& group, QWidget* parent)> groupTable;
    // The list entry of a card group: its items, the selected one marked, a tap selects.
    std::function<QWidget*(const RecordExplorerHistory& group, const std::optional<FhirHistoryItem>& selected,
                           std::function<void(const FhirHistoryItem&)> onSelect,
                           std::function<void(bool expanded)> onExpand, QWidget* parent)>
        listTile;
    // The view of one record of a card type ("appointment", "encounter", or another).
    std::function<QObject*(const std::string& type, const Json& record, QObject* parent)> cardView;
    // The appointment request to the chosen hospital for the patient found there (if any).
    std::function<QWidget*(const std::optional<FhirPatient>& patient, QWidget* parent)> appointmentButton;

    static FhirTabParts defaults();
};

// The installed parts; each empty member falls back to its default.
void installFhirTabParts(FhirTabParts parts);
const FhirTabParts& fhirTabParts();

} // namespace his
