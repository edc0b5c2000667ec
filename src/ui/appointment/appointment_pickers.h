#pragma once

// The search fields of the appointment layouts' filter bars: a choice reaches the caller as the
// record (or the id) its item reads as, and the clear button as none. An item that does not read is
// ignored.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/appointment/choice_values.h"
#include "core/lookup/autocomplete_sources.h"
#include "ui/common/app_autocomplete.h"

namespace his::appointment_pickers {

// The "id" text of an item's value, none when it has none.
std::optional<std::string> idOf(const QString& value);

template <class R>
AppAutoCompleteAsync* recordField(AppAutoCompleteAsync::Options options, std::function<void(std::optional<R>)> onChange,
                                  QWidget* parent) {
    options.onSelected = [onChange](const AutocompleteItem& item) {
        std::optional<R> chosen = recordOfChoice<R>(item.value);
        if (chosen) onChange(std::move(chosen));
    };
    options.onClear = [onChange] { onChange(std::nullopt); };
    return new AppAutoCompleteAsync(std::move(options), nullptr, parent);
}

AppAutoCompleteAsync* idField(AppAutoCompleteAsync::Options options,
                              std::function<void(std::optional<std::string>)> onChange, QWidget* parent);

// "Specialty" over the specialty search.
AppAutoCompleteAsync::Options specialtyOptions();
// "Doctor" over the practitioner search in `scope`, each suggestion a practitioner tile.
AppAutoCompleteAsync::Options doctorOptions(AutoCompleteFunctions::PractitionerScope scope);

} // namespace his::appointment_pickers
