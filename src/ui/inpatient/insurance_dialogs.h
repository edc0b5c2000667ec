#pragma once

// The state health-insurance side of an inpatient stay: the seal card of the details screen, the
// stay's insurance dialog (category, DRG with its codes and cost split, sub-types, complexity; the
// seal, its cancellation and the referral approval), the citizen's insurance service history and
// the referral approvals. Other screens open the dialogs by name.

#include <optional>

#include <QCoroTask>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include "core/inpatient/stay_dialog_states.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppAutoCompleteAsync;
class AppCheckbox;
class AppDropdown;
class AppFormField;
class AppSolidButton;
class AppTable;
class DialogRegistry;
class IPDPatientDetailsProvider;
class TextController;

// The seal state of the stay as a filled button 24 high: red "Битүүмж үүсгэх" without a seal,
// green "Битүүмж үүссэн" with one, green "Битүүмж хаагдсан" once the insurer closed it. A press
// opens the insurance dialog; when it closes the claim line is read again.
class IpdInsuranceCard : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 24;
    explicit IpdInsuranceCard(IPDPatientDetailsProvider& provider, QWidget* parent = nullptr);

    enum class SealState { none, sealed, complete };
    static SealState sealStateOf(const std::optional<EmdDiagnosis>& line);
    // The fixed Mongolian label of a state (a translation key).
    static const char* labelOf(SealState state);
    QColor fillColor() const;

    QCoro::Task<void> openDialog();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    QPointer<IPDPatientDetailsProvider> provider_;
    SealState state_ = SealState::none;
};

// The stay's insurance: four rows of inputs over the claim, the loading layer over them while a
// lookup or a sending step runs, and the buttons the stay's state allows. Closes with true after
// a seal was created or cancelled.
class IpdInsuranceInfoDialog : public DivavEduvAlertDialog, public IpdInsuranceView {
    Q_OBJECT
public:
    IpdInsuranceInfoDialog(QWidget* parent, Admission admission, std::optional<EmdDiagnosis> emdDiagnosis);

    IpdInsuranceInfoState& state() { return state_; }
    QWidget* form() const { return form_; }
    QWidget* loadingLayer() const { return layer_; }
    AppCheckbox* insuredBox() const { return insured_; }
    AppDropdown* categoryField() const { return category_; }
    AppAutoCompleteAsync* drgField() const { return drg_; }
    AppAutoCompleteAsync* fromSubTypeField() const { return fromSubType_; }
    AppAutoCompleteAsync* toSubTypeField() const { return toSubType_; }
    AppDropdown* complexityField() const { return complexity_; }
    QWidget* drgListButton() const { return drgList_; }
    // A read-only field's text by its label key ("ICD 10", "Даатгалаас", ...); empty when absent.
    QString shownText(const char* labelKey) const;
    // The button with that label key, null while it is not offered.
    QWidget* button(const char* labelKey) const;

    // The DRG list dialog.
    QCoro::Task<void> onShowModal();
    QCoro::Task<void> showApprovalList();

    // IpdInsuranceView
    void showError(const QString& text) override;
    void showInfo(const QString& text) override;
    void toastSuccess(const QString& text) override;
    void toastInfo(const QString& text) override;
    QCoro::Task<std::optional<QString>> askNote(QString title, QString initialText, int minLength) override;
    QObject* screen() override { return this; }
    void close(bool result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm();
    void render();
    void placeLayer();
    QWidget* readOnlyField(const char* labelKey, bool required, QWidget* parent);

    IpdInsuranceInfoState state_;
    QWidget* form_ = nullptr;
    QWidget* layer_ = nullptr;
    QWidget* description_ = nullptr;
    AppCheckbox* insured_ = nullptr;
    AppDropdown* category_ = nullptr;
    AppAutoCompleteAsync* drg_ = nullptr;
    AppAutoCompleteAsync* fromSubType_ = nullptr;
    AppAutoCompleteAsync* toSubType_ = nullptr;
    AppDropdown* complexity_ = nullptr;
    QWidget* drgList_ = nullptr;
    std::vector<std::pair<const char*, TextController*>> texts_;
    std::vector<std::pair<const char*, QWidget*>> buttons_;
    bool builtEnabled_ = true;
    // The texts the dialog put into the DRG and sub-type fields (they ask no suggestions).
    QString drgSet_, fromSet_, toSet_;
};

// A citizen's insurance service history, 90 % of the window wide: by the given patient, or looked
// up by national id (where a running service may be cancelled by force). Closes without a result.
class EmdPatientInfoDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    EmdPatientInfoDialog(QWidget* parent, Patient patient, bool dismissible);

    EmdPatientInfoState& state() { return state_; }
    bool hasPatient() const { return hasPatient_; }
    AppFormField* registerField() const { return register_; }
    QWidget* searchButton() const { return search_; }
    AppTable* table() const { return table_; }

private:
    void render();

    EmdPatientInfoState state_;
    bool hasPatient_ = false;
    TextController* number_ = nullptr;
    AppFormField* register_ = nullptr;
    QWidget* search_ = nullptr;
    QWidget* foundCardBox_ = nullptr;
    QWidget* foundCard_ = nullptr;
    AppTable* table_ = nullptr;
    // The rows the table pages through now, by service number and date.
    QStringList shownRows_;
};

// The patient's referral approvals, 80 % of the window wide.
class EmdApprovalListDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    EmdApprovalListDialog(QWidget* parent, Patient patient);

    EmdApprovalListState& state() { return state_; }
    AppTable* table() const { return table_; }

private:
    EmdApprovalListState state_;
    AppTable* table_ = nullptr;
};

// Registers the three insurance dialogs under their names.
void registerInsuranceDialogs(DialogRegistry& dialogs);

} // namespace his
