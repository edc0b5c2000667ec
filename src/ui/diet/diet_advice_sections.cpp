/*
 * Builds the two sections of the diet advice page and their read-only twins for a stored plan. In
 * the entry sections, field callbacks pass each choice to the section's state object, which was
 * given the report callbacks of its owner. The patient section also works the other way: when its
 * state signals that texts were written, the section copies them into its fields. The twins have
 * no state and fill disabled fields once, at construction. Both kinds use the same helpers and a
 * grid of three columns, filled row by row.
 */
#include "ui/diet/diet_advice_sections.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/text_controller.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Used for the column stretch and by `place`, so changing it moves each field of all four
// sections.
constexpr int kColumns = 3;

// The section's header box above its grid; the grid's three columns share the width.
QGridLayout* sectionGrid(QWidget* section, const char* title, const char* name) {
    // The header's object name is derived from the section's: "dietPatientDetails" gives
    // "dietPatientDetailsHeader".
    section->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QLabel(translate(title), section);
    header->setObjectName(QString::fromLatin1(name) + QStringLiteral("Header"));
    header->setProperty("role", QStringLiteral("title"));
    column->addWidget(header);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    // Equal stretch factors share out the width evenly, whatever the fields' own sizes.
    for (int c = 0; c < kColumns; ++c) grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    return grid;
}

