#include "core/net/response_helper.h"

#include "core/base/json_text.h"

namespace his {

std::vector<std::string> ResponseMeta::validations() const {
    std::vector<std::string> lines;
    if (!validation || !validation->is_object()) return lines;
    for (const auto& value : *validation)
        lines.push_back(value.is_string() ? value.get<std::string>() : textForm(value));
    return lines;
}

void ResponseMeta::fail(std::string errorText) {
    isSuccess = false;
    message = errorText;
    error = std::move(errorText);
}

} // namespace his
