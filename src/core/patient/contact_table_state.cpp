/*
 * Keeps contact rows and their edit state together in memory and reports changes through two
 * signals. Adding, pressing edit and removing end in handOn, which sends out the whole list; type
 * choices and marks emit only changed, since they touch edit state alone. A typed number or chosen
 * type waits there until pressEdit copies it into the row.
 */
#include "core/patient/contact_table_state.h"

#include <algorithm>
#include <string>

#include "core/base/string_extensions.h"
#include "core/store/translator.h"

namespace his {

ContactTableState::ContactTableState(std::vector<PersonContact> contacts, bool markSwitch, QObject* parent)
    : QObject(parent), rows_(std::move(contacts)), markSwitch_(markSwitch) {}

std::vector<DropdownItem> ContactTableState::typeOptions() {
    std::vector<DropdownItem> options;
    for (const char* key : {"Home_ad", "Mobile_phone", "Work"})
        options.emplace_back(translate(key), QString::fromLatin1(key));
    return options;
}

bool ContactTableState::startsWithPrefix(const QString& number) {
    static const QStringList prefixes{QStringLiteral("92"), QStringLiteral("7"), QStringLiteral("11"),
                                      QStringLiteral("60"), QStringLiteral("66")};
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return number.startsWith(p); });
}

QStringList ContactTableState::titles() const {
    if (markSwitch_) return {QString(), translate("Type"), translate("Phone")};
    return {translate("Type"), translate("Phone_number")};
}

std::optional<QString> ContactTableState::add(const std::optional<QString>& type, const QString& number) {
    const std::string phone = number.toStdString();
    if (!StringExtensions::isValidMobile(phone)) return QStringLiteral("Invalid_phone_number");
    // Numbers are compared as exact text, and a row without a phone never matches.
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_.at(i).row.phone == phone) return QStringLiteral("Duplicated_phone_number");
    PersonContact contact;
    if (type) contact.use = type->toStdString();
    contact.phone = phone;
    rows_.append(std::move(contact));
    handOn();
    return std::nullopt;
}

// With the switch on, "99112233" shows the mark and "70112233" does not, because of the prefix
// "7". A missing phone counts as empty text, which matches no prefix, so its mark shows.
bool ContactTableState::showsMark(int index) const {
    return markSwitch_ && rows_.valid(index) &&
           !startsWithPrefix(QString::fromStdString(rows_.at(index).row.phone.value_or(std::string())));
}

// Stores the text without emitting changed, unlike the type choice and the mark.
void ContactTableState::setNumberInput(int index, const QString& text) {
    if (rows_.valid(index)) rows_.at(index).edit.numberInput = text;
}

void ContactTableState::chooseType(int index, std::optional<QString> type) {
    if (!rows_.valid(index)) return;
    rows_.at(index).edit.type = std::move(type);
    emit changed();
}

void ContactTableState::toggleMark(int index) {
    if (!rows_.valid(index)) return;
    rows_.at(index).edit.marked = !rows_.at(index).edit.marked;
    emit changed();
}

void ContactTableState::pressEdit(int index) {
    if (!rows_.valid(index)) return;
    Rows::Entry& entry = rows_.at(index);
    ContactRowEdit& edit = entry.edit;
    edit.editing = !edit.editing;
    // Reloading the type on opening drops a choice left from an earlier edit, so the write below
    // puts back the row's own type.
    if (edit.editing)
        edit.type = entry.row.use ? std::optional<QString>(QString::fromStdString(*entry.row.use)) : std::nullopt;
    if (!edit.numberInput.isEmpty()) entry.row.phone = edit.numberInput.toStdString();
    if (edit.type) entry.row.use = edit.type->toStdString();
    handOn();
}

void ContactTableState::removeRow(std::uint64_t key) {
    if (rows_.removeKey(key)) handOn();
}

// rowsChanged goes first, so directly connected receivers have the new list before changed reaches
// them.
void ContactTableState::handOn() {
    emit rowsChanged(rows_.rows());
    emit changed();
}

} // namespace his

#include "moc_contact_table_state.cpp"
