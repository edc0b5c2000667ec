#pragma once

// The two dialogs of the record exchange: the choice of a hospital where a patient is known,
// which starts a batch job there, and the list of batch jobs grouped by patient.

#include <optional>
#include <string>

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include "core/fhir/emr_fhir_tab_provider.h"
#include "core/fhir/fhir_exchange_holders.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppFormField;
class AppOutlinedButton;
class AppSolidButton;
class AppTable;
class FhirPollStopped;

// A hospital's logo, 50 × 50, loaded from its address through the picture cache; one that
// cannot be loaded shows the error icon, or nothing.
class FhirHospitalLogo : public QWidget {
    Q_OBJECT
public:
    FhirHospitalLogo(const std::optional<std::string>& address, bool errorIcon, QWidget* parent = nullptr);
    bool failed() const { return failed_; }
    bool hasPicture() const { return !picture_.isNull(); }
    QSize sizeHint() const override { return {50, 50}; }

signals:
    void settled();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap picture_;
    bool failed_ = false;
    bool errorIcon_;
};

class FhirChooseHospitalDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr double kWidthShare = 0.8;

    FhirChooseHospitalDialog(QWidget* parent, std::string nationalityId);
    FhirChooseHospitalProvider& holder() { return holder_; }
    AppTable* table() const { return table_; }
    AppSolidButton* confirmButton() const { return confirm_; }
    // Opens the dialog; answers the chosen hospital.
    static QCoro::Task<std::optional<FhirHospital>> open(QWidget* parent, std::string nationalityId);

private:
    void buildTable();
    void render();
    QCoro::Task<void> confirm();

    FhirChooseHospitalProvider holder_;
    AppTable* table_ = nullptr;
    AppOutlinedButton* close_ = nullptr;
    AppSolidButton* confirm_ = nullptr;
};

class FhirBatchListDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr double kWidthShare = 0.8;
    static constexpr double kDataHeightShare = 0.6;
    static constexpr int kGroupHeaderHeight = 35;

    FhirBatchListDialog(QWidget* parent, std::optional<FhirPatient> patient,
                        std::chrono::milliseconds pollInterval = FhirBatchListProvider::kPollInterval);
    ~FhirBatchListDialog() override;
    FhirBatchListProvider& holder() { return holder_; }
    AppTable* table() const { return table_; }
    AppFormField* nationalIdField() const { return nationalId_; }
    AppSolidButton* confirmButton() const { return confirm_; }
    FhirPollStopped* pollStoppedNotice() const { return pollStopped_; }
    // Opens the dialog; answers the hospital taken through "Confirm".
    static QCoro::Task<std::optional<FhirHospital>> open(QWidget* parent, std::optional<FhirPatient> patient);

protected:
    // The list's poll rests while the dialog is hidden.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildHeader();
    void buildTable();
    void render();
    QCoro::Task<void> chooseHospital();
    QCoro::Task<void> viewBatch(FhirBatch batch);
    QCoro::Task<void> showPatient(std::string patientId);
    QWidget* groupHeader(const std::string& batchPatientId);
    QWidget* actionCell(const FhirBatch& batch);

    FhirBatchListProvider holder_;
    AppFormField* nationalId_ = nullptr;
    AppOutlinedButton* chooseHospital_ = nullptr;
    FhirPollStopped* pollStopped_ = nullptr;
    AppTable* table_ = nullptr;
    AppOutlinedButton* close_ = nullptr;
    AppSolidButton* confirm_ = nullptr;
};

// A hospital as a dialog answer ({..} of FhirHospital::toJson) and back.
QVariant fhirHospitalAnswer(const FhirHospital& hospital);
std::optional<FhirHospital> fhirHospitalOfAnswer(const std::optional<QVariant>& answer);

} // namespace his
