#pragma once

// A dialog of another area as a typed key: its registered name with what it takes and answers.
// Each area declares its keys once in its header of core/app/dialogs; holders and screens open a
// dialog through its key, and the area registers its opener under the same key
// (`DialogRegistry::add`, ui/common/screen_ports.h). Underneath, the registry opens dialogs by the
// key's name (`DialogName`, which only a key gives) with JSON, which the popup factory's openers
// and the recording ports of the tests use.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <QCoroTask>

#include "core/app/ui_ports.h"
#include "core/base/json.h"

class QObject;

namespace his {

template <class Args, class Answer> struct DialogKey {
    const char* name;
    constexpr DialogName dialogName() const { return DialogName(name); }
    friend bool operator==(DialogKey a, DialogKey b) { return std::string_view(a.name) == b.name; }
};

// How a value crosses the by-name edge. A struct of a dialog's own gives `Json write() const` and
// `static std::optional<T> read(const Json&)` (nothing for a map it cannot read); JSON passes as it
// is and a yes/no answer is a JSON boolean.
template <class T> struct DialogValue {
    static Json write(const T& value) { return value.write(); }
    static std::optional<T> read(const Json& json) { return T::read(json); }
};

template <> struct DialogValue<Json> {
    static Json write(const Json& value) { return value; }
    static std::optional<Json> read(const Json& json) { return json; }
};

template <> struct DialogValue<bool> {
    static Json write(bool value) { return Json(value); }
    static std::optional<bool> read(const Json& json) {
        if (!json.is_boolean()) return std::nullopt;
        return json.get<bool>();
    }
};

template <> struct DialogValue<std::string> {
    static Json write(const std::string& value) { return Json(value); }
    static std::optional<std::string> read(const Json& json) {
        if (!json.is_string()) return std::nullopt;
        return json.get<std::string>();
    }
};

// The arguments of the dialogs that take only a patient: {"patientId": id}.
struct PatientIdArgs {
    std::string patientId;
    Json write() const;
    static std::optional<PatientIdArgs> read(const Json& json);
};

namespace dialog_detail {

template <class T> std::optional<T> readAnswer(const std::optional<Json>& answer) {
    if (!answer) return std::nullopt;
    return DialogValue<T>::read(*answer);
}

} // namespace dialog_detail

// Opens the dialog through the installed port and reads its answer (nothing when it was closed
// without one, answered something else or is not registered).
template <class Args, class Answer>
QCoro::Task<std::optional<Answer>> openDialog(DialogKey<Args, Answer> key, std::type_identity_t<Args> arguments) {
    const Json json = DialogValue<Args>::write(arguments);
    const std::optional<Json> answer = co_await Ports::dialogs().open(key.dialogName(), json);
    co_return dialog_detail::readAnswer<Answer>(answer);
}

// As openDialog, from one of the opener's views (IDialogPort::openFrom).
template <class Args, class Answer>
QCoro::Task<std::optional<Answer>> openDialogFrom(QObject* opener, DialogKey<Args, Answer> key,
                                                  std::type_identity_t<Args> arguments) {
    const Json json = DialogValue<Args>::write(arguments);
    const std::optional<Json> answer = co_await Ports::dialogs().openFrom(opener, key.dialogName(), json);
    co_return dialog_detail::readAnswer<Answer>(answer);
}

} // namespace his
