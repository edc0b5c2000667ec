/*
 * Builds the dialog for one stock unit from two generated forms over a details provider. Edits
 * flow from the forms into the provider, and its `changed` signal refreshes the three code
 * dropdowns and rebuilds the unit form. The dialog does not store anything itself: on Save it
 * checks the provider, has it build a BloodStock and awaits the function given by the opener,
 * whose result becomes the result of the action.
 */
#include "ui/blood_bank/blood_stock_details_dialog.h"

#include <algorithm>
#include <utility>

#include <QPointer>

#include "core/store/translator.h"
#include "ui/blood_bank/blood_bank_fields.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"

namespace his {

using Stock = BloodStockDetailsProvider;

// `unit` is moved into the provider, so everything below reads the unit's values from there.
BloodStockDetailsDialog::BloodStockDetailsDialog(QWidget* parent, DialogType mode, std::optional<BloodStock> unit,
                                                 SaveStockUnit save)
    : BloodBankFormDialog(parent, translate("Blood_stock")), provider_(mode, std::move(unit)) {
    setObjectName(QStringLiteral("bloodStockDetailsDialog"));
    // The list is kept in a local because the same descriptions go both to the form and, further
    // down, to keepTypedTexts().
    const FormDescriptions shipping = shippingFields();
    shippingForm_ = new AppFormGenerator(
        shipping,
        {.columnCount = 2, .required = false,
         .onChanged = [this](const FormValueMap& values) { provider_.onChangeShippingForm(values); }},
        body());
    shippingForm_->setObjectName(QStringLiteral("stockShippingForm"));
    addChild(shippingForm_);
    addForm(shippingForm_);
    const FormDescriptions stock = stockFields();
    stockForm_ = new AppFormGenerator(
        stock,
        {.columnCount = 2, .required = false,
         .onChanged =
             [this](const FormValueMap& values) {
                 // The provider must take the new values first, since the two lines after it read
                 // the dates back from there. The descriptions are only updated and no rebuild is
                 // made here; the next one, in optionsArrived(), then draws the chosen dates and
                 // not those from the opening.
                 provider_.onChangeForm(values);
                 // A chosen date stays shown when the form is rebuilt.
                 manufactured_->set(QStringLiteral("value"), provider_.stock().value(Stock::manufactured));
                 expiry_->set(QStringLiteral("value"), provider_.stock().value(Stock::expiry));
             }},
        body());
    stockForm_->setObjectName(QStringLiteral("stockUnitForm"));
    addChild(stockForm_);
    addForm(stockForm_);
    keepTypedTexts(shipping);
    keepTypedTexts(stock);

    // In view mode save_ stays null and no action row is set.
    if (mode != DialogType::view) {
        const QPointer<BloodStockDetailsDialog> self(this);
        const Check ready = [self]() -> std::optional<QString> {
            if (!self) return std::nullopt;
            return problemText(self->provider_.validate());
        };
        // The unit is built at the moment of saving, so it carries the latest edits. A missing
        // `save` function, or a dialog already gone, counts as not stored.
        save_ = solidAction("Save", ready, [self, save]() -> QCoro::Task<bool> {
            if (!self || !save) co_return false;
            co_return co_await save(self->provider_.build());
        });
        save_->setObjectName(QStringLiteral("stockSave"));
        setActionRow({save_});
    }
    // Connected after both forms exist, because the slot uses stockForm_ and the dropdown
    // descriptions unchecked, and before getEnums() is started, so that its change is not missed.
    connect(&provider_, &BloodStockDetailsProvider::changed, this, &BloodStockDetailsDialog::optionsArrived);
    setBodyWidthFactor(0.5);
    growBodyWithContent(0.85);
    (void)provider_.getEnums();
}

// Keeps as members the five descriptions that are changed after the form is built: three dropdowns
// and two dates. The small lambdas only shorten the calls and read the value under the same id
// that the field gets.
FormDescriptions BloodStockDetailsDialog::stockFields() {
    const bool enabled = provider_.type() != DialogType::view;
    const BloodBankFormState& v = provider_.stock();
    const auto text = [&](int id, const char* key) { return bloodBankField("text", id, key, v.value(id), enabled); };
    const auto number = [&](int id, const char* key) { return bloodBankNumberField(id, key, v.value(id), enabled); };
    // Used for the fields whose choices come from the provider. The lists may be filled later,
    // when optionsArrived() sets them again on the same descriptions.
    const auto dropdown = [&](Stock::Field id, const char* key) {
        FormDescriptionPtr field = bloodBankField("dropdown", id, key, v.value(id), enabled);
        setCodeOptions(*field, provider_.codes(id), provider_.selected(id));
        return field;
    };
    // A read-only date is shown as plain text, without a picker.
    const char* dateKind = enabled ? "dateTime" : "text";
    componentType_ = dropdown(Stock::componentType, "Component_type");
    bloodGroup_ = dropdown(Stock::bloodGroup, "Blood_group");
    kellGroup_ = dropdown(Stock::kellGroup, "Kell_group");
    manufactured_ = bloodBankField(dateKind, Stock::manufactured, "Manufactured_date", v.value(Stock::manufactured), enabled);
    expiry_ = bloodBankField(dateKind, Stock::expiry, "Expiry_date", v.value(Stock::expiry), enabled);
    FormDescriptionPtr producedBy = text(Stock::producedBy, "Produced_person_name");
    producedBy->set(QStringLiteral("hint"), QString());
    FormDescriptions fields{
        text(Stock::barcode, "Barcode"),       componentType_, bloodGroup_, kellGroup_,
        text(Stock::takeBloodCode, "Take_blood_code"),
        number(Stock::serialNo, "Serial_no"),  number(Stock::volume, "Volume"), number(Stock::hoodCode, "Hood_code"),
        producedBy,                            text(Stock::productionFacility, "Production_facility"),
        manufactured_,                         expiry_,
        number(Stock::storageTemperature, "Storage_temperature"),
    };
    // Only the required fields say so.
    for (const FormDescriptionPtr& f : fields) {
        // The required ids come from the provider's form state, so the marks follow its list and
        // are not repeated here. The mark is written as true or false on every field; a
        // description without an id is looked up as -1.
        const int id = f->get<int>(QStringLiteral("id")).value_or(-1);
        const auto& required = v.requiredIds();
        f->set(QStringLiteral("required"), std::find(required.begin(), required.end(), id) != required.end());
    }
    return fields;
}

// Neither description is kept, because this form is not rebuilt after the dialog opens. The
// shipment date uses the "date" kind, while the unit's own dates use "dateTime".
FormDescriptions BloodStockDetailsDialog::shippingFields() {
    const bool enabled = provider_.type() != DialogType::view;
    const BloodBankFormState& v = provider_.shipping();
    return {
        bloodBankNumberField(Stock::shippingTemperature, "Shipping_temperature", v.value(Stock::shippingTemperature), enabled),
        bloodBankField(enabled ? "date" : "text", Stock::shipmentDate, "Shipment_date", v.value(Stock::shipmentDate), enabled),
    };
}

// Refreshes the choices and selections in place, then rebuilds the unit form so they appear. The
// shipping form has no code lists and is left as it is.
void BloodStockDetailsDialog::optionsArrived() {
    setCodeOptions(*componentType_, provider_.codes(Stock::componentType), provider_.selected(Stock::componentType));
    setCodeOptions(*bloodGroup_, provider_.codes(Stock::bloodGroup), provider_.selected(Stock::bloodGroup));
    setCodeOptions(*kellGroup_, provider_.codes(Stock::kellGroup), provider_.selected(Stock::kellGroup));
    stockForm_->rebuild();
}

// Closing the dialog without an answer gives an empty optional, which is reported as false, the
// same as a unit that was not stored.
QCoro::Task<bool> BloodStockDetailsDialog::open(QWidget* parent, DialogType mode, std::optional<BloodStock> unit,
                                                SaveStockUnit save) {
    const std::optional<bool> stored =
        co_await showModalBool(new BloodStockDetailsDialog(parent, mode, std::move(unit), std::move(save)));
    co_return stored.value_or(false);
}

} // namespace his

#include "moc_blood_stock_details_dialog.cpp"
