#pragma once

#include <optional>
#include <string_view>

namespace his {

// The kinds of write that may be kept for a resend when the network is down.
enum class RequestType { labCreate, radiologyCreate, admissionQueueCreate, patientCreate, bedUpdate };

std::string_view requestTypeName(RequestType type);
// The kind whose name equals the text exactly, or nothing.
std::optional<RequestType> requestTypeFromString(std::string_view text);

} // namespace his
