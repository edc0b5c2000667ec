/*
 * Maps a patient's discount to its named record fields and builds sample discounts; amount,
 * percent and date are all kept as optional text, so nothing here parses them.
 */
#include "core/billing/discount_model.h"

#include "core/base/schema.h"

namespace his {

void DiscountModel::describe(Schema<DiscountModel>& s) {
    using D = DiscountModel;
    s.field("type", &D::type)
        .field("discountPercent", &D::discountPercent)
        .field("discountAmount", &D::discountAmount)
        .field("expirationDate", &D::expirationDate)
        .field("name", &D::name)
        .field("status", &D::status);
}
HIS_RECORD_DEFAULTS(DiscountModel)

DiscountModel DiscountModel::sample(std::string id, std::string amount, std::string percent, std::string status) {
    DiscountModel d;
    // The id belongs to the base record, which is why describe does not list it.
    d.id = std::move(id);
    d.type = "TYPE";
    d.discountAmount = std::move(amount);
    d.discountPercent = std::move(percent);
    d.expirationDate = "2024-12-23";
    d.name = "Name";
    d.status = std::move(status);
    return d;
}

} // namespace his
