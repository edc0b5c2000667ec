/*
 * Holds one program-wide set of factory functions through which the FHIR tab's views are made, so
 * a view class can be swapped without touching the code that places it. Installing a set fills its
 * empty members from the defaults before storing it, and the first read installs the plain
 * defaults if nothing was installed before.
 */
#include "ui/fhir/fhir_tab_parts.h"

#include "core/base/log.h"
#include "ui/fhir/fhir_appointment_drawer.h"
#include "ui/fhir/fhir_detail_views.h"
#include "ui/fhir/fhir_group_views.h"

namespace his {

namespace {
namespace HIS_LOCAL {

FhirTabParts& installed() {
    static FhirTabParts parts;
    return parts;
}

// Encounters and appointments open their detail views (a record that does not read shows
// nothing); every other type its resource card.
QObject* cardView(const std::string& type, const Json& record, QObject* parent) {
    // A parent that is null or no widget gives a null owner, and the view is then made without a
    // parent, so the caller has to own it.
    QWidget* const owner = qobject_cast<QWidget*>(parent);
    try {
        if (type == "encounter") return new FhirEncounterDetails(FhirEncounter::fromJson(record), owner);
        if (type == "appointment") return new FhirAppointmentDetails(FhirAppointment::fromJson(record), owner);
    } catch (const std::exception& e) {
        diag::printError("FHIR " + type + " record not shown: " + e.what());
        return nullptr;
    }
    return new FhirResourceListTile(record, type, owner);
}

QWidget* appointmentButton(const std::optional<FhirPatient>& patient, QWidget* parent) {
    return new FhirCreateAppointmentRequestBtn(patient, parent);
}

} // namespace HIS_LOCAL
} // namespace

FhirTabParts FhirTabParts::defaults() {
    return {[](const RecordExplorerHistory& group, QWidget* parent) -> QWidget* {
                return new FhirRecordsGroupListTable(group, parent);
            },
            [](const RecordExplorerHistory& group, const std::optional<FhirHistoryItem>& selected,
               std::function<void(const FhirHistoryItem&)> onSelect, std::function<void(bool)> onExpand,
               QWidget* parent) -> QWidget* {
                return new FhirEncounterListTile(group, std::move(onSelect), std::move(onExpand), selected, parent);
            },
            HIS_LOCAL::cardView, HIS_LOCAL::appointmentButton};
}

// Replaces the whole set: a member left empty goes back to its default, not to the part an earlier
// call installed.
void installFhirTabParts(FhirTabParts parts) {
    const FhirTabParts defaults = FhirTabParts::defaults();
    if (!parts.groupTable) parts.groupTable = defaults.groupTable;
    if (!parts.listTile) parts.listTile = defaults.listTile;
    if (!parts.cardView) parts.cardView = defaults.cardView;
    if (!parts.appointmentButton) parts.appointmentButton = defaults.appointmentButton;
    HIS_LOCAL::installed() = std::move(parts);
}

const FhirTabParts& fhirTabParts() {
    // An empty groupTable stands for "nothing installed yet", because installing never leaves that
    // member empty.
    if (!HIS_LOCAL::installed().groupTable) installFhirTabParts({});
    return HIS_LOCAL::installed();
}

} // namespace his
