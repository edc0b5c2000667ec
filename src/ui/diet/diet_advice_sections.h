#pragma once

// The two sections of the diet advice entry form and their read-only twins for a stored plan:
// the patient section (four rows of three fields) and the advice section (three rows of three).

#include <QWidget>

#include "core/diet/diet_advice_details_state.h"
#include "core/diet/diet_records.h"
#include "core/lookup/diet_patient_details_state.h"

namespace his {

class AppAutoCompleteAsync;
class AppDatePicker;
class AppDropdown;
class AppInputField;
class TextController;

class DietPatientDetails : public QWidget {
    Q_OBJECT
public:
    explicit DietPatientDetails(DietPatientReports reports, QWidget* parent = nullptr);

    DietPatientDetailsState& state() { return state_; }
    AppAutoCompleteAsync* patientField() const { return patient_; }

private:
    void showWrittenTexts();

    DietPatientDetailsState state_;
    AppAutoCompleteAsync* patient_ = nullptr;
    AppDropdown* gender_ = nullptr;
    AppDatePicker* admissionDate_ = nullptr;
    TextController* age_ = nullptr;
    TextController* ward_ = nullptr;
    TextController* bed_ = nullptr;
    TextController* room_ = nullptr;
    TextController* diagnosis_ = nullptr;
    TextController* doctor_ = nullptr;
};

class DietAdviceDetails : public QWidget {
    Q_OBJECT
public:
    explicit DietAdviceDetails(DietAdviceReports reports, QWidget* parent = nullptr);

    DietAdviceDetailsState& state() { return state_; }

private:
    DietAdviceDetailsState state_;
};

// The stored plan's patient: name, age in whole years, gender as stored, bed, room and
// instructions; the fields the plan does not hold stay empty.
class DietPatientDetailsFilled : public QWidget {
    Q_OBJECT
public:
    explicit DietPatientDetailsFilled(const NutritionPlan& plan, QWidget* parent = nullptr);

    // Whole years from the birth date to `now`; empty without a birth date.
    static QString ageText(const NutritionPlan& plan, const DateTime& now);
};

// The stored plan's advice: feeding type, assistance ("No" only when false), category, frequency,
// restrictions and the two dates as "yyyy-MM-dd".
class DietAdviceDetailsFilled : public QWidget {
    Q_OBJECT
public:
    explicit DietAdviceDetailsFilled(const NutritionPlan& plan, QWidget* parent = nullptr);
};

} // namespace his
