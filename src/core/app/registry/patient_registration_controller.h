#pragma once

// The full registration panel's state: the flat value map every section writes into, the three
// checks of a register number run when its tenth character is typed, the merge of downloaded
// citizen data, the save and the clear.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/app/form/form_values.h"
#include "core/base/json.h"
#include "core/directory/person.h"
#include "core/net/load_slot.h"

namespace his {

struct AddressModelBig;
struct InsuranceModel;
struct Patient;

// What the holder needs of its panel's demographic form.
class PatientRegistrationView {
public:
    virtual ~PatientRegistrationView() = default;
    // The message of every invalid field, in form order; empty when the form may be sent.
    virtual QStringList validateForm() = 0;
    virtual void resetForm() = 0;
};

struct PatientRegistrationOptions {
    std::function<void(const Patient&)> onSuccess;
    // After a save: the created patient becomes the application's patient and the tab closes.
    bool setToAppProvider = false;
    // Starting values: an existing patient's map or a stored registration body.
    std::optional<Json> body;
    // The offline queue's entry a stored body came from: it leaves the queue once the server
    // accepted the registration, and stays when it was refused or not sent; a registration that
    // fails offline again is kept over it, never beside it.
    std::optional<std::string> queuedRequestId;
    std::function<void()> onClear;
};

class PatientRegistrationController : public QObject {
    Q_OBJECT
public:
    // A register number is checked once it is this long.
    static constexpr int kRegisterNumberLength = 10;

    PatientRegistrationController(PatientRegistrationView& view, PatientRegistrationOptions options,
                                  QObject* parent = nullptr);
    ~PatientRegistrationController() override;

    const FormValues& values() const { return values_; }
    bool isForeign() const { return isForeign_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& emdValidity() const { return emdValidity_; }
    const std::optional<QString>& checkedNationalityId() const { return checkedNationalityId_; }
    const std::vector<PersonContact>& contacts() const { return contacts_; }
    // Raised when the demographic form is to show the values anew.
    int formRevision() const { return formRevision_; }
    // Raised when every section is to be built anew.
    int pageRevision() const { return pageRevision_; }
    // "Register" is offered unless the starting values name a record ("id").
    bool canRegister() const;
    // "VIP" when the patient class is that, else none.
    std::optional<QString> categoryReturn() const;
    bool isConsent() const;

    // The list of a section's key as JSON maps (an empty list when absent).
    Json listOf(const std::string& key) const;

    // Merges the map (later keys win) and, for a new ten-character register number, starts its checks.
    void onChangedValues(const FormValues& map);
    void onChangedContactValues(const std::vector<PersonContact>& contacts);
    void onChangeAddress(const std::vector<AddressModelBig>& address);
    void onChangedFamilyMembers(const std::vector<PersonFamilyMember>& members);
    void onChangedEmergencyContacts(const std::vector<PersonEmergencyContact>& contacts);
    // The registration body has no key for the insurance rows: they are kept, never sent.
    void onChangedInsurance(const std::vector<InsuranceModel>& rows);
    std::vector<InsuranceModel> insuranceRows() const;
    void onPhoto(const std::string& storedName);
    void consentCallback(const std::string& path);
    void foreignButtonCallback(bool value);
    // Merges what the citizen-data exchange returned for the patient.
    void onFetchXyp(const Patient& patient);

    // The registration body's map: the values with the e-mail, marital state and typed age in
    // the body's keys and kinds.
    Json bodyMap() const;
    // Validates and sends the registration.
    QCoro::Task<void> save();
    // Empties the panel; a register number typed again is checked again.
    void clear();
    // The panel is closing: no running request changes anything.
    void leave();

signals:
    void changed();

private:
    void merge(const FormValues& map);
    void startChecks(const QString& number);
    // Whether a check's reply for `number` still belongs to the form.
    bool stillChecking(const LoadSlot::Ticket& ticket, const QString& number) const;
    QString formNumber() const;
    QCoro::Task<void> checkEMD(LoadSlot::Ticket ticket, QString number);
    QCoro::Task<void> checkPatientExist(LoadSlot::Ticket ticket, QString number);
    QCoro::Task<void> getBirthDateGenderFromNationalId(LoadSlot::Ticket ticket, QString number);
    void setList(const std::string& key, Json rows);
    static FormValues startValues();

    PatientRegistrationView& view_;
    PatientRegistrationOptions options_;
    FormValues values_;
    bool isForeign_ = false;
    bool loading_ = false;
    std::optional<QString> emdValidity_;
    std::optional<QString> checkedNationalityId_;
    std::vector<PersonContact> contacts_;
    int formRevision_ = 0;
    int pageRevision_ = 0;
    LoadSlot checks_{this};
    LoadSlot save_{this};
};

} // namespace his
