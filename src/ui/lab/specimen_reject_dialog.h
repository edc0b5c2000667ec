#pragma once

// The choice of why a specimen is refused: seven reasons in a dropdown. No server call records a
// rejection, so "Save", shown once a reason is chosen, is not offered.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/base/value_label_items.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppDropdown;
class AppSolidButton;

class SpecimenRejectDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    SpecimenRejectDialog(QWidget* parent, std::string specimenId);

    // Opens the dialog over the window; true once a rejection was recorded.
    static QCoro::Task<std::optional<bool>> open(QWidget* parent, std::string specimenId);
    // The reasons, labelled as written.
    static const std::vector<DropdownItem>& reasons();

    const std::string& specimenId() const { return specimenId_; }
    const std::optional<QString>& chosen() const { return chosen_; }
    AppDropdown* dropdown() const { return dropdown_; }
    AppSolidButton* saveButton() const { return save_; }

protected:
    void hostResized(const QSize& size) override;

private:
    void choose(const std::optional<QString>& value);

    std::string specimenId_;
    std::optional<QString> chosen_;
    AppDropdown* dropdown_ = nullptr;
    AppSolidButton* save_ = nullptr;
};

} // namespace his
