/*
 * Builds the search fields and their options for the filter bars. The options functions set label,
 * search and suggestion look; idField() then adds the handlers for choosing and clearing and
 * creates the widget.
 */
#include "ui/appointment/appointment_pickers.h"

#include <exception>
#include <utility>

#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "ui/common/suggestion_tiles.h"

namespace his::appointment_pickers {

// The value is JSON text: {"id":"a1"} gives a1, while {"id":5}, a missing id and text that doesn't
// parse give none, so callers have no exception to catch.
std::optional<std::string> idOf(const QString& value) {
    try {
        const Json json = parseJsonOrThrow(value.toStdString());
        const auto id = json.find("id");
        if (id != json.end() && id->is_string()) return id->get<std::string>();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

AppAutoCompleteAsync* idField(AppAutoCompleteAsync::Options options,
                              std::function<void(std::optional<std::string>)> onChange, QWidget* parent) {
    // Replaces handlers already set in the options, so callers must pass theirs as onChange.
    options.onSelected = [onChange](const AutocompleteItem& item) {
        std::optional<std::string> id = idOf(item.value);
        if (id) onChange(std::move(id));
    };
    options.onClear = [onChange] { onChange(std::nullopt); };
    return new AppAutoCompleteAsync(std::move(options), nullptr, parent);
}

AppAutoCompleteAsync::Options specialtyOptions() {
    AppAutoCompleteAsync::Options o;
    o.label = translate("Specialty");
    o.search = [](QString text) { return AutoCompleteFunctions::searchSpeciality(std::move(text)); };
    return o;
}

AppAutoCompleteAsync::Options doctorOptions(AutoCompleteFunctions::PractitionerScope scope) {
    AppAutoCompleteAsync::Options o;
    o.label = translate("Doctor");
    // The scope is captured by copy, as searches run long after this function has returned.
    o.search = [scope](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text), scope); };
    o.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* {
        return new AsyncPractitionerListTile(value, typed);
    };
    return o;
}

} // namespace his::appointment_pickers
