#pragma once

// The sick-leave certificate dialog (80 % of the window): the doctor, the certificate kind and
// its cause, the period with its day count, and the patient's employers with one ticked. Closes
// with the created or completed certificate, or with nothing.

#include <memory>
#include <optional>

#include <QCoroTask>

#include "core/app/table/table_row.h"
#include "core/emr/emd_list_state.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppDatePicker;
class AppDropdown;
class AppFormField;
class AppTable;
struct AppTableMeta;
class FieldLabel;

class EmdListDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    EmdListDialog(QWidget* parent, EmdListDialogInputs inputs, EmdListDialogOptions options = {});

    // Opens the dialog (not closed by a press outside) and waits for its certificate.
    static QCoro::Task<std::optional<EmdList>> ask(QWidget* parent, EmdListDialogInputs inputs);

    EmdListDialogState& state() { return state_; }
    AppTable* organizationTable() const { return table_; }

private:
    QWidget* buildFieldRow();
    QWidget* buildOrganizations();
    void buildActions();
    void render();
    void fitBody();
    void onChecked(const TableRows& checked);

    EmdListDialogState state_;
    // The certificate the dialog closed with; shared with the one who waits for it.
    std::shared_ptr<std::optional<EmdList>> result_ = std::make_shared<std::optional<EmdList>>();
    std::shared_ptr<AppTableMeta> meta_;
    AppFormField* doctor_ = nullptr;
    AppDropdown* kind_ = nullptr;
    AppDropdown* disability_ = nullptr;
    AppDropdown* pregnancy_ = nullptr;
    AppDatePicker* start_ = nullptr;
    AppDatePicker* end_ = nullptr;
    AppFormField* days_ = nullptr;
    QWidget* organizations_ = nullptr;
    AppTable* table_ = nullptr;
    QWidget* busy_ = nullptr;
    QWidget* create_ = nullptr;
    QWidget* update_ = nullptr;
    bool syncingChecks_ = false;
    std::size_t shownOrganizations_ = 0;
};

} // namespace his
