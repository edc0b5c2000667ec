#pragma once

// The described form: field descriptions cut into rows of `columnCount`, each field drawn by the
// renderer of its kind; every change is reported as one map from field id to text.

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/app/form/register_number_lookup.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "ui/common/json_form/form_description.h"

class QHBoxLayout;
class QVBoxLayout;

namespace his {

class DelayTimer;
class FormScope;
class TextController;

using FormValueMap = std::map<int, QString>;
using FormValuesChanged = std::function<void(const FormValueMap&)>;

// One row. It keeps its controllers, value map and timers across rebuilds and new cuts; a
// field's renderer is made again only when what the renderer is given has changed. A text or
// text-switch field described with "registerNumber" true is a register number: each delivery of
// it starts the lookup (RegisterNumberLookup), which fills ids 1, 2, 3 and 18 of the row. A
// dropdown described with "reportPosition" true reports the chosen option's position in decimal
// in place of its translated text, so that a holder can store the option's code.
class AppFormBody : public QWidget, private RegisterNumberLookupView {
    Q_OBJECT
public:
    AppFormBody(FormDescriptions fields, FormValuesChanged onChanged, std::optional<bool> required,
                FormScope* form = nullptr, QWidget* parent = nullptr);

    // Text kinds: 1 s after the last keystroke; then every value: 400 ms, per field.
    static constexpr std::chrono::milliseconds typingPause{1000};
    static constexpr std::chrono::milliseconds deliveryDelay{400};

    // A new cut of the rows gives this row other descriptions.
    void setFields(FormDescriptions fields);
    // The caller's rebuild: text values, the birth date and the gender and insurance choices
    // are taken from the descriptions, then the renderers follow them.
    void refreshFromDescriptions();

    const FormDescriptions& fields() const { return fields_; }
    const FormValueMap& values() const { return values_; }
    // Delivers at once what still waits for its pause (typed texts, then every value), so that a
    // button pressed right after typing reads what was typed.
    void flush();
    // The controller of a text or text-switch field at a position; nullptr for other kinds.
    TextController* controller(int position) const;
    // The renderer at a position (an empty box for an unknown kind).
    QWidget* renderer(int position) const;
    int fieldCount() const { return int(fields_.size()); }

private:
    struct Cell {
        QPointer<QWidget> widget;
        Json inputs;  // what the renderer was made from
    };
    void build();
    Json rendererInputs(int position, const FormModel& m) const;
    QWidget* makeRenderer(int position, const FormModel& m);
    TextController* controllerAt(int position, const FormModel& m);
    bool requiredOr(const FormModel& m, bool fallback) const;
    void typed(int position, int id, const QString& text, bool registerNumberField, bool switchField);
    void deliver(int slot, int id, const QString& text, bool tellAtOnce);
    void lookUpRegisterNumber(const QString& text, bool switchField);
    DelayTimer* timerFor(std::map<int, DelayTimer*>& timers, int slot, std::chrono::milliseconds interval);
    // RegisterNumberLookupView
    void showRegisterReading(const RegisterReading& reading) override;
    void showInsurance(const InsuranceReading& reading) override;

    FormDescriptions fields_;
    FormValuesChanged onChanged_;
    std::optional<bool> required_;
    QPointer<FormScope> form_;
    QHBoxLayout* layout_;
    std::vector<Cell> cells_;
    std::map<int, TextController*> controllers_;
    FormValueMap values_;
    std::map<int, DelayTimer*> typingTimers_;
    std::map<int, QString> typedText_;
    std::map<int, DelayTimer*> deliveryTimers_;
    std::map<int, std::pair<int, QString>> pending_;
    // Read by the register-number lookup (ids 1, 3 and 18).
    std::optional<QString> genderSelection_;
    std::optional<QString> insuranceSelection_;
    std::optional<DateTime> birthDate_;
    // Last: it goes first, so no reply reaches a row being destroyed.
    RegisterNumberLookup lookup_{*this};
};

class AppFormGenerator : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int columnCount = 1;
        std::optional<bool> required;  // for fields that do not say
        FormValuesChanged onChanged;
        FormScope* formKey = nullptr;  // validates every field from outside
    };
    AppFormGenerator(FormDescriptions fields, Options options, QWidget* parent = nullptr);

    // The caller edited descriptions in place.
    void rebuild();
    // A new list: the rows are cut again only when its length differs.
    void rebuild(FormDescriptions fields);

    const FormValueMap& values() const { return values_; }
    // Every row's flush: the change callback has what was typed before the call returns.
    void flush();
    int rowCount() const { return int(rows_.size()); }
    AppFormBody* row(int index) const { return rows_.at(std::size_t(index)); }

private:
    void cut();
    void rowChanged(const FormValueMap& rowValues);

    Options options_;
    FormDescriptions fields_;
    std::size_t cutFrom_ = 0;
    std::vector<AppFormBody*> rows_;
    QVBoxLayout* layout_;
    FormValueMap values_;
};

} // namespace his
