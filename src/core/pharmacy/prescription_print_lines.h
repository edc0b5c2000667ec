#pragma once

// What the printed prescription form reads of a prescription and its drug lines: the copies of a
// prescription that fit one form, and the Latin Rp, D.t.d.N and Signa texts of a drug line. None
// of them changes the record or calls the server.

#include <optional>
#include <string>
#include <vector>

#include "core/app/order_table/emr_table_row.h"
#include "core/base/date_time.h"
#include "core/pharmacy/pharmacy_records.h"

namespace his {

struct Patient;
struct Practitioner;

namespace PrescriptionPrint {

// Drug lines one form of the type holds: its back page allows one narcotic, two psychotropic
// drugs, otherwise three.
int formLineLimit(const std::optional<std::string>& prescriptionType);
// Copies of the prescription, each with at most formLineLimit consecutive lines, in order; the
// admission and the joined users stay behind. No copy when there are no lines.
std::vector<Prescription> getSliced(const Prescription& prescription);

std::optional<std::string> prescriptionType(const Prescription& prescription);
std::optional<std::string> visitId(const Prescription& prescription);
std::optional<DateTime> dateCreated(const Prescription& prescription);
// Nothing when the map has none or it does not read as the record.
std::optional<Patient> patient(const Prescription& prescription);
std::optional<Practitioner> practitioner(const Prescription& prescription);

// The drug's type name in lower case; "" without a drug or type.
std::string getDrugType(const PrescriptionDetails& line);
std::string getPrescriptionRp(const PrescriptionDetails& line);
std::string getPrescriptionDtdn(const PrescriptionDetails& line);
// "DS: " when the Rp text names a dosage form that takes it, else "S :".
std::string getSigna(const PrescriptionDetails& line);
// Frequency, duration, "day", route and the special instruction, joined by single blanks.
std::string toPrescriptionLine(const PrescriptionDetails& line);

// The drug label's texts: the drug's name and dose; the dates of the line; the creator's name.
std::string drugNameAndDose(const PrescriptionDetails& line);
std::optional<DateTime> requestedDate(const PrescriptionDetails& line);
std::optional<DateTime> stopDate(const PrescriptionDetails& line);
std::string creatorFullName(const PrescriptionDetails& line);

// The clinical record's order table: the prescription's four cells (creation day "MMM dd yyyy",
// practitioner, type label, "(n items)"; each after the first begins with a blank), the same
// cells joined by "#SPACE#", and the six cells of a drug line (drug, dose, frequency, duration,
// route, instruction).
std::string toStringLine(const Prescription& prescription);
std::vector<EmrTableRowItem> toStringLineList(const Prescription& prescription);
std::vector<EmrTableRowItem> toStringLineList(const PrescriptionDetails& line);

// A JSON number or text as the prescription prints it: a whole number without ".0".
std::string printedNumber(const Json* value);

} // namespace PrescriptionPrint
} // namespace his
