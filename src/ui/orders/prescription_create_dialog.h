#pragma once

// The dosing form of one drug line of a prescription: dose, frequency, as-needed term, duration,
// route, instructions, start, priority and stop. Save answers the line with its quantity.

#include <optional>

#include <QCoroTask>
#include <QMetaType>

#include "core/app/form/form_values.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class FormScope;

class PrescriptionCreateDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PrescriptionCreateDialog(QWidget* parent, const FormValues& line);

    // Shows the dialog; the edited line on Save, nothing on Cancel or dismissal.
    static QCoro::Task<std::optional<FormValues>> showFor(QWidget* parent, const FormValues& line);
    // The result of a closed dialog.
    static std::optional<FormValues> valuesOf(const std::optional<QVariant>& answer);

    const FormValues& values() const { return values_; }
    double calculateQuantity() const;
    // Validates; closes with the line and its quantity when every shown field passes.
    void save();

private:
    void build();
    QWidget* buildDoseRow(QWidget* parent);
    QWidget* buildInfusionRow(QWidget* parent);
    QWidget* buildDosingRow(QWidget* parent);
    QWidget* buildInstructionRow(QWidget* parent);
    QWidget* buildScheduleRow(QWidget* parent);
    void setText(const char* key, const QString& text);
    void setChoice(const char* key, const std::optional<QString>& value);
    void setDuration(const QString& text, const std::optional<QString>& key);

    FormValues values_;
    FormScope* form_ = nullptr;
    QWidget* rows_ = nullptr;
};

} // namespace his

Q_DECLARE_METATYPE(his::FormValues)
