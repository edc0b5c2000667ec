#pragma once

// The registration panel's demographic fields, for tests that type into them.

#include <string>

#include <QLineEdit>

#include "support/key_typing.h"
#include "ui/common/form/app_form.h"
#include "ui/patient/create_profile_drawer.h"
#include "ui/patient/profile_form.h"

namespace his::test {

// The text input of the panel's field `key`; null when the form has none.
inline QLineEdit* panelLine(CreateProfileDrawer* panel, const std::string& key) {
    QWidget* cell = panel->profileForm()->form()->cell(key);
    return cell ? qobject_cast<QLineEdit*>(cell->findChild<AppFormField*>()->editor()->input()) : nullptr;
}

} // namespace his::test
