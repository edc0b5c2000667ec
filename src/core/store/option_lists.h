#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/base/string_extensions.h"
#include "core/base/value_label_items.h"

namespace his {

using DropdownItems = std::vector<DropdownItem>;

// Option lists of the forms, built at their first use (labels translated then) and never changed.
const DropdownItems& insuranceTypes();
const DropdownItems& genderOptions();
const DropdownItems& foreignOptions();
const DropdownItems& bloodTypeOptions();
const DropdownItems& degreeOptions();
const DropdownItems& licenseTypeOptions();
// "QD:" followed directly by the translated frequency, value the code.
const DropdownItems& frequencies();
const DropdownItems& constAges();
const DropdownItems& appointmentCancelReasons();

// The insured type number of a patient's stored insurance type: the value of the first item of
// insuranceTypes whose label contains the stored text; nothing for an empty or unknown text.
std::optional<int> insuranceTypeNumber(const QString& stored);

// Plain lists: translation keys (maritalStatus, months) or names that are also keys
// (ethnicities, countries); readers translate them where they show them.
const QStringList& maritalStatus();
const QStringList& ethnicities();
const QStringList& countries();
// The translation keys of the twelve months, January first.
const std::array<const char*, 12>& monthKeys();
// The translation keys of the short month names ("Jan", January first) and of the short weekday
// names ("Mon", Monday first): what the dates' "MMM" and "EEE" patterns write.
const std::array<const char*, 12>& shortMonthKeys();
const std::array<const char*, 7>& shortWeekdayKeys();
// The translated month names; entry n is month n + 1.
const QStringList& months();

} // namespace his
