#pragma once

// The state behind the patient search field: its search over the patient registry and what a
// choice does (hands the patient to the caller or makes it the application's current patient,
// gives the read notice when asked, empties the input).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/value_label_items.h"
#include "core/lookup/autocomplete_sources.h"

namespace his {

struct Patient;
struct Practitioner;

class PatientFieldProvider : public QObject {
    Q_OBJECT
public:
    struct Options {
        // None: a choice replaces the application's current patients.
        std::function<void(const Patient&)> onChanged;
        bool notifyRead = false;
    };
    explicit PatientFieldProvider(Options options, QObject* parent = nullptr);

    // Active patients by name, code, register number or telephone.
    static AutoCompleteFunctions::Suggestions search(QString text);

    // A suggestion chosen from the list. False when it chooses nothing: the clear icon's empty
    // item, or a value that is not a patient's map (logged).
    bool choose(const AutocompleteItem& item);
    // The patients the patient list applied: with a callback and a ticked patient the first
    // to the caller, else all of them (none included) as the application's current patients;
    // no read notice, the input is left alone.
    void chooseFromList(const std::vector<Patient>& ticked);

    bool hasCallback() const { return bool(options_.onChanged); }

    // How the read notice is given (the practitioner, the patient's register number); by default
    // the patient repository's readNotify.
    using ReadNotice = std::function<QCoro::Task<bool>(Practitioner practitioner, std::string registerNumber)>;
    void setReadNotice(ReadNotice notice) { readNotice_ = std::move(notice); }

private:
    void handOn(const Patient& patient);

    Options options_;
    ReadNotice readNotice_;
};

// The patient of a suggestion's value (a patient's JSON map); nothing when it does not read.
std::optional<Patient> patientOfSuggestion(const QString& value);

} // namespace his
