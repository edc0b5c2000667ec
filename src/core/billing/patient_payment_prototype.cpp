/*
 * Builds fixed sample rows and the column descriptions that display them. Insurance rows borrow
 * InsuranceAgency as their carrier, so the columns must read the same fields that the row helper
 * fills. Both tables share one status column, whose public form sets labels and colours and whose
 * local template adds the reader for a record's field.
 */
#include "core/billing/patient_payment_prototype.h"

#include "core/base/date_time.h"
#include "core/billing/discount_model.h"
#include "core/directory/reference_records.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The insurer as named, its type and plan in the interface language.
TableRow insurance(const char* id, const QString& insurer, const char* typeKey, const char* planKey, DateTime expires,
                   const char* status) {
    // The arguments go by position: status, expiry, type, id, insurer, plan. Most are plain
    // strings, so two swapped ones would still compile and show up under the wrong heading.
    return TableRow::of(InsuranceAgency(status, expires, translate(typeKey).toStdString(), id, insurer.toStdString(),
                                        translate(planKey).toStdString()));
}

} // namespace HIS_LOCAL
} // namespace

// Texts are translated when the rows are built, so rows already made keep the language of that
// moment. Insurers given as literals read the same in every language.
TableRows patientInsuranceRows() {
    using HIS_LOCAL::insurance;
    return {
        insurance("insurance-1", QStringLiteral("Mongol Daatgal"), "Insurance_private", "Plan_standard", DateTime::local(2026, 12, 31), "Active"),
        insurance("insurance-2", translate("Health_insurance_fund"), "Insurance_state", "Plan_basic", DateTime::local(2027, 1, 1), "Active"),
        insurance("insurance-3", QStringLiteral("Bodi Daatgal"), "Insurance_private", "Plan_premium", DateTime::local(2024, 6, 30), "Inactive"),
        insurance("insurance-4", QStringLiteral("Nomin Daatgal"), "Other", "Family", DateTime::local(2025, 3, 15), "Inactive"),
    };
}

// Amounts and percentages are ready-made text, shown without calculation. The third row's empty
// status is deliberate input for the status column, which labels it "N/A".
TableRows patientDiscountRows() {
    return {
        TableRow::of(DiscountModel::sample("discount-1", "50,000₮", "10", "Active")),
        TableRow::of(DiscountModel::sample("discount-2", "25,000₮", "5", "Expired")),
        TableRow::of(DiscountModel::sample("discount-3", "12,500₮", "2.5", "")),
    };
}

namespace {
namespace HIS_LOCAL {
// R is deduced from the member pointer, so one template serves both record types. The call inside
// needs the his:: qualifier, since the plain name would find this template instead of the public
// function.
template <class R> AppTableColumnMeta billingStatusColumn(std::string key, std::optional<std::string> R::*status) {
    AppTableColumnMeta column = his::billingStatusColumn(std::move(key));
    column.read = cellReader<R>(status);
    return column;
}
} // namespace HIS_LOCAL
} // namespace

AppTableColumnMeta billingStatusColumn(std::string key) {
    // A status of "Expired", for example, finds its label under "EXPIRED"; a new status needs an
    // entry here to get a translated label.
    AppTableColumnMeta column = readOnlyColumn(std::move(key), "Status", EnumTableColumnType::status);
    // The chip's label is looked up by the value in upper case, its colour in lower case.
    column.labels = TextCodeTable({{"ACTIVE", translate("Active")},
                                   {"EXPIRED", translate("Expired")},
                                   {"INACTIVE", translate("Inactive")},
                                   {"", QStringLiteral("N/A")}});
    column.colors = billingTabStatusColor();
    return column;
}

std::shared_ptr<AppTableMeta> patientInsuranceTable() {
    using K = EnumTableColumnType;
    using I = InsuranceAgency;
    // The headings carry the meaning, not the field names: phoneNumber appears as the coverage
    // plan and address as the status. A change to the order of values in the insurance helper must
    // be matched here.
    return pagedTableMeta({
        {1, recordColumn<I>("email", "Insurance_type", &I::email)},
        {2, recordColumn<I>("name", "Insurance_company", &I::name, K::string, 170)},
        {3, recordColumn<I>("email", "Coverage_type", &I::email)},
        {4, recordColumn<I>("phoneNumber", "Coverage_plan", &I::phoneNumber)},
        {5, recordColumn<I>("dateCreated", "Expiration_date", &I::dateCreated, K::date)},
        {6, HIS_LOCAL::billingStatusColumn("address", &I::address)},
    });
}

std::shared_ptr<AppTableMeta> patientDiscountTable() {
    using D = DiscountModel;
    auto meta = pagedTableMeta({
        {1, recordColumn<D>("type", "Discount_type", &D::type, EnumTableColumnType::string, 160)},
        {2, recordColumn<D>("discountPercent", "Discount(%)", &D::discountPercent)},
        {3, recordColumn<D>("discountAmount", "Discount_amount", &D::discountAmount)},
        {4, recordColumn<D>("name", "Discount_name", &D::name)},
        {5, recordColumn<D>("expirationDate", "Expiration_date", &D::expirationDate)},
        {6, HIS_LOCAL::billingStatusColumn("status", &D::status)},
    });
    // Set on the finished description; the insurance table leaves its key as pagedTableMeta made
    // it.
    meta->tableKey = "patient_discount_table";
    return meta;
}

} // namespace his
