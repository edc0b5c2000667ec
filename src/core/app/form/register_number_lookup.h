#pragma once

// The register-number lookup of a described form's row: the number typed into the field with
// id 0 is read by the server (birth date, age, gender), then checked for state health insurance;
// a number registered already leads to the patient's profile tab. The row shows what the lookup
// hands its view.

#include <optional>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/net/load_slot.h"

namespace his {

struct RegisterResponse;

// What a register reply says; a key the reply lacks stays unset.
struct RegisterReading {
    std::optional<QString> birthDate;        // the reply's text: value 1
    std::optional<QString> age;              // value 2, also the text at position 2
    std::optional<QString> gender;           // value 3
    std::optional<QString> genderSelection;  // "0" for "MALE", else "1"
    std::optional<DateTime> birthDay;        // the birth date read as a date

    static RegisterReading of(const RegisterResponse& reply);
};

struct InsuranceReading {
    QString label;      // translated "Insurance_available" or "No_insurance": value 18
    QString selection;  // "0" covered, "1" not
};

class RegisterNumberLookupView {
public:
    virtual ~RegisterNumberLookupView() = default;
    // Writes what the reply carries and tells the row's caller at once.
    virtual void showRegisterReading(const RegisterReading& reading) = 0;
    // Remembers the insurance answer; the caller sees it with the row's next change.
    virtual void showInsurance(const InsuranceReading& reading) = 0;
};

class RegisterNumberLookup : public QObject {
    Q_OBJECT
public:
    enum class Field { text, textSwitch };

    explicit RegisterNumberLookup(RegisterNumberLookupView& view, QObject* parent = nullptr);

    // The number a delivery sends: from a text field only above nine characters, in lower case;
    // from a text-switch field always, as typed.
    static std::optional<QString> numberToSend(const QString& typed, Field field);

    // One lookup for a delivered text. A newer lookup overtakes an older one: the older reply
    // changes nothing.
    QCoro::Task<void> start(QString typed, Field field);

    // The last number whose insurance check was sent.
    const std::optional<QString>& lastChecked() const { return lastChecked_; }

private:
    QCoro::Task<void> checkInsurance(LoadSlot::Ticket ticket, QString number);
    QCoro::Task<void> offerProfile(LoadSlot::Ticket ticket, QString number);

    RegisterNumberLookupView& view_;
    std::optional<QString> lastChecked_;
    LoadSlot lookup_{this};
};

} // namespace his
