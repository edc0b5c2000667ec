#pragma once

// The nursing header's twelve bedside actions as data, and the holders of the four bedside entry
// dialogs (vital signs, neurological status, respiratory system, glucosuria). The dialogs record
// nothing: a holder keeps what the nurse enters while its dialog is open.

#include <array>
#include <map>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/base/date_time.h"
#include "core/base/json.h"

namespace his {

// What a header button opens; `none` does nothing.
enum class NursingHeaderAction {
    none,
    reviewOfSystems,
    nursingNote,
    vitalSignForm,
    vitalSignDialog,
    neurologicalStatus,
    respiratorySystem,
    bodyMeasurement,
    glucosuria,
    intakeOutput,
    pharmacyOrder,
    productDispense,
};

struct NursingHeaderButton {
    const char* name;      // the button's object name
    const char* labelKey;  // translated
    NursingHeaderAction tap;
    NursingHeaderAction longPress;
};

// The twelve buttons in panel order.
const std::array<NursingHeaderButton, 12>& nursingHeaderButtons();
// The action needs the stay's own visit, so its button waits for it.
bool nursingActionNeedsRecordVisit(NursingHeaderAction action);

// The intake and output template (fixed, not configured).
inline constexpr const char* kIntakeOutputTemplateId = "01JTQ6CJDMTKCE2MWQ3MQ2M5K9";

// A field description of the described form, as JSON: "type", "label" and "hint" (translation
// keys), "id", and "options" (translation keys) with "selected", or "format" and "trailingText".
using BedsideFields = std::vector<Json>;
using BedsideValues = std::map<int, QString>;

enum class VitalSignInput { temperature, pulse, respiration, spo2, systolic, diastolic };

class NurseVitalSignCreateProvider : public QObject {
    Q_OBJECT
public:
    explicit NurseVitalSignCreateProvider(QObject* parent = nullptr);

    static const QStringList& temperatureSites();
    static const QStringList& bloodPressureSites();

    const DateTime& measuredAt() const { return measuredAt_; }
    QString input(VitalSignInput which) const;
    const std::optional<QString>& temperatureSite() const { return temperatureSite_; }
    const std::optional<QString>& bloodPressureSite() const { return bloodPressureSite_; }

    // None: now.
    void onChangedDateTime(std::optional<DateTime> value);
    void setInput(VitalSignInput which, const QString& text);
    void onChanged(std::optional<QString> site);
    void onChanged2(std::optional<QString> site);
    // The six inputs empty, no site chosen, measured now.
    void clear();

signals:
    void changed();

private:
    DateTime measuredAt_;
    std::map<VitalSignInput, QString> inputs_;
    std::optional<QString> temperatureSite_;
    std::optional<QString> bloodPressureSite_;
};

class NurseNeurologicalStatusCreateProvider : public QObject {
    Q_OBJECT
public:
    explicit NurseNeurologicalStatusCreateProvider(QObject* parent = nullptr);

    static const QStringList& consciousLevels();
    static const QStringList& otherSigns();
    // "E", "V", "M".
    static const QStringList& components();
    // "1" to "6", then "E" and "T".
    static const QStringList& scoreChoices();

    const DateTime& measuredAt() const { return measuredAt_; }
    bool consciousLevel(const QString& item) const;
    bool other(const QString& item) const;
    QString score(const QString& component) const;
    const QString& selectedComponent() const { return selected_; }
    // The score of the selected component ("" when none is chosen).
    QString selectedScore() const { return score(selected_); }
    // The coma scale's total, once each of the three components has a numeric score.
    std::optional<int> comaScaleTotal() const;

    void onChangedDateTime(std::optional<DateTime> value);
    void onChangeConsciousLevel(const QString& item, bool flag);
    void onChangeOther(const QString& item, bool flag);
    void onChangeItems2(const QString& component);
    void onChangeItems(const QString& score);
    // Every flag off, no scores, "E" selected, measured now.
    void clear();

signals:
    void changed();

private:
    DateTime measuredAt_;
    std::map<QString, bool> conscious_;
    std::map<QString, bool> others_;
    std::map<QString, QString> scores_;
    QString selected_;
};

// The holder of a described form: its fields, and the values the form reported by field id.
class BedsideFormProvider : public QObject {
    Q_OBJECT
public:
    BedsideFormProvider(BedsideFields fields, QObject* parent);

    const DateTime& measuredAt() const { return measuredAt_; }
    const BedsideFields& fields() const { return fields_; }
    const BedsideValues& values() const { return values_; }

    void onChangedDateTime(std::optional<DateTime> value);
    // Every entry of the form's report replaces the value of its id.
    void onChangeReserveValues(const BedsideValues& values);
    // No values, measured now; each subclass empties its own too.
    virtual void clear();

signals:
    void changed();

protected:
    void notify() { emit changed(); }

private:
    DateTime measuredAt_;
    BedsideFields fields_;
    BedsideValues values_;
};

class NurseRespiratorySystemCreateProvider : public BedsideFormProvider {
    Q_OBJECT
public:
    explicit NurseRespiratorySystemCreateProvider(QObject* parent = nullptr);

    // The eighteen fields, each with an id of its own (1 to 18 in order).
    static BedsideFields respiratoryFields();

    bool supportDeepBreathing() const { return deepBreathing_; }
    void onChangedSupportDeepBreathing(bool flag);
    void clear() override;

private:
    bool deepBreathing_ = false;
};

class NurseGlucosuriaCreateProvider : public BedsideFormProvider {
    Q_OBJECT
public:
    explicit NurseGlucosuriaCreateProvider(QObject* parent = nullptr);

    static BedsideFields glucosuriaFields();
};

} // namespace his
