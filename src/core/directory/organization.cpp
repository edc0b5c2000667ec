/*
 * Declares the JSON keys of an organization and of its weekly opening entries, and offers three
 * short texts for display. Each text comes from the first entry of its list alone, so the order in
 * which the server sends the entries decides what is shown.
 */
#include "core/directory/organization.h"

#include "core/base/schema.h"

namespace his {

void WeeklyAvailability::describe(Schema<WeeklyAvailability>& s) {
    using W = WeeklyAvailability;
    s.field("dayOfWeek", &W::dayOfWeek)
        .field("startTime", &W::startTime)
        .field("endTime", &W::endTime)
        .field("maxAppointmentLimit", &W::maxAppointmentLimit);
}
HIS_RECORD_DEFAULTS(WeeklyAvailability)

void Organization::describe(Schema<Organization>& s) {
    using O = Organization;
    // parentOrganizationId is a whole number and parentId a text; they are separate keys, and
    // neither fills the other.
    s.field("name", &O::name)
        .field("description", &O::description)
        .field("depth", &O::depth)
        .field("hasChild", &O::hasChild)
        .field("parentOrganization", &O::parentOrganization)  // the parent's map, nested
        .field("parentOrganizationId", &O::parentOrganizationId)
        .field("imagePath", &O::imagePath)
        .field("availability", &O::availability)
        .field("type", &O::type)
        .field("branchNo", &O::branchNo)
        .field("registerNumber", &O::registerNumber)
        .field("merchantTin", &O::merchantTin)
        .field("districtCode", &O::districtCode)
        .field("parentId", &O::parentId)
        .field("email", &O::email)
        .field("address", &O::address)
        .field("contact", &O::contact);
}
HIS_RECORD_DEFAULTS(Organization)

std::string Organization::getPhoneNumber() const {
    // Later entries are not tried: if the first has no phone and the second has one, the result is
    // still "".
    return contact.empty() ? std::string() : contact.front().phone.value_or("");
}

std::string Organization::getEmail() const {
    // The list holds PersonContact entries, which have no email member, so the text is taken from
    // phone.
    return email.empty() ? std::string() : email.front().phone.value_or("");
}

std::string Organization::getAddress() const {
    return address.empty() ? std::string() : address.front().text.value_or("");
}

} // namespace his
