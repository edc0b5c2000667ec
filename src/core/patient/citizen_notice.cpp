/*
 * Builds the Mongolian sentence and its JSON wrapper as separate steps, so a caller composes the
 * text first and passes it on; a viewer without a code still gets the sentence, with empty
 * parentheses.
 */
#include "core/patient/citizen_notice.h"

#include "core/directory/practitioner.h"

namespace his {

std::string citizenNoticeText(const std::string& organizationName, const Practitioner& viewer) {
    return "Таны иргэний бүртгэлийн мэдээллийг " + organizationName + " эмнэлгийн ажилтан болох " + viewer.nameSm() +
           " (" + viewer.code.value_or("") + ") харах үйлдэл хийлээ.";
}

Json citizenNotice(const std::string& registerNumber, const std::string& text) {
    Json notice = Json::object();
    notice["regNo"] = registerNumber;
    notice["text"] = text;
    return notice;
}

QCoro::Task<bool> sendCitizenNotice(Json) { co_return false; }

} // namespace his
