#pragma once

// The quick registration drawer's state: the typed fields, the choices, the register-number
// lookup 1 s after the last change of the number, the submit, the offer of an already registered
// patient's profile and the close question.

#include <optional>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"

namespace his {

class DelayTimer;
struct CreateBodyQuickCreate;
struct Patient;

// What the holder needs of its drawer.
class QuickRegistrationView {
public:
    virtual ~QuickRegistrationView() = default;
    // Shows the message of every invalid field; true when the form may be sent.
    virtual bool validateForm() = 0;
    // Closes the drawer, with the created patient or without a result.
    virtual void closeDrawer(const std::optional<Patient>& created) = 0;
    // The popups; each ends when it has closed. Texts come translated.
    virtual QCoro::Task<void> showSuccess(const QString& text) = 0;
    virtual QCoro::Task<void> showError(const QString& text) = 0;
    // Yes: true, No: false, closed without an answer: nothing.
    virtual QCoro::Task<std::optional<bool>> confirm(const QString& title, const QString& message) = 0;
    virtual void openTab(const std::string& title, const std::string& path, const Json& extra) = 0;
};

class QuickRegistrationController : public QObject {
    Q_OBJECT
public:
    // The server's message for a citizen who is registered already.
    static const QString& alreadyRegisteredMessage();

    explicit QuickRegistrationController(QuickRegistrationView& view, QObject* parent = nullptr);
    ~QuickRegistrationController() override;

    // Choices: value "MALE", "FEMALE", "OTHERS" and "No", "Yes"; labels translated.
    static std::vector<DropdownItem> genderOptions();
    static std::vector<DropdownItem> foreignOptions();

    const QString& lastName() const { return lastName_; }
    const QString& firstName() const { return firstName_; }
    const QString& nationalId() const { return nationalId_; }
    const QString& age() const { return age_; }
    const QString& phone() const { return phone_; }
    const QString& email() const { return email_; }
    const std::optional<QString>& gender() const { return gender_; }
    const QString& foreign() const { return foreign_; }
    bool isForeign() const { return foreign_ == QStringLiteral("Yes"); }
    const std::optional<DateTime>& birthDate() const { return birthDate_; }
    // Digits the phone field takes: 8, or 12 for a foreign patient.
    int phoneDigits() const { return isForeign() ? 12 : 8; }
    bool lookupPending() const;

    // Input from the drawer. A change of the national id restarts the lookup delay.
    void setLastName(const QString& text);
    void setFirstName(const QString& text);
    void setNationalId(const QString& text);
    void setAge(const QString& text);
    void setPhone(const QString& text);
    void setEmail(const QString& text);
    void chooseGender(const std::optional<QString>& value);
    void chooseForeign(const std::optional<QString>& value);
    void chooseBirthDate(const std::optional<DateTime>& date);

    // The body of the typed values: age an integer or absent, the birth date as local
    // "yyyy-MM-dd HH:mm:ss.mmm" or absent, foreign a flag.
    CreateBodyQuickCreate body() const;

    // The register-number lookup of the typed number, as typed; nothing when it is empty.
    QCoro::Task<void> getInfoFromRegister();
    // Validates and sends the registration.
    QCoro::Task<void> onSubmit();
    // Offers the profile of the patient registered under the typed number.
    QCoro::Task<void> checkIsPatientExists();
    // Asks before closing without a result.
    QCoro::Task<void> onCloseDrawer();
    // The drawer is closing: no pending lookup fires and no running request changes anything.
    void leave();

signals:
    void changed();

private:
    template <class T> void set(T& member, const T& value);
    QCoro::Task<void> checkIsPatientExists(LoadSlot::Ticket ticket);

    QuickRegistrationView& view_;
    QString lastName_, firstName_, nationalId_, age_, phone_, email_;
    std::optional<QString> gender_;
    QString foreign_ = QStringLiteral("No");
    std::optional<DateTime> birthDate_;
    DelayTimer* lookupTimer_;
    LoadSlot lookup_{this};
    LoadSlot submit_{this};
    LoadSlot existing_{this};
    LoadSlot closing_{this};
};

} // namespace his
