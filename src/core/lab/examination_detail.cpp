/*
 * Turns a laboratory specimen into the labelled texts of a three-column header. The specimen's
 * process steps are first reduced to one step per status, and the columns are then filled from
 * those steps together with the specimen's own patient, device and sample data. Missing data gives
 * an empty value, never a missing row, so the layout is the same for each specimen.
 */
#include "core/lab/examination_detail.h"

#include <QString>

#include "core/base/date_extensions.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

SpecimenHeaderItem item(const char* key, QString value) {
    return SpecimenHeaderItem{translate(key) + QStringLiteral(" :"), std::move(value)};
}

// An absent value and an empty one both come out as empty text.
QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

QString timeOf(const std::optional<LabSpecimenProcess>& step) {
    if (!step) return {};
    return QString::fromStdString(DateTimeFormatting::toStringFormatted(step->dateCreated, "yyyy-MM-dd HH:mm"));
}

// A step can exist without a practitioner, so both are checked before the name is read.
QString doneBy(const std::optional<LabSpecimenProcess>& step) {
    if (!step || !step->practitioner) return {};
    return QString::fromStdString(step->practitioner->fullName());
}

} // namespace HIS_LOCAL
} // namespace

ExaminationSteps ExaminationSteps::of(const Specimen& specimen) {
    ExaminationSteps steps;
    // The step found is copied, so the result holds no pointer into the specimen; a status without
    // a step gives nullopt.
    const auto pick = [&](SpecimenStatus type) -> std::optional<LabSpecimenProcess> {
        const LabSpecimenProcess* step = firstStepOf(specimen, type);
        return step ? std::optional<LabSpecimenProcess>(*step) : std::nullopt;
    };
    steps.ordered = pick(SpecimenStatus::Ordered);
    steps.collected = pick(SpecimenStatus::Collected);
    steps.analyzed = pick(SpecimenStatus::Analyzed);
    steps.confirmed = pick(SpecimenStatus::Confirmed);
    return steps;
}

ExaminationColumns examinationDetailColumns(const Specimen& specimen, const ExaminationSteps& steps) {
    const std::optional<Patient>& patient = specimen.patient;
    QString name;
    QString age;
    QString gender;
    if (patient) {
        name = QString::fromStdString(patient->fullName());
        // The test is for presence, not for zero: an age of 0 years shows "0", an unknown one
        // stays blank.
        if (patient->ageDuration && patient->ageDuration->years) age = QString::number(*patient->ageDuration->years);
        // The stored gender text itself serves as the translation key, so an empty one is skipped.
        if (patient->gender && !patient->gender->empty()) gender = translate(QString::fromStdString(*patient->gender));
    }
    namespace L = HIS_LOCAL;
    ExaminationColumns columns;
    columns[0] = {L::item("Ordered_date", L::timeOf(steps.ordered)), L::item("Ordered_doctor", L::doneBy(steps.ordered)),
                  L::item("Full_name", name), L::item("Age", age), L::item("Gender", gender)};
    columns[1] = {L::item("Barcode", L::text(specimen.barcode)),
                  L::item("Device", specimen.equipment ? L::text(specimen.equipment->name) : QString()),
                  L::item("Specimen", specimen.sample ? L::text(specimen.sample->nameMn) : QString()),
                  L::item("Specimen_collector", L::doneBy(steps.collected))};
    // The "Done" rows come from the analyzed step. The collection time stands here, while the
    // collector's name is in the second column.
    columns[2] = {L::item("Collected_date", L::timeOf(steps.collected)), L::item("Done_by", L::doneBy(steps.analyzed)),
                  L::item("Done_date", L::timeOf(steps.analyzed)), L::item("Confirmed_by", L::doneBy(steps.confirmed)),
                  L::item("Confirmed_date", L::timeOf(steps.confirmed))};
    return columns;
}

} // namespace his
