/*
 * Joins the caller's url and a fixed path as plain text, so the url should come without a slash at
 * its end.
 */
#include "core/patient/patient_endpoints.h"

#include "core/patient/patient.h"

namespace his {

RequestHelper<Patient> PatientEndpoints::publicPatientQuickRegister(const std::string& url, const BaseBody& body) {
    return buildRequest<Patient>("POST", RequestHelperFactory::getUrl(url + "/main/public/patient/quick-create"),
                                 body.toJson(), BodyRule::cleaned, std::nullopt, false);
}

} // namespace his
