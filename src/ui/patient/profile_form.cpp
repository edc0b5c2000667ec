/*
 * Describes a patient's demographic fields as data and hands them to the data-driven form. The
 * fields are first gathered as one flat list in display order, shaped by the foreign,
 * hideForeignChoice and enabled options, and then cut into rows. A small maker carries the enabled
 * option, so each line of the list says only how its field follows it. The widget itself adds the
 * initial values, the change callback and the spacing, and passes all of it to an AppForm it owns.
 */
#include "ui/patient/profile_form.h"

#include <QVBoxLayout>

#include "core/lookup/autocomplete_sources.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"
#include "ui/common/form/app_form.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The label shown and the value kept are the same text.
std::vector<DropdownItem> labelAsValue(const DropdownItems& items) {
    // Only the label is read, so a value of its own that an item carries is lost here.
    std::vector<DropdownItem> out;
    for (const DropdownItem& item : items) out.emplace_back(item.label, item.label);
    return out;
}

// The translated text is only shown; the untranslated key is what is kept, so a chosen value stays
// the same whichever language the label appears in.
std::vector<DropdownItem> translatedKeys(const QStringList& keys) {
    std::vector<DropdownItem> out;
    for (const QString& key : keys) out.emplace_back(translate(key), key);
    return out;
}

// The values are the texts "false" and "true", not booleans, so code that reads the choice has to
// compare text.
std::vector<DropdownItem> foreignChoice() {
    return {DropdownItem(translate("No"), QStringLiteral("false")), DropdownItem(translate("Yes"), QStringLiteral("true"))};
}

using Search = QCoro::Task<std::vector<AutocompleteItem>> (*)(QString);

// Adapts a search that needs only the typed text to the form's signature, which also passes the
// other form values; those are ignored here.
AppFormSearch local(Search search) {
    return [search](QString text, const FormValues&) { return search(std::move(text)); };
}
// A core searched by the typed text.
AppFormSearch byField(std::string core) {
    // The search runs long after this function has returned, so the closure holds its own core
    // name. It is handed on without a move, because the same closure serves every later search.
    return [core = std::move(core)](QString text, const FormValues&) {
        return AutoCompleteFunctions::searchSolrWithField(core, std::move(text));
    };
}
// A core read whole, kept by the typed text.
AppFormSearch wholeCore(std::string core) {
    return [core = std::move(core)](QString text, const FormValues&) {
        return AutoCompleteFunctions::searchSnoMed(core, std::move(text));
    };
}

// How a field follows the form's enabled input.
enum class Follows { enabled, always, never };

// Holds the form's enabled input while the list is built. An empty value is passed on as empty,
// not turned into true or false, so the column can tell "not stated" from a fixed choice.
struct FieldMaker {
    std::optional<bool> enabled;

    AppFormColumn base(AppFormColumnType type, const char* label, std::string key, Follows follows,
                       bool required = false) const {
        AppFormColumn c;
        c.type = type;
        c.label = translate(label);
        c.key = std::move(key);
        c.required = required;
        // With enabled = false, "Age" (enabled) becomes false and "Blood_type" (always) stays
        // true; with enabled = true, a field marked never is still false. Only the first kind can
        // end up empty.
        c.enabled = follows == Follows::enabled ? enabled : std::optional<bool>(follows == Follows::always);
        return c;
    }
    AppFormColumn text(const char* label, std::string key, Follows follows = Follows::enabled, bool required = false) const {
        return base(AppFormColumnType::text, label, std::move(key), follows, required);
    }
    AppFormColumn hinted(const char* label, std::string key, Follows follows = Follows::enabled, bool required = false) const {
        AppFormColumn c = text(label, std::move(key), follows, required);
        // The hint reuses the label that base() has already translated, so the two cannot differ.
        c.hintText = c.label;
        return c;
    }
    AppFormColumn dropdown(const char* label, std::string key, std::vector<DropdownItem> options,
                           Follows follows = Follows::enabled, bool required = false) const {
        AppFormColumn c = base(AppFormColumnType::dropdown, label, std::move(key), follows, required);
        c.options = std::move(options);
        return c;
    }
    AppFormColumn search(const char* label, std::string key, AppFormSearch source, Follows follows = Follows::enabled) const {
        AppFormColumn c = base(AppFormColumnType::autoComplete, label, std::move(key), follows);
        c.search = std::move(source);
        return c;
    }
};

