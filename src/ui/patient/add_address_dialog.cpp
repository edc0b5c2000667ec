/*
 * Lets the user fill in or change one address in a form whose fields depend on the country.
 * values_ holds the last values the form reported and country_ picks the layout; model() describes
 * the rows and buildForm() puts a form made from both into a fixed slot. Changes come back through
 * onChangeAppForm(), which swaps the form when the country no longer matches the layout. save()
 * copies the values into a shared answer, which ask() reads once the dialog has closed.
 */
#include "ui/patient/add_address_dialog.h"

#include <QBoxLayout>

#include "core/patient/address_locations.h"
#include "core/store/translator.h"
#include "ui/common/form/app_form.h"
#include "ui/patient/registry_table_parts.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Must equal the value of the Mongolia option in model(), since the layout is chosen by comparing
// the form's country with this.
const QString kMongolia = QStringLiteral("Mongolia");
// These are emptied when the country changes; the apartment and the address type are not listed
// and so survive the change.
const char* const kLocationKeys[] = {"aimagCity", "soumDistrict", "bagKhoroo"};

// Missing, null and non-text values all read as an empty string, so a cleared field looks like one
// never filled.
QString textOf(const FormValues& values, std::string_view key) {
    const FormValue* value = values.find(key);
    return value && value->json().is_string() ? QString::fromStdString(value->json().get<std::string>()) : QString();
}

std::optional<std::string> codeOf(const FormValues& values, std::string_view key) {
    const FormValue* value = values.find(key);
    if (!value || !value->json().is_string()) return std::nullopt;
    return value->json().get<std::string>();
}

// The stored value comes first, the translation key second: {"Home_address", "Home_ad"} stores
// Home_address and shows the translation of Home_ad.
std::vector<DropdownItem> options(std::initializer_list<std::pair<const char*, const char*>> valueAndLabel) {
    std::vector<DropdownItem> out;
    for (const auto& [value, label] : valueAndLabel) out.emplace_back(translate(label), QString::fromUtf8(value));
    return out;
}

AppFormColumn textColumn(const char* label, const char* key) {
    return {.type = AppFormColumnType::text, .label = translate(label), .key = key, .required = true};
}

} // namespace HIS_LOCAL
} // namespace

AddAddressDialog::AddAddressDialog(QWidget* parent, const std::optional<Json>& initialValues)
    : DivavEduvAlertDialog(parent, translate("Address")) {
    setObjectName(QStringLiteral("addAddressDialog"));
    // The default country goes in only when no row was given; an existing row keeps its values as
    // they are.
    if (initialValues) values_ = FormValues::fromJson(*initialValues);
    else values_.set("country", HIS_LOCAL::kMongolia.toStdString());
    // A row without a country is laid out for Mongolia, as a new address is, and keeps no country
    // until one is chosen.
    country_ = HIS_LOCAL::textOf(values_, "country");
    if (country_.isEmpty()) country_ = HIS_LOCAL::kMongolia;
    // The slot keeps the form's place above the Cancel and Save row when buildForm() swaps it.
    auto* slot = new QWidget;
    formSlot_ = new QVBoxLayout(slot);
    formSlot_->setContentsMargins(0, 0, 0, 0);
    addChild(slot);
    buildForm();
    addChild(RegistryTableParts::cancelSaveRow(this, [this]() -> QCoro::Task<void> {
        save();
        co_return;
    }, QStringLiteral("address")));
}

QCoro::Task<std::optional<FormValues>> AddAddressDialog::ask(QWidget* parent, std::optional<Json> initialValues) {
    auto* dialog = new AddAddressDialog(parent, initialValues);
    // Taken before the wait, because the dialog may be gone when showModal() returns; the shared
    // pointer keeps the answer alive, and it stays empty unless save() ran.
    const auto answer = dialog->answer_;
    co_await showModal(dialog);
    co_return *answer;
}

