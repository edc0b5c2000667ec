#pragma once

// The notice to a citizen that a staff member viewed the citizen's civil-registration data.

#include <string>

#include <QCoroTask>

#include "core/base/json.h"

namespace his {

struct Practitioner;

// "Таны иргэний бүртгэлийн мэдээллийг <organization> эмнэлгийн ажилтан болох <short name>
// (<code>) харах үйлдэл хийлээ."
std::string citizenNoticeText(const std::string& organizationName, const Practitioner& viewer);

// The notice as handed on: {"regNo": register number, "text": the notice text}.
Json citizenNotice(const std::string& registerNumber, const std::string& text);

// The notification step of the insurance relay: no service delivers the notice yet, so it sends
// nothing and answers false.
QCoro::Task<bool> sendCitizenNotice(Json notice);

} // namespace his
