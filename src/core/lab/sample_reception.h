#pragma once

// The specimen reception's state: its own work list, the specimen whose detail panel is open, the
// scan of a barcode (listed, or received at once when the workstation says so) and the receive
// of a scan's finds, during which the screen shows only its loader.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/lab/lab_bodies.h"
#include "core/lab/laboratory_provider.h"
#include "core/lab/specimen.h"

namespace his {

class SampleReception : public QObject {
    Q_OBJECT
public:
    // Creates the work list, which starts loading today's first page.
    explicit SampleReception(QObject* parent = nullptr);

    LaboratoryProvider& list() { return *list_; }
    const LaboratoryProvider& list() const { return *list_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<Specimen>& selectedSpecimen() const { return selected_; }

    // Looks the code up among all specimens; found ones are received at once with the workstation
    // setting, else listed with the first one opened. No match: the info toast only.
    QCoro::Task<void> scan(QString code);
    // Receives the specimens, then reloads the date range's page.
    QCoro::Task<void> receive(std::vector<std::string> ids);
    // The open specimen tapped again closes its panel; another one switches it.
    void select(const Specimen& specimen);
    void closeDetail();

signals:
    void changed();

private:
    void setLoading(bool loading);

    LaboratoryProvider* list_;
    bool isLoading_ = false;
    std::optional<Specimen> selected_;
};

// The body that moves the specimens to "$received".
CreateBodyCollect receivedBody(std::vector<std::string> ids);

// One label and value of the reception's detail header (the label already followed by ": ").
struct SpecimenHeaderItem {
    QString label;
    QString value;
};
using SpecimenHeaderLine = std::vector<SpecimenHeaderItem>;

// The patient's age at `now` in whole years; "" without a patient or a birth date.
QString specimenPatientAge(const Specimen& specimen, const DateTime& now);
// The detail header's five lines: number, national id, age and gender; full name; category,
// device and sample kind; order date and ordering doctor; description.
std::vector<SpecimenHeaderLine> specimenHeaderLines(const Specimen& specimen, const DateTime& now);
// The specimen's first step of that type, or none.
const LabSpecimenProcess* firstStepOf(const Specimen& specimen, SpecimenStatus type);

} // namespace his
