#pragma once

// The national adverse drug reaction sheet as a dialog: the header, the instructions, sections
// I–III with their framed rows, the action, change and outcome boxes, the drugs taken at the same
// time (not recorded yet) and the reporter's block, then "Save", which sends the report once and
// closes with true when the server took it.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/pharmacy/pharmacy_side_effect_detail_provider.h"
#include "core/store/app_enums.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/form_scope.h"

class QLabel;

namespace his {

class AppAutoCompleteAsync;
class AppDateTimePicker;
class AppDropdown;
class AppFormField;
class AppSolidButton;
class AppTable;
class RadioGroupRow;

class PharmacySideEffectDetailDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    // `type` is always create here; it does not change the dialog.
    explicit PharmacySideEffectDetailDialog(QWidget* parent, DialogType type = DialogType::create);

    static QCoro::Task<std::optional<bool>> open(QWidget* parent);

    PharmacySideEffectDetailProvider& holder() { return holder_; }
    AppSolidButton* saveButton() const { return save_; }
    // The table of drugs taken at the same time.
    AppTable* concomitantTable() const { return concomitant_; }
    // "Save": checks the number fields, then sends; closes with true once the report was taken.
    QCoro::Task<void> save();

private:
    QWidget* buildHeader();
    QWidget* buildInstructions();
    QWidget* buildPatientSection();
    QWidget* buildDrugSection();
    QWidget* buildReactionSection();
    QWidget* buildChoiceBox(const QString& heading, const char* key, const QStringList& options, int cellShare);
    QWidget* buildConcomitantDrugs();
    QWidget* buildReporter();
    QWidget* section(const char* name);
    RadioGroupRow* radioRow(const char* key, const QStringList& options, int cellShare, bool bordered, QWidget* parent);
    AppFormField* textField(const char* key, int maxLines, std::optional<int> width, QWidget* parent,
                            bool number = false);
    AppAutoCompleteAsync* drugField(const char* key, int width, QWidget* parent);
    QLabel* shownValue(const char* name, QWidget* parent);
    void render();

    PharmacySideEffectDetailProvider holder_;
    FormScope form_;
    QWidget* sheet_ = nullptr;
    int windowWidth_ = 1280;
    std::vector<std::pair<std::string, RadioGroupRow*>> radios_;
    QLabel* birthDate_ = nullptr;
    QLabel* age_ = nullptr;
    QLabel* gender_ = nullptr;
    QLabel* phone_ = nullptr;
    QLabel* roles_ = nullptr;
    AppDropdown* level_ = nullptr;
    AppDateTimePicker* drugStart_ = nullptr;
    AppDateTimePicker* drugEnd_ = nullptr;
    AppDateTimePicker* reactionStart_ = nullptr;
    AppDateTimePicker* reportDate_ = nullptr;
    AppSolidButton* save_ = nullptr;
    AppTable* concomitant_ = nullptr;
};

} // namespace his
