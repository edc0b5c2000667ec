#pragma once

// What the desks' actions share: the short forms of records joined into others, numbered codes,
// and the charge of a visit's services on its ERP sale order.

#include <string>

#include "demo_data.h"

namespace his::demo {

// The patient as other records carry it (the list columns of visits, bookings and orders).
Json patientBrief(const Json& patient);
// The practitioner as other records carry it: id and the short full name.
Json practitionerBrief(const Json& practitioner);
// "vis-052", "P-100051": the prefix and the number written with at least `width` digits.
std::string numbered(const std::string& prefix, long long number, int width);
// The next number of a collection's records: one past the seed's count the first time.
long long nextRecordNumber(DemoData& data, const std::string& collection);
// Whole years, months and days from a "yyyy-MM-dd" birth date to the day; null when either does
// not read.
Json ageBetween(const std::string& birthDate, const std::string& today);

// Puts a line of `quantity` times `price` for the service onto the visit's ERP sale order (one is
// made, and the visit names it, when it has none) and answers the line's id. The visit is kept.
long long chargeVisit(DemoData& data, Json& visit, const std::string& service, double price, long long quantity);

// Whether the service is a laboratory one ("baseType" "LABORATORY").
bool isLaboratory(const Json& service);
// The laboratory work of a service ordered for the visit: its main order, its specimen with a new
// barcode and the lines of the analyses the service names ("labAnalyzeIds"), and the visit's
// laboratory visit when it has none. The charge is the caller's.
void orderLaboratory(DemoData& data, Json& visit, const Json& service, const std::string& practitionerId);

} // namespace his::demo
