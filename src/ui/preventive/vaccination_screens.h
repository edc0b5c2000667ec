#pragma once

// The vaccination side of the preventive programmes, laid out ahead of its records: the
// immunisation profile ("/enrolled-patients/enrolled-immunization-profile"), the vaccination
// details form ("/enrolled-patients/enrolled-vaccinatedDetail") and the list of patients enrolled
// for vaccination ("/enrolled-patients/enrolled-vaccinated") with its start-of-day dialog. The
// server keeps no vaccinations yet: the grids have no rows, and the form sends nothing.

#include <memory>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/preventive/enrolled_patient_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppCard;
class AppFormField;
class AppTable;

// A card holding a grid over no rows, shown on the page of its own enrolled-patient holder,
// which loads the first page of the preventive plans when made.
class EnrolledPlanGrid : public QWidget {
    Q_OBJECT
public:
    ~EnrolledPlanGrid() override;

    EnrolledPatientProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    const std::shared_ptr<AppTableMeta>& meta() const { return meta_; }

protected:
    EnrolledPlanGrid(QWidget* parent, const char* titleKey, const char* cardName);
    // Places the grid of `meta` in the card.
    void showGrid(std::shared_ptr<AppTableMeta> meta, const char* tableName, bool divider);

private:
    void render();

    EnrolledPatientProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
};

// The card "Immunization_profile": eight columns over no rows, 15 a page on the holder's page;
// each row would offer the full certificate.
class PreventiveImmunizationProfile : public EnrolledPlanGrid {
    Q_OBJECT
public:
    explicit PreventiveImmunizationProfile(QWidget* parent = nullptr);

private:
    std::shared_ptr<AppTableMeta> tableMeta();
};

// The questionnaire, the check-up package and the client's consent: four free texts, kept only
// while the form is shown.
class VaccineDetails : public QWidget {
    Q_OBJECT
public:
    explicit VaccineDetails(QWidget* parent = nullptr);
    // The questionnaire, the package, then the three consent lines.
    const std::vector<AppFormField*>& fields() const { return fields_; }

private:
    std::vector<AppFormField*> fields_;
};

// The card "Immunization_patient_list": twelve columns over no rows, 15 a page, settings key
// "preventive_vaccine_enroll_table"; each row would offer the day's start and the refusal form.
class VaccineEnroll : public EnrolledPlanGrid {
    Q_OBJECT
public:
    explicit VaccineEnroll(QWidget* parent = nullptr);

    // The refusal form; the start-of-day dialog. Both close with a press outside.
    QCoro::Task<void> showCancelDialog();
    QCoro::Task<void> showFinishDialog();

private:
    std::shared_ptr<AppTableMeta> tableMeta();
};

// "Screening check list": the frame alone, over its own page of the enrolled patients.
class VaccineEnrollStartTodayDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    explicit VaccineEnrollStartTodayDialog(QWidget* parent);
    EnrolledPatientProvider& provider() { return provider_; }

private:
    EnrolledPatientProvider provider_;
};

} // namespace his
