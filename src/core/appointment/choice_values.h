#pragma once

// Choice fields carry whole records as JSON text (a dropdown value, a suggestion's second text).

#include <exception>
#include <optional>
#include <string>

#include <QString>

#include "core/base/json_parse.h"
#include "core/base/log.h"

namespace his {

// The record a choice value stands for; none (and a log line) when it does not read as one.
template <class R> std::optional<R> recordOfChoice(const QString& value) {
    try {
        return R::fromJson(parseJsonOrThrow(value.toStdString()));
    } catch (const std::exception& e) {
        diag::print(std::string("choice value: ") + e.what());
        return std::nullopt;
    }
}

template <class R> QString choiceValueOf(const R& record) { return QString::fromStdString(record.toJson().dump()); }

} // namespace his