AppFormModel AddAddressDialog::model() const {
    using HIS_LOCAL::textColumn;
    AppFormRow first{{
        {.type = AppFormColumnType::dropdown, .label = translate("Address_type"), .key = "type",
         .options = HIS_LOCAL::options({{"Home_address", "Home_ad"}, {"Work", "Work"}, {"Temporary", "Temporary"},
                                        {"Old", "Old"}, {"Billing", "Billing"},
                                        {"Official_address", "Official_address"}, {"password", "Password"}}),
         .required = true},
        {.type = AppFormColumnType::dropdown, .label = translate("Country"), .key = "country",
         .options = HIS_LOCAL::options({{"Mongolia", "Mongolia"}, {"USA", "USA"}, {"Russia", "Russia"},
                                        {"China", "China"}, {"Other", "Other"}}),
         .required = true},
    }};
    AppFormRow second;
    if (country_ == HIS_LOCAL::kMongolia) {
        first.columns.push_back({.type = AppFormColumnType::autoComplete, .label = translate("Aimag/city"),
                                 .key = "aimagCity", .required = true, .objectKey = "cityObject",
                                 .search = [](QString typed, const FormValues&) {
                                     return AddressLocations::searchCities(std::move(typed));
                                 }});
        second.columns = {
            {.type = AppFormColumnType::autoComplete, .label = translate("Soum/district"), .key = "soumDistrict",
             .required = true, .objectKey = "districtObject",
             .search = [](QString typed, const FormValues& values) {
                 // The city code is read from the form's values at search time, so the search
                 // follows the latest choice; with no city chosen it gets nullopt.
                 return AddressLocations::searchDistricts(std::move(typed), HIS_LOCAL::codeOf(values, "aimagCity"));
             }},
            {.type = AppFormColumnType::autoComplete, .label = translate("Bag/khoroo"), .key = "bagKhoroo",
             .required = true,
             .search = [](QString typed, const FormValues& values) {
                 return AddressLocations::searchKhoroos(std::move(typed), HIS_LOCAL::codeOf(values, "aimagCity"),
                                                        HIS_LOCAL::codeOf(values, "soumDistrict"));
             }},
            textColumn("Appartment_number", "apartment"),
        };
    } else {
        // Free text shares its keys with the Mongolian codes, so a code left behind would show up
        // here as typed text; onChangeAppForm() clears them first.
        second.columns = {textColumn("Soum/district", "soumDistrict"), textColumn("Bag/khoroo", "bagKhoroo"),
                          textColumn("Appartment_number", "apartment")};
    }
    return AppFormModel{.rows = {std::move(first), std::move(second)}};
}

// Starts the new form on values_ and lays it out for country_, so both must be up to date before
// this is called.
void AddAddressDialog::buildForm() {
    AppForm::Options options;
    options.initialValues = values_;
    options.onChanged = [this](const FormValues& values) { onChangeAppForm(values); };
    auto* next = new AppForm(model(), std::move(options));
    next->setObjectName(QStringLiteral("addressForm"));
    if (form_) {
        // replaceWidget() hands the old layout item to the caller, who must delete it; the old
        // form itself is not deleted by it.
        delete formSlot_->replaceWidget(form_, next);
        form_->hide();
        form_->deleteLater();  // the old form is still handing over its change
    } else {
        formSlot_->addWidget(next);
    }
    form_ = next;
}

void AddAddressDialog::onChangeAppForm(const FormValues& values) {
    // A choice of the country, not the layout's default for a row without one.
    const QString held = HIS_LOCAL::textOf(values_, "country");
    values_ = values;
    const QString country = HIS_LOCAL::textOf(values_, "country");
    // Example: on a row without a country, held is empty and country_ is Mongolia. Choosing
    // Mongolia passes this test but has the same layout, so nothing is cleared; choosing USA
    // clears the location and builds a new form.
    if (country == held || country.isEmpty()) return;
    const bool sameLayout = country == country_;
    country_ = country;
    if (sameLayout) return;
    // The codes and the names shown for them belong to the old country.
    for (const char* key : HIS_LOCAL::kLocationKeys) {
        values_.set(key, Json());
        values_.set(std::string(key) + "|LABEL", Json());
    }
    buildForm();
}

void AddAddressDialog::save() {
    *answer_ = form_ ? form_->values() : values_;
    leave(true);
}

} // namespace his

#include "moc_add_address_dialog.cpp"
