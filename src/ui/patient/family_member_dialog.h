#pragma once

// One relative: the relation (suggested from the family-relation index core, or typed), the
// names, the register number and the phone. "Save" answers the values with the relation taken
// from the chosen suggestion's label, else from the typed text; nothing is enforced.

#include <memory>
#include <optional>

#include <QCoroTask>

#include "core/app/form/form_values.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppForm;

class FamilyMemberDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    explicit FamilyMemberDialog(QWidget* parent);

    // Opens the dialog and waits: the values on "Save", nothing when closed otherwise.
    static QCoro::Task<std::optional<FormValues>> ask(QWidget* parent);

    AppForm* form() const { return form_; }
    void save();

private:
    AppForm* form_;
    std::shared_ptr<std::optional<FormValues>> answer_ = std::make_shared<std::optional<FormValues>>();
};

} // namespace his
