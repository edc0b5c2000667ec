#include "core/billing/patient_payment_prototype.h"

#include "core/base/date_time.h"
#include "core/billing/discount_model.h"
#include "core/directory/reference_records.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

TableRow insurance(const char* id, const char* insurer, const char* type, const char* plan, DateTime expires,
                   const char* status) {
    return TableRow::of(InsuranceAgency(status, expires, type, id, insurer, plan));
}

} // namespace HIS_LOCAL
} // namespace

TableRows patientInsuranceRows() {
    using HIS_LOCAL::insurance;
    return {
        insurance("insurance-1", "Mongol Daatgal", "Private", "Standard", DateTime::local(2026, 12, 31), "Active"),
        insurance("insurance-2", "Health Insurance Fund", "State", "Basic", DateTime::local(2027, 1, 1), "Active"),
        insurance("insurance-3", "Bodi Daatgal", "Private", "Premium", DateTime::local(2024, 6, 30), "Inactive"),
        insurance("insurance-4", "Nomin Daatgal", "Other", "Family", DateTime::local(2025, 3, 15), "Inactive"),
    };
}

TableRows patientDiscountRows() {
    return {
        TableRow::of(DiscountModel::sample("discount-1", "50,000₮", "10", "Active")),
        TableRow::of(DiscountModel::sample("discount-2", "25,000₮", "5", "Expired")),
        TableRow::of(DiscountModel::sample("discount-3", "12,500₮", "2.5", "")),
    };
}

AppTableColumnMeta billingStatusColumn(std::string key) {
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
    return pagedTableMeta({
        {1, readOnlyColumn("email", "Insurance_type")},
        {2, readOnlyColumn("name", "Insurance_company", K::string, 170)},
        {3, readOnlyColumn("email", "Coverage_type")},
        {4, readOnlyColumn("phoneNumber", "Coverage_plan")},
        {5, readOnlyColumn("dateCreated", "Expiration_date", K::date)},
        {6, billingStatusColumn("address")},
    });
}

std::shared_ptr<AppTableMeta> patientDiscountTable() {
    auto meta = pagedTableMeta({
        {1, readOnlyColumn("type", "Discount_type", EnumTableColumnType::string, 160)},
        {2, readOnlyColumn("discountPercent", "Discount(%)")},
        {3, readOnlyColumn("discountAmount", "Discount_amount")},
        {4, readOnlyColumn("name", "Discount_name")},
        {5, readOnlyColumn("expirationDate", "Expiration_date")},
        {6, billingStatusColumn("status")},
    });
    meta->tableKey = "patient_discount_table";
    return meta;
}

} // namespace his
