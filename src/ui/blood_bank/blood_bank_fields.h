#pragma once

// Field descriptions the blood-bank dialogs build their described forms from.

#include <string>
#include <variant>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/json_form/form_description.h"

namespace his {

// A field of `type` under `id`, labelled and hinted with the translation of `labelKey`. An empty
// text of a text field is given as null, which clears what an earlier field at its place showed.
inline FormDescriptionPtr bloodBankField(const char* type, int id, const char* labelKey, DescValue value, bool enabled) {
    const QString* text = std::get_if<QString>(&value);
    if (text && text->isEmpty() && QLatin1String(type) == QLatin1String("text")) value = std::monostate{};
    return FormDescription::make({{QStringLiteral("type"), QString::fromLatin1(type)},
                                  {QStringLiteral("id"), id},
                                  {QStringLiteral("label"), translate(labelKey)},
                                  {QStringLiteral("hint"), translate(labelKey)},
                                  {QStringLiteral("isEnabled"), enabled},
                                  {QStringLiteral("value"), std::move(value)}});
}

// A digits-only text field.
inline FormDescriptionPtr bloodBankNumberField(int id, const char* labelKey, const QString& value, bool enabled) {
    FormDescriptionPtr field = bloodBankField("text", id, labelKey, value, enabled);
    field->set(QStringLiteral("format"), QStringLiteral("numbers"));
    return field;
}

// The server's codes as a dropdown's options, each shown as its label in the blood bank's or the
// shared status table (else through the translation table); the choice is reported as its
// position, so the codes sent stay as they are.
inline void setCodeOptions(FormDescription& dropdown, const std::vector<std::string>& codes, const QString& selected) {
    QStringList options;
    for (const std::string& code : codes)
        options << bloodBankCodeMap().label(code).value_or(statusMap().label(code).value_or(QString::fromStdString(code)));
    dropdown.set(QStringLiteral("options"), options);
    dropdown.set(QStringLiteral("reportPosition"), true);
    dropdown.set(QStringLiteral("selected"), selected);
}

// Once a form is built from `fields`, its editable text fields keep what is typed across later
// rebuilds (an empty text leaves a field as it is).
inline void keepTypedTexts(const FormDescriptions& fields) {
    for (const FormDescriptionPtr& f : fields)
        if (f->get<QString>(QStringLiteral("type")) == QLatin1String("text") && f->get<bool>(QStringLiteral("isEnabled")).value_or(true))
            f->set(QStringLiteral("value"), QString());
}

// A read-only text field without an id.
inline FormDescriptionPtr bloodBankShownText(const char* labelKey, const QString& value) {
    return FormDescription::make({{QStringLiteral("type"), QStringLiteral("text")},
                                  {QStringLiteral("label"), translate(labelKey)},
                                  {QStringLiteral("isEnabled"), false},
                                  {QStringLiteral("required"), false},
                                  {QStringLiteral("value"), value.isEmpty() ? DescValue(std::monostate{}) : DescValue(value)}});
}

// A field's name marked as not stored by the server yet (for its hint).
inline QString notStoredLabel(const char* labelKey) {
    return translate(labelKey) + QStringLiteral(" (") + translate("Not_stored") + QStringLiteral(")");
}

} // namespace his
