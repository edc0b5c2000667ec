#pragma once

// The state of one open consent form, and the list of stored consent-form templates.

#include <array>
#include <map>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/base/value_label_items.h"
#include "core/day_service/day_service_consent_form.h"
#include "core/directory/practitioner.h"
#include "core/patient/patient.h"

namespace his {

// One open consent form: without a patient the template editor, with one the filled-in form.
// A form opened with a stored template replaces that template on save; one opened without
// appends a new template.
class DayServiceConsentFormTemplateProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int doctorField = 1;
    // The list keys, in the order the form shows them.
    static constexpr std::array<const char*, 5> kListKeys = {"recommendations", "risks", "possibleComplications",
                                                              "additionalWorks", "otherTreatments"};
    // The incapacity reasons (shown as they stand); the last one asks for a description.
    static constexpr std::array<const char*, 4> kIncapacityReasons = {"Насанд хүрээгүй", "Ухаангүй",
                                                                      "Сэтгэцийн эмгэгтэй", "Бусад"};
    struct QuestionPair {
        int lines = 1;
    };

    DayServiceConsentFormTemplateProvider(std::optional<StoredConsentTemplate> opened, std::optional<Patient> patient,
                                          QObject* parent = nullptr);

    const std::optional<StoredConsentTemplate>& opened() const { return opened_; }
    const std::optional<Patient>& patient() const { return patient_; }

    static const std::vector<DropdownItem>& typeItems();
    static const std::vector<DropdownItem>& anesthesiaItems();
    const QString& type() const { return type_; }
    const std::optional<QString>& anesthesia() const { return anesthesia_; }
    const QString& templateName() const { return templateName_; }
    // The list of a key; an empty list for a key that is none of kListKeys.
    QStringList list(const QString& key) const;
    const std::optional<Practitioner>& doctor() const { return doctor_; }
    const QString& doctorName() const { return doctorName_; }
    const QString& doctorContact() const { return doctorContact_; }
    const QString& doctorId() const { return doctorId_; }
    const std::vector<QuestionPair>& questions() const { return questions_; }
    const std::array<bool, 4>& reasons() const { return reasons_; }
    bool pregnant() const { return pregnant_; }
    bool husbandConsents() const { return husbandConsents_; }
    // The husband's refusal is asked for: pregnant and no consent.
    bool showsExplanation() const { return pregnant_ && !husbandConsents_; }
    // The label of the current type; empty when none matches.
    QString selectedDayServiceTypeLabel() const;

    // Copies the opened template into the editor (a missing list becomes one empty text).
    void init();
    void onChangeDayServiceType(const QString& value);
    void onChangeAnesthesia(const QString& value);
    // The name field reports under 0.
    void onChangeFormValues(const std::map<int, QString>& values);
    void addListItem(const QString& key);
    void deleteListItem(int index, const QString& key);
    void onChangeListValue(const QString& text, int index, const QString& key);
    // The doctor field's text is the chosen practitioner's JSON.
    void onChangeDoctorValues(const std::map<int, QString>& values);
    void addQuestion();
    void onChangeSelectedReason(int index, bool value);
    void togglePregnant(bool value);
    void toggleApprovedSurgery(bool value);

    DayServiceConsentFormModel model() const;
    // Stores the form: replaces the opened template, or appends a new one.
    DayServiceConsentTemplateStore::Write save();

signals:
    void changed();

private:
    QStringList* listOf(const QString& key);
    void chooseDoctor(const std::optional<Practitioner>& doctor);

    std::optional<StoredConsentTemplate> opened_;
    std::optional<Patient> patient_;
    QString type_ = QStringLiteral("work");
    std::optional<QString> anesthesia_;
    QString templateName_;
    std::array<QStringList, 5> lists_;
    std::optional<Practitioner> doctor_;
    QString doctorName_;
    QString doctorContact_;
    QString doctorId_;
    std::vector<QuestionPair> questions_{QuestionPair{2}};
    std::array<bool, 4> reasons_{};
    bool pregnant_ = false;
    bool husbandConsents_ = true;
};

// The stored templates of the template list screen; reads them when created.
class DayServiceFormTemplateProvider : public QObject {
    Q_OBJECT
public:
    explicit DayServiceFormTemplateProvider(QObject* parent = nullptr);

    const std::vector<StoredConsentTemplate>& templates() const { return reading_.templates; }
    // A translation key telling what could not be read; empty when everything read.
    QString readProblem() const;

    void init();
    // Removes the template from the store (an error popup tells a refused or failed write) and
    // reads the list again.
    void deleteTemplate(const StoredConsentTemplate& templ);

signals:
    void changed();

private:
    ConsentTemplateReading reading_;
};

} // namespace his
