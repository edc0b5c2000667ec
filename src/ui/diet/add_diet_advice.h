#pragma once

// The diet advice entry screen: a scrolling page with the patient section, the advice section
// and Cancel and Save. Patients handed over while the screen's tab is current open the clinical
// template form, once per hand-over.

#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/diet/diet_advice_form.h"
#include "core/patient/patient.h"

class QVBoxLayout;

namespace his {

class AppSolidButton;
class DietAdviceDetails;
class DietPatientDetails;
class HandOverWatcher;

class AddDietAdvice : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/diet/addDietAdvice";
    static constexpr const char* kTemplateId = "01J3CM3Q04ZRZ6XPJYYYKTCED9";

    explicit AddDietAdvice(QWidget* parent = nullptr);

    DietAdviceForm& form() { return form_; }
    // Out of line: the sections' pointers need their full types.
    DietPatientDetails* patientSection() const;
    DietAdviceDetails* adviceSection() const;
    AppSolidButton* saveButton() const { return save_; }

    // The template form for the patient, under the chosen admission's visit; read-only while no
    // visit is known.
    QCoro::Task<void> showQueueDetails(Patient patient);

private:
    void buildSections();

    DietAdviceForm form_;
    QVBoxLayout* sections_ = nullptr;
    QPointer<DietPatientDetails> patient_;
    QPointer<DietAdviceDetails> advice_;
    AppSolidButton* save_ = nullptr;
    HandOverWatcher* handOver_ = nullptr;
};

} // namespace his
