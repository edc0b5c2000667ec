/*
 * Recognises the server's refusal of a citizen who is registered already, then builds the search
 * by register number and the title and path of the profile tab.
 */
#include "core/patient/registered_citizen.h"

#include "core/net/response_helper.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"

namespace his::RegisteredCitizen {

const QString& alreadyRegisteredMessage() {
    static const QString text = QStringLiteral("Аль хэдийн бүртгүүлсэн байна.");
    return text;
}

bool isAlreadyRegistered(const ResponseMeta& reply) {
    // The text must match exactly, so a reply without a message or with other wording counts as an
    // ordinary failure.
    return reply.statusCode == 400 && reply.message &&
           QString::fromStdString(*reply.message) == alreadyRegisteredMessage();
}

BaseFilter byNationalityId(const QString& number) {
    BaseFilter filter;
    // Typed "АБ123" is sent as "аб123".
    filter.setFilterAnd("nationalityId", "EQ", Json(number.toLower().toStdString()));
    return filter;
}

std::string profileTabTitle(const Patient& patient) {
    return (translate("Patient") + QStringLiteral(" (") + QString::fromStdString(patient.fullName()) +
            QStringLiteral(")"))
        .toStdString();
}

std::string profileTabPath(const Patient& patient) { return "/patient-profile/" + patient.id.value_or(std::string()); }

} // namespace his::RegisteredCitizen
