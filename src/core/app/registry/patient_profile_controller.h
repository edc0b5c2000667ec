#pragma once

// The patient profile's state and its server steps: the load (with the read notice to the
// citizen), edit mode, the update and its verified variant, activation and inactivation, the
// citizen-data download, the stored consent, and the completeness and category the header shows.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/app/form/form_values.h"
#include "core/directory/registry_records.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"
#include "core/patient/patient_bodies.h"

namespace his {

// What the profile needs of its screen.
class PatientProfileView {
public:
    virtual ~PatientProfileView() = default;
    // The profile is done after a successful save or status change: a dialog closes, a page
    // closes its tab.
    virtual void finish(const Patient& patient) = 0;
};

class PatientProfileController : public QObject {
    Q_OBJECT
public:
    // The use of the mobile phone contact.
    static const std::string& mobileUse();
    // Completeness counts this many values for 100 %.
    static constexpr int kCompleteFields = 23;

    explicit PatientProfileController(PatientProfileView& view, QObject* parent = nullptr);

    const QString& id() const { return id_; }
    const std::optional<Patient>& patient() const { return patient_; }
    bool loading() const { return loading_; }
    bool editing() const { return editing_; }
    const std::optional<bool>& verified() const { return verified_; }
    const std::optional<std::string>& category() const { return category_; }
    const std::optional<bool>& consent() const { return consent_; }
    bool foreign() const { return foreign_; }
    const std::vector<AddressModelBig>& addresses() const { return addresses_; }
    const std::vector<PersonContact>& contacts() const { return contacts_; }
    const std::optional<FormValues>& formValues() const { return formValues_; }
    const std::optional<std::string>& photo() const { return photo_; }
    // Rises when another patient record is taken whole (a load, a download): what shows the
    // record's values is built again.
    int patientRevision() const { return patientRevision_; }

    // The values the demographic form starts from and the update reads: the form's last map,
    // else the patient's.
    FormValues currentValues() const;
    // The record's map with the form's keys filled from it: the shown last and first name, the
    // first name entry's family name, the mobile contact's phone and the marital state.
    static FormValues formValuesOf(const Patient& patient);
    // The completeness figure, at most 100.
    double percentage() const;
    // "VIP" when the category is "VIP".
    std::optional<QString> categoryBadge() const;
    bool isActive() const;
    // "Verify_profile" shows only while the patient's verified is false (not when absent).
    bool offersVerify() const;

    // Loads the patient of `id`; "" shows no patient. `startEditing` opens edit mode once loaded.
    QCoro::Task<void> load(QString id, bool startEditing = false);
    // "Edit": toggles edit mode with the notice of its beginning or end.
    QCoro::Task<void> toggleEditing();
    // "Save": the update built from the current values.
    QCoro::Task<void> update();
    // "Verify_profile": the update with verified true.
    QCoro::Task<void> verify();
    // The header's status button: asks, then activates or inactivates.
    QCoro::Task<void> toggleActivationStatus();
    QCoro::Task<void> togglePatientStatus(bool activate);
    // The header's citizen-data download: the downloaded patient becomes the patient.
    QCoro::Task<void> downloadCitizenData();
    void takeDownloaded(const Patient& patient);
    // A stored consent document: only "isConsent" and "consentPdf" are sent.
    QCoro::Task<void> saveConsent(std::string fileName);

    // Input from the parts of the screen.
    void receivePatientInfo(const FormValues& values);
    void receiveAddressInfo(const std::vector<AddressModelBig>& addresses);
    void receiveContactInfo(const std::vector<PersonContact>& contacts);
    void setForeign(bool foreign);
    void setPhoto(const std::string& fileName);

    // The update of `patient` from the form's values and the screen's lists and flags.
    struct UpdateInput {
        const Patient& patient;
        const FormValues& values;
        const std::vector<AddressModelBig>& addresses;
        const std::vector<PersonContact>& contacts;
        std::optional<std::string> photo;
        std::optional<bool> consent;
        std::optional<bool> verified;
    };
    static UpdateBodyPatient updateBody(const UpdateInput& input);
    // The update "Save" sends now; needs a patient.
    UpdateBodyPatient currentBody() const;
    // The confirmation text of the status button.
    QString statusMessage() const;

signals:
    void changed();

private:
    void setLoading(bool loading);
    void takePatient(const Patient& patient);
    void forgetPatient();

    PatientProfileView& view_;
    QString id_;
    std::optional<Patient> patient_;
    bool loading_ = false;
    bool editing_ = false;
    std::optional<bool> verified_;
    std::optional<std::string> category_;
    std::optional<bool> consent_;
    bool foreign_ = false;
    std::vector<AddressModelBig> addresses_;
    std::vector<PersonContact> contacts_;
    std::optional<FormValues> formValues_;
    std::optional<std::string> photo_;
    int patientRevision_ = 0;
    LoadSlot load_{this};
    LoadSlot save_{this};
    LoadSlot status_{this};
    LoadSlot consentSlot_{this};
    LoadSlot download_{this};
};

} // namespace his