// The push order is the order on screen. Each foreign test swaps one field for another and leaves
// the count alone, so only hideForeignChoice shifts the fields behind it.
std::vector<AppFormColumn> fields(const ProfileFormOptions& o) {
    const FieldMaker f{o.enabled};
    std::vector<AppFormColumn> all;
    all.push_back(f.dropdown("Insurance_type", "emdType", labelAsValue(insuranceTypes()), Follows::enabled, true));
    if (o.foreign) {
        // Unlike National_ID in the other branch, the licence type is not required, and it stays
        // editable even when the form is disabled.
        all.push_back(f.dropdown("Licence_type", "licenceType", licenseTypeOptions(), Follows::always));
    } else {
        AppFormColumn id = f.hinted("National_ID", "nationalityId", Follows::enabled, true);
        id.maxLength = 10;
        id.inputFormatters = {registerNumberFormatter()};
        all.push_back(std::move(id));
    }
    all.push_back(f.base(AppFormColumnType::date, "Birthdate", "birthDate", Follows::enabled));
    all.push_back(f.text("Age", "age"));
    all.push_back(f.dropdown("Gender", "gender", genderOptions()));
    // Both variants keep their value under civilId; foreign changes the label and whether the
    // field follows the enabled input, not where the number is stored.
    all.push_back(o.foreign ? f.hinted("Licence_number", "civilId", Follows::always)
                            : f.hinted("Patient_registration_number", "civilId"));
    // Leaving this out moves all later fields one place forward: in rows of four, lastName then
    // ends the second row instead of opening the third.
    if (!o.hideForeignChoice) all.push_back(f.dropdown("Is_Foreign", "isForeign", foreignChoice()));
    all.push_back(f.text("Family_name", "familyName"));
    all.push_back(f.text("Last_name", "lastName", Follows::enabled, true));
    all.push_back(f.text("First_name", "firstName", Follows::enabled, true));
    if (o.foreign) {
        AppFormColumn country = f.search("Nationality", "nationality", local(AutoCompleteFunctions::searchCountries),
                                         Follows::always);
        country.hintText = country.label;
        all.push_back(std::move(country));
    } else {
        // For a patient who is not foreign the nationality is shown under the same key but cannot
        // be edited, even in edit mode.
        all.push_back(f.text("Nationality", "nationality", Follows::never));
    }
    all.push_back(f.dropdown("Ethnicity", "ethnicity", translatedKeys(ethnicities())));
    all.push_back(f.search("Marriage", "marriage", local(AutoCompleteFunctions::searchMaritalStatus)));
    all.push_back(f.dropdown("Degree", "degree", degreeOptions()));
    all.push_back(f.search("Occupation", "occupation", byField("mergejil")));
    all.push_back(f.text("Work", "work"));
    all.push_back(f.text("Job", "job"));
    all.push_back(f.text("Email", "firstEmail"));
    AppFormColumn phone = f.text("Phone_number", "phoneNumber", Follows::enabled, true);
    phone.inputFormatters = {phoneFormatter(8)};
    all.push_back(std::move(phone));
    all.push_back(f.dropdown("Blood_type", "bloodGroup", bloodTypeOptions(), Follows::always));
    all.push_back(f.search("Military_category", "militaryCategory", wholeCore("tsergiin_anglilal")));
    all.push_back(f.search("Affiliation", "affiliation", wholeCore("hariyalal")));
    all.push_back(f.search("Position_title", "positionTitle", wholeCore("alban_tushaal")));
    all.push_back(f.search("Department_category", "selectedCategory", byField("salbariin_angilal")));
    return all;
}

} // namespace HIS_LOCAL
} // namespace

AppFormModel ProfileForm::model(const ProfileFormOptions& options) {
    // A fieldsPerRow of zero or less counts as one, which also keeps the remainder below from
    // dividing by zero.
    const std::size_t perRow = std::size_t(std::max(options.fieldsPerRow, 1));
    std::vector<AppFormColumn> all = HIS_LOCAL::fields(options);
    AppFormModel model;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // A row is opened at index 0 and at each multiple of perRow, so rows.back() exists before
        // the first column is added. 24 fields by 4 give six full rows; 23 give five full rows and
        // one of three.
        if (i % perRow == 0) model.rows.emplace_back();
        model.rows.back().columns.push_back(std::move(all[i]));
    }
    return model;
}

ProfileForm::ProfileForm(ProfileFormOptions options, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("profileForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The gap is read once, while the form is built, and serves both between columns and between
    // rows.
    const int gap = theme::current().space.lg;
    AppFormOptions formOptions;
    formOptions.initialValues = options.initialValues;
    formOptions.onChanged = options.onChanged;
    formOptions.columnSpacing = gap;
    formOptions.rowSpacing = gap;
    formOptions.form = options.formKey;
    // The options are copied from above, not moved, so model() still sees them whole here.
    form_ = new AppForm(model(options), std::move(formOptions), this);
    layout->addWidget(form_);
}

} // namespace his

#include "moc_profile_form.cpp"