// Builds a field that searches as the user types and reports the chosen item. A controller is
// passed where the section itself writes the text, as it does for ward or bed; the other fields
// get null.
AppAutoCompleteAsync* searchField(const char* label, const char* hint, const char* name, AutocompleteSearch search,
                                  std::function<void(const AutocompleteItem&)> onSelected, TextController* controller,
                                  QWidget* parent, std::function<void()> onClear = {}) {
    AppAutoCompleteAsync::Options o;
    o.label = translate(label);
    o.hintText = translate(hint);
    o.search = std::move(search);
    o.onSelected = std::move(onSelected);
    o.controller = controller;
    o.onClear = std::move(onClear);
    auto* field = new AppAutoCompleteAsync(o, nullptr, parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// The label doubles as the hint. A disabled field gets no hint, so an empty age doesn't look like
// an invitation to type.
AppInputField* textInput(const char* label, const char* name, TextController* controller, bool enabled,
                         std::function<void(const QString&)> onChanged, QWidget* parent) {
    AppInputField::Options o;
    o.label = translate(label);
    o.hintText = enabled ? translate(label) : QString();
    o.controller = controller;
    o.enabled = enabled;
    o.onChanged = std::move(onChanged);
    auto* field = new AppInputField(o, nullptr, parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// The callback takes an optional date, so an empty value can reach the state as well as a chosen
// one.
AppDatePicker* dateField(const char* label, const char* name, std::function<void(std::optional<DateTime>)> onChange,
                         QWidget* parent) {
    AppDatePicker::Options o;
    o.label = translate(label);
    o.hintText = QStringLiteral("YYYY-MM-DD");
    o.onChange = std::move(onChange);
    auto* picker = new AppDatePicker(o, nullptr, parent);
    picker->setObjectName(QString::fromLatin1(name));
    return picker;
}

// The choices come from the state classes, and the callback passes on an optional value, so
// "nothing chosen" can be expressed.
AppDropdown* choiceField(const char* label, const char* name, std::vector<DropdownItem> items, ChoiceChanged onChanged,
                         QWidget* parent) {
    AppDropdown::Options o;
    o.label = translate(label);
    o.width = 300;
    auto* dropdown = new AppDropdown(std::move(items), std::move(onChanged), o, nullptr, parent);
    dropdown->setObjectName(QString::fromLatin1(name));
    return dropdown;
}

// A disabled one-line field showing a stored value.
QWidget* shownField(const char* label, const std::string& value, const char* name, QWidget* parent) {
    // The value is given once, as the initial text: the field has no controller and no callback,
    // so a changed plan needs a new widget.
    AppFormField::Options o;
    o.label = translate(label);
    o.initialValue = QString::fromStdString(value);
    o.enabled = false;
    auto* field = new AppFormField(o, nullptr, parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// Turns a running index into a grid cell, row by row: index 7 goes to row 7 / 3 = 2 and column 7 %
// 3 = 1. Two widgets with the same index would share one cell.
void place(QGridLayout* grid, int index, QWidget* widget) { grid->addWidget(widget, index / kColumns, index % kColumns); }

} // namespace HIS_LOCAL
} // namespace

// --- the patient section

DietPatientDetails::DietPatientDetails(DietPatientReports reports, QWidget* parent)
    : QWidget(parent), state_(std::move(reports)) {
    // Index numbers given to `place` below set the reading order of the section, from 0 for the
    // patient to 9 for the doctor.
    QGridLayout* grid = HIS_LOCAL::sectionGrid(this, "Patient_details", "dietPatientDetails");
    // These controllers are the way back from the state to the fields: `showWrittenTexts` sets
    // them, and the fields created below display them. They are children of the section and go
    // with it.
    age_ = new TextController({}, this);
    ward_ = new TextController({}, this);
    bed_ = new TextController({}, this);
    room_ = new TextController({}, this);
    diagnosis_ = new TextController({}, this);
    doctor_ = new TextController({}, this);
    const QPointer<DietPatientDetails> self(this);
    // Makes a selection callback from a member function of the state, so that patient, ward, bed
    // and room share one guarded call. The item is dropped if the section is gone by the time it
    // arrives.
    const auto chosen = [self](void (DietPatientDetailsState::*on)(const AutocompleteItem&)) {
        return [self, on](const AutocompleteItem& item) {
            if (self) (self->state_.*on)(item);
        };
    };
    // Choosing a patient is what lets the state fill in the other fields. This field gets no
    // controller, and `showWrittenTexts` leaves its text alone.
    patient_ = HIS_LOCAL::searchField("Patient_name", "Patient_name", "dietPatientField",
                                      [](QString t) { return AutoCompleteFunctions::searchAdmissionPatient(std::move(t)); },
                                      chosen(&DietPatientDetailsState::onChangedPatient), nullptr, this,
                                      // The clear control empties the section, then reports an
                                      // empty choice, which the section ignores.
                                      [self] {
                                          if (self) self->state_.clearPatient();
                                      });
    HIS_LOCAL::place(grid, 0, patient_);
    // Display only: the field is disabled and has no callback, so the age changes through `age_`
    // alone.
    HIS_LOCAL::place(grid, 1, HIS_LOCAL::textInput("Age", "dietPatientAge", age_, false, {}, this));
    // Kept in a member because a dropdown has no text controller: `showWrittenTexts` sets its
    // selection directly. The same holds for the admission date.
    gender_ = HIS_LOCAL::choiceField("Gender", "dietPatientGender", DietPatientDetailsState::genderChoices(),
                                     [self](const std::optional<QString>& value) {
                                         if (self) self->state_.setGender(value);
                                     },
                                     this);
    HIS_LOCAL::place(grid, 2, gender_);
    // Ward, bed and room work both ways: a choice by hand goes to the state, and the state's own
    // text comes back through the controller.
    HIS_LOCAL::place(grid, 3,
                     HIS_LOCAL::searchField("Ward", "Ward", "dietPatientWard",
                                            [](QString t) { return AutoCompleteFunctions::searchDietWard(std::move(t)); },
                                            chosen(&DietPatientDetailsState::onChangedWard), ward_, this));
    HIS_LOCAL::place(grid, 4,
                     HIS_LOCAL::searchField("Bed_id", "Bed_id", "dietPatientBed",
                                            [](QString t) { return AutoCompleteFunctions::searchIpdBed(std::move(t)); },
                                            chosen(&DietPatientDetailsState::onChangedBed), bed_, this));
    admissionDate_ = HIS_LOCAL::dateField("Admission_date", "dietPatientAdmissionDate",
                                          [self](std::optional<DateTime> date) {
                                              if (self) self->state_.setAdmissionDate(date);
                                          },
                                          this);
    HIS_LOCAL::place(grid, 5, admissionDate_);
    HIS_LOCAL::place(grid, 6,
                     HIS_LOCAL::searchField("Room", "Room", "dietPatientRoom",
                                            [](QString t) { return AutoCompleteFunctions::searchDietRoom(std::move(t)); },
                                            chosen(&DietPatientDetailsState::onChangedRoom), room_, this));
    // Choosing a diagnosis or a doctor by hand changes only what the field shows.
    HIS_LOCAL::place(grid, 7,
                     HIS_LOCAL::searchField("Diagnosis", "Diagnosis", "dietPatientDiagnosis",
                                            [](QString t) { return AutoCompleteFunctions::searchICD10(std::move(t)); },
                                            {}, diagnosis_, this));
    // The text goes one way, into the state: the field has no controller, and `showWrittenTexts`
    // doesn't touch it.
    HIS_LOCAL::place(grid, 8,
                     HIS_LOCAL::textInput("Instruction", "dietPatientInstruction", nullptr, true,
                                          [self](const QString& text) {
                                              if (self) self->state_.setInstruction(text);
                                          },
                                          this));
    HIS_LOCAL::place(grid, 9,
                     HIS_LOCAL::searchField("Attending_doctor", "Doctor", "dietPatientDoctor",
                                            [](QString t) { return AutoCompleteFunctions::searchPractitioner(std::move(t)); },
                                            {}, doctor_, this));
    // Connected last, since the slot uses `gender_` and `admissionDate_`, which have to exist by
    // then.
    connect(&state_, &DietPatientDetailsState::textsWritten, this, &DietPatientDetails::showWrittenTexts);
}

// Copies everything the state holds for these fields in one pass, whichever of them changed. An
// empty text or an unset value in the state therefore empties its field, which is how clearing the
// patient reaches the screen.
void DietPatientDetails::showWrittenTexts() {
    using S = DietPatientDetailsState;
    age_->setText(state_.text(S::kAge));
    ward_->setText(state_.text(S::kWard));
    bed_->setText(state_.text(S::kBed));
    room_->setText(state_.text(S::kRoom));
    diagnosis_->setText(state_.text(S::kDiagnosis));
    doctor_->setText(state_.text(S::kDoctor));
    gender_->setSelectedValue(state_.gender());
    admissionDate_->setSelectedDate(state_.admissionDate());
}

// --- the advice section

DietAdviceDetails::DietAdviceDetails(DietAdviceReports reports, QWidget* parent)
    : QWidget(parent), state_(std::move(reports)) {
    // Data flows one way in this section: fields report to the state and nothing is written back.
    // No pointers to the fields are kept, so the section is emptied by building a new one, as the
    // entry page does after a save.
    QGridLayout* grid = HIS_LOCAL::sectionGrid(this, "Add_diet_advice_details", "dietAdviceDetails");
    const QPointer<DietAdviceDetails> self(this);
    HIS_LOCAL::place(grid, 0,
                     HIS_LOCAL::searchField("Feeding_type", "Feeding_type", "dietAdviceFeedingType",
                                            [](QString t) { return AutoCompleteFunctions::searchFeedingType(std::move(t)); },
                                            [self](const AutocompleteItem& item) {
                                                if (self) self->state_.onFeedingType(item);
                                            },
                                            nullptr, this));
    // The state gets the choice as an optional text and makes the yes or no of it that the page's
    // form receives.
    HIS_LOCAL::place(grid, 1,
                     HIS_LOCAL::choiceField("Assistance_needed", "dietAdviceAssistance",
                                            DietAdviceDetailsState::assistanceChoices(),
                                            [self](const std::optional<QString>& value) {
                                                if (self) self->state_.setAssistance(value);
                                            },
                                            this));
    HIS_LOCAL::place(grid, 2,
                     HIS_LOCAL::textInput("Restrictions", "dietAdviceRestrictions", nullptr, true,
                                          [self](const QString& text) {
                                              if (self) self->state_.setRestrictions(text);
                                          },
                                          this));
    HIS_LOCAL::place(grid, 3,
                     HIS_LOCAL::searchField("Meal_category", "Meal_category", "dietAdviceCategory",
                                            [](QString t) { return AutoCompleteFunctions::searchDietCategory(std::move(t)); },
                                            [self](const AutocompleteItem& item) {
                                                if (self) self->state_.onCategory(item);
                                            },
                                            nullptr, this));
    HIS_LOCAL::place(grid, 4,
                     HIS_LOCAL::textInput("Meal_frequency", "dietAdviceFrequency", nullptr, true,
                                          [self](const QString& text) {
                                              if (self) self->state_.setFrequency(text);
                                          },
                                          this));
    // Start and end are independent pickers: neither limits the other here, and each reports to
    // its own setter.
    HIS_LOCAL::place(grid, 5, HIS_LOCAL::dateField("Start_date_time", "dietAdviceStartDate",
                                                   [self](std::optional<DateTime> date) {
                                                       if (self) self->state_.setStartDate(date);
                                                   },
                                                   this));
    HIS_LOCAL::place(grid, 6, HIS_LOCAL::dateField("End_date_time", "dietAdviceEndDate",
                                                   [self](std::optional<DateTime> date) {
                                                       if (self) self->state_.setEndDate(date);
                                                   },
                                                   this));
}

// --- the read-only twins

QString DietPatientDetailsFilled::ageText(const NutritionPlan& plan, const DateTime& now) {
    // Gives the age in completed years as text, or an empty text when the patient or the birth
    // date is missing.
    if (!plan.patient || !plan.patient->birthdate) return {};
    // Both moments are brought to local time first, because the comparison below is by calendar
    // day and a day can differ between time zones.
    const DateTime born = plan.patient->birthdate->toLocal();
    const DateTime at = now.toLocal();
    int years = at.year() - born.year();
    // The year counts once the birthday is reached. Born on 2000-05-20, the patient is 24 - 1 = 23
    // on 2024-05-19 and 24 on 2024-05-20.
    if (at.month() < born.month() || (at.month() == born.month() && at.day() < born.day())) --years;
    // A birth date after `now` gives a negative number and shows nothing, while a child in its
    // first year shows "0".
    return years < 0 ? QString() : QString::number(years);
}

DietPatientDetailsFilled::DietPatientDetailsFilled(const NutritionPlan& plan, QWidget* parent) : QWidget(parent) {
    QGridLayout* grid = HIS_LOCAL::sectionGrid(this, "Patient_details", "dietPatientDetailsFilled");
    // A missing place and a place without a name both give an empty text.
    const auto name = [](const std::optional<Location>& place) {
        return place ? place->name.value_or("") : std::string();
    };
    const std::string patientName = plan.patient ? plan.patient->fullName() : std::string();
    const std::string gender = plan.patient ? plan.patient->gender.value_or("") : std::string();
    // The position in this list is the position in the grid: with eleven entries, the last stands
    // in row 3, column 1. Entries with `{}` show an empty field that keeps its cell, so the fields
    // after it don't shift.
    const struct {
        const char* label;
        std::string value;
        const char* name;
    } fields[] = {
        {"Patient_name", patientName, "filledPatientName"},
        {"Age", ageText(plan, Clock::now()).toStdString(), "filledAge"},
        {"Gender", gender, "filledGender"},
        {"Department", {}, "filledDepartment"},
        {"Bed_id", name(plan.bed), "filledBed"},
        {"Floor", {}, "filledFloor"},
        {"Ward/Room", name(plan.room), "filledRoom"},
        {"Diagnosis", {}, "filledDiagnosis"},
        {"Instruction", plan.instructions.value_or(""), "filledInstruction"},
        {"Attending_doctor", {}, "filledDoctor"},
        {"Admission_date", {}, "filledAdmissionDate"},
    };
    int index = 0;
    // `shownField` copies each value into its widget, so neither the list nor the plan has to
    // outlive the constructor.
    for (const auto& f : fields) HIS_LOCAL::place(grid, index++, HIS_LOCAL::shownField(f.label, f.value, f.name, this));
}

DietAdviceDetailsFilled::DietAdviceDetailsFilled(const NutritionPlan& plan, QWidget* parent) : QWidget(parent) {
    QGridLayout* grid = HIS_LOCAL::sectionGrid(this, "Add_diet_advice_details", "dietAdviceDetailsFilled");
    // Keeps the first ten characters, the date part of an ISO text: "2024-05-19T08:30:00" becomes
    // "2024-05-19". A shorter text is kept whole, an unset one gives an empty field, and no time
    // zone is applied.
    const auto day = [](const std::optional<std::string>& text) { return text ? text->substr(0, 10) : std::string(); };
    const std::string assistance = translate(plan.assistanceNeed == false ? "No" : "Yes").toStdString();
    // Empty both when the plan has no category and when the category has no name.
    const std::string category = plan.foodCategory ? plan.foodCategory->name.value_or("") : std::string();
    // The order differs from the entry section: the restrictions come fifth here, under the label
    // "Meal_instructions", and third there. Fields should therefore be matched by object name, not
    // by position.
    const struct {
        const char* label;
        std::string value;
        const char* name;
    } fields[] = {
        {"Feeding_type", plan.feedingType.value_or(""), "filledFeedingType"},
        {"Assistance_needed", assistance, "filledAssistance"},
        {"Meal_category", category, "filledCategory"},
        {"Meal_frequency", plan.frequency.value_or(""), "filledFrequency"},
        {"Meal_instructions", plan.restrictions.value_or(""), "filledRestrictions"},
        {"Start_date_time", day(plan.startDate), "filledStartDate"},
        {"End_date_time", day(plan.endDate), "filledEndDate"},
    };
    int index = 0;
    for (const auto& f : fields) HIS_LOCAL::place(grid, index++, HIS_LOCAL::shownField(f.label, f.value, f.name, this));
}

} // namespace his

#include "moc_diet_advice_sections.cpp"
