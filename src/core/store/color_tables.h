#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/base/string_extensions.h"
#include "core/store/status_tables.h"

namespace his {

// Code → colour (ARGB), in the table's order.
using ColorTable = LookupTable<std::string, Argb>;

// The 500 shades of the Material palette that the colour tables name.
namespace material {
inline constexpr Argb kBlue = 0xFF2196F3u;
inline constexpr Argb kGreen = 0xFF4CAF50u;
inline constexpr Argb kAmber = 0xFFFFC107u;
inline constexpr Argb kRed = 0xFFF44336u;
inline constexpr Argb kGrey = 0xFF9E9E9Eu;
inline constexpr Argb kYellow = 0xFFFFEB3Bu;
inline constexpr Argb kWhite = 0xFFFFFFFFu;
inline constexpr Argb kRed900 = 0xFFB71C1Cu;  // the darkest red
} // namespace material

// The colour of a value in a table keyed by lower-case codes: the value is lower-cased first
// (Unicode-aware, so Cyrillic codes match too). Nothing for a code not in the table.
std::optional<Argb> colorOfLowered(const ColorTable& table, const QString& value);
// The same for a table keyed by upper-case codes (episodeStatusColor).
std::optional<Argb> colorOfUppered(const ColorTable& table, const QString& value);

// Status colour tables, built at their first use and never changed. Keys are lower-case codes,
// except episodeStatusColor, whose keys are upper-case.
const ColorTable& appointmentStatusColor();
const ColorTable& appointmentSlotStatusColor();
const ColorTable& auditActionColor();
const ColorTable& encounterStatusColor();
const ColorTable& visitStatusColor();
const ColorTable& paymentStatusColor();
const ColorTable& serviceBaseTypeColor();
const ColorTable& saleOrderStatus();
const ColorTable& invoiceStatus();
const ColorTable& invoiceColorMap();
const ColorTable& invoicePaymentColorMap();
const ColorTable& paymentOrderColorMap();
const ColorTable& refundMapColorMap();
const ColorTable& ebarimtStatusColorMap();
// How an order line was booked: "appointment" or "queue".
const ColorTable& examinationTypeColor();
const ColorTable& pharmacyOrderCollectionColorMap();
// Keyed by the lower-case Mongolian name of a specimen's status record.
const ColorTable& labOrderStatusColor();
const ColorTable& radiologyStudyStatusColor();
const ColorTable& queueEntryColorMap();
const ColorTable& episodeStatusColor();
const ColorTable& ipdStatusColor();
const ColorTable& admissionQueueStatusColor();
const ColorTable& transferStatusColor();
const ColorTable& bedStatusColor();
const ColorTable& priorityColorMap();
const ColorTable& otSurgeryStatusColor();
const ColorTable& otStatusColor();
const ColorTable& carePlanStatusColor();
const ColorTable& nursingActivityStatusColor();
const ColorTable& serviceRequestStatusColor();
const ColorTable& dutyRosterStatusColor();
const ColorTable& nutritionPlanStatusColor();
const ColorTable& dayServiceStatusColor();
const ColorTable& erStatusColor();
const ColorTable& fhirBatchStatusColor();
// The status chips of the billing tab's insurance and discount rows; "" is a row without one.
const ColorTable& billingTabStatusColor();
// The status chips of the patient list, keyed by the status in lower case.
const ColorTable& patientStatusColor();
const ColorTable& bloodDonorStatusColor();
const ColorTable& bloodDonationStatusColor();
const ColorTable& bloodAdverseStatusColor();
const ColorTable& bloodOrderStatusColor();
const ColorTable& bloodRequestStatusColor();
const ColorTable& bloodStockStatusColor();

// Emergency triage: by category as stored ("I".."VI"), and by score band 1..6.
const ColorTable& triageColorNumber();
const LookupTable<int, Argb>& triagePointColor();

// The colours of combined drug groups, by group number from 0 (15 entries).
const std::vector<Argb>& prescriptionGroupColors();
// The colour of group `group`; groups past the list start over from its first entry; nothing
// for a negative group (a drug in no group).
std::optional<Argb> prescriptionGroupColor(int group);

// The colours the colour picker offers; the first is shown while none is chosen.
const std::vector<Argb>& colorPickerAvailable();

// The swatch grid of the colour picker dialog: the Material families (red to blue grey) with
// their shades from 50 to 900, light to dark, and a last row of black and white.
const std::vector<std::vector<Argb>>& materialSwatches();

} // namespace his
