/*
 * Ties each theatre request body's JSON keys to its members through describe(). Most keys hand a
 * member over directly, while the dashboard period computes all three of its values in lambdas.
 */
#include "core/theatre/operation_bodies.h"

#include <cctype>

#include "core/base/body_schema.h"

namespace his {

void OtSurgeryTimeBody::describe(Schema<OtSurgeryTimeBody>& s) {
    s.date("actualStartDateTime", &OtSurgeryTimeBody::actualStartDateTime)
        .date("actualEndDateTime", &OtSurgeryTimeBody::actualEndDateTime)
        .field("id", &OtSurgeryTimeBody::id);
}
HIS_BODY_DEFAULTS(OtSurgeryTimeBody)

void OtStatusBody::describe(Schema<OtStatusBody>& s) { s.field("status", &OtStatusBody::status); }
HIS_BODY_DEFAULTS(OtStatusBody)

void OtDashboardPeriodBody::describe(Schema<OtDashboardPeriodBody>& s) {
    using B = OtDashboardPeriodBody;
    s.derived("startDate", [](const B& b) { return Json(b.startDate.toDateString()); })
        .derived("endDate", [](const B& b) { return Json(b.endDate.toDateString()); })
        .derived("period", [](const B& b) {
            // Works on a copy because the body is const here. "Week" becomes "WEEK" and is sent as
            // "WEEKLY"; "Month" gives "MONTHLY".
            std::string upper = b.period;
            // std::toupper is undefined for negative values, hence the cast to unsigned char
            // first.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return Json(upper + "LY");
        });
}
HIS_BODY_DEFAULTS(OtDashboardPeriodBody)

void CreateBodySurgeryConfirm::describe(Schema<CreateBodySurgeryConfirm>& s) {
    s.field("surgeryIds", &CreateBodySurgeryConfirm::surgeryIds);
}
HIS_BODY_DEFAULTS(CreateBodySurgeryConfirm)

} // namespace his
