#pragma once

// One address: its kind and country and, for Mongolia, the province or city, the district and the
// khoroo chosen from the address master data (free text for any other country). A change of the
// country empties those three and lays the form out for the new country. A new address starts on
// Mongolia; a row without a country is laid out for Mongolia but keeps none until one is chosen.
// "Save" answers the form's values as they stand; nothing is enforced.

#include <memory>
#include <optional>

#include <QCoroTask>

#include "core/app/form/form_values.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QVBoxLayout;

namespace his {

class AppForm;
struct AppFormModel;

class AddAddressDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    // `initialValues`: an existing row's JSON map.
    explicit AddAddressDialog(QWidget* parent, const std::optional<Json>& initialValues = std::nullopt);

    // Opens the dialog and waits: the values on "Save", nothing when closed otherwise.
    static QCoro::Task<std::optional<FormValues>> ask(QWidget* parent, std::optional<Json> initialValues = std::nullopt);

    const FormValues& values() const { return values_; }
    // The country the form is laid out for.
    const QString& country() const { return country_; }
    AppForm* form() const { return form_; }
    void save();

private:
    void onChangeAppForm(const FormValues& values);
    void buildForm();
    AppFormModel model() const;

    FormValues values_;
    QString country_;
    QVBoxLayout* formSlot_;
    AppForm* form_ = nullptr;
    std::shared_ptr<std::optional<FormValues>> answer_ = std::make_shared<std::optional<FormValues>>();
};

} // namespace his
