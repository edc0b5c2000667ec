#pragma once

// The road to an already registered citizen's profile, shared by the registration forms: the
// server's answer that says so, the search for the patient by register number and the profile
// tab it opens.

#include <string>

#include <QString>

#include "core/base/base_filter.h"

namespace his {

struct Patient;
struct ResponseMeta;

namespace RegisteredCitizen {

// The server's message for a citizen who is registered already.
const QString& alreadyRegisteredMessage();
// Status 400 with exactly that message.
bool isAlreadyRegistered(const ResponseMeta& reply);
// One term: "nationalityId" "EQ" the number in lower case.
BaseFilter byNationalityId(const QString& number);
// "Patient (<full name>)", translated.
std::string profileTabTitle(const Patient& patient);
// "/patient-profile/" followed by the patient's id.
std::string profileTabPath(const Patient& patient);

} // namespace RegisteredCitizen
} // namespace his
