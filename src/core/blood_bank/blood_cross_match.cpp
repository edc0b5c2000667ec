/*
 * Supplies the cross-match grid and keeps the state of the form that pairs an order's patient with
 * a unit in stock. The dialog provider seeds that state from the order it is given, takes edits
 * through onChangePatientValues() and hands back an order from build(). searchBloodBag() turns a
 * stock search into suggestions whose value is the unit's whole JSON text. When one is chosen,
 * that text comes back through onChangePatientValues(), which keeps the id and rebuilds the label
 * from it.
 */
#include "core/blood_bank/blood_cross_match.h"

#include <exception>
#include <string>
#include <utility>

#include <QStringList>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"
#include "core/blood_bank/blood_bank_calls.h"
#include "core/blood_bank/blood_bank_grid.h"
#include "core/blood_bank/blood_bank_repo.h"
#include "core/blood_bank/blood_stock.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"

namespace his {
namespace blood_cross_match_detail {

using K = EnumTableColumnType;
using O = BloodOrder;

std::optional<std::string> patientText(const O& o, std::optional<std::string> Patient::*member) {
    return o.patient ? (*o.patient).*member : std::nullopt;
}

TableColumns crossMatchColumns() {
    AppTableColumnMeta status = recordColumn<O>("status", "Status", &O::status, K::status);
    status.labels = TextCodeTable({{"INCOMPATIBLE", translate("Incompatible")}, {"COMPATIBLE", translate("Compatible")}});
    status.colors = ColorTable({{"incompatible", material::kRed}, {"compatible", material::kGreen}});
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 50)},
        {1, recordColumn<O>("patient/fullName", "Patient",
                            [](const O& o) { return o.patient ? std::optional(o.patient->fullName()) : std::nullopt; })},
        {6, recordColumn<O>("patient/rdNumber", "National_id", [](const O& o) { return patientText(o, &Patient::rdNumber); })},
        {2, recordColumn<O>("patient/bloodGroup", "Patient_blood_group",
                            [](const O& o) { return patientText(o, &Patient::bloodGroup); })},
        {15, recordColumn<O>("practitioner/fullName", "Ordered_doctor",
                             [](const O& o) { return o.practitioner ? std::optional(o.practitioner->fullName()) : std::nullopt; })},
        {17, std::move(status)},
    };
}

// "barcode · component · group" of a unit, the codes through the translation table.
QString unitLabel(const BloodStock& unit) {
    // Only parts that are present and non-empty are joined, so a missing one leaves no stray
    // separator: barcode "1001" with no component and no group gives just "1001".
    QStringList parts;
    if (unit.barCode && !unit.barCode->empty()) parts << QString::fromStdString(*unit.barCode);
    if (unit.componentType && !unit.componentType->empty()) parts << translate(*unit.componentType);
    if (unit.bloodGroup && !unit.bloodGroup->empty()) parts << translate(*unit.bloodGroup);
    return parts.join(QStringLiteral(" · "));
}

BaseFilter unitsInStock(const QString& text) {
    BaseFilter filter;
    filter.setFilterAnd("status", "EQ", Json(toWireString(BloodStockStatus::InStock)));
    // The text is trimmed for both the test and the filter: " 12 " searches for "12", and a text
    // of spaces adds no barcode condition.
    if (!text.trimmed().isEmpty()) filter.setFilterAnd("barCode", "LI", Json(text.trimmed().toStdString()));
    filter.setRange(20, 0);
    return filter;
}

std::vector<AutocompleteItem> unitSuggestions(const ListResponse<BloodStock>& page) {
    std::vector<AutocompleteItem> items;
    // The replace handler puts U+FFFD in place of invalid UTF-8; the default strict handler would
    // throw and lose the whole list over one bad unit.
    for (const BloodStock& unit : page.data)
        items.push_back({unitLabel(unit), QString::fromStdString(unit.toJson().dump(-1, ' ', false, Json::error_handler_t::replace))});
    return items;
}

} // namespace blood_cross_match_detail
using namespace blood_cross_match_detail;

std::shared_ptr<AppTableMeta> BloodCrossMatchProvider::gridMeta() {
    return bloodBankGridMeta(kTableKey, EnumTableType::basic, true,
                             pageSource([](BaseFilter filter) { return orderPage(std::move(filter), nullptr); }),
                             crossMatchColumns());
}

BloodCrossMatchDialogProvider::BloodCrossMatchDialogProvider(std::optional<BloodOrder> order, DialogType type, QObject* parent)
    : QObject(parent), order_(std::move(order)), type_(type), state_({patient, bloodBag}) {
    FormFieldValues v;
    // A create form starts empty even when an order was passed. The unit is not seeded in either
    // case, so the form opens without one.
    if (order_ && type_ != DialogType::create) {
        v[patient] = BloodBankFormState::textOf(order_->patientId);
        // The nested patient can be absent while patientId is set; the two shown texts then stay
        // empty.
        if (order_->patient) {
            nationalId_ = BloodBankFormState::textOf(order_->patient->rdNumber);
            bloodGroup_ = BloodBankFormState::textOf(order_->patient->bloodGroup);
        }
    }
    state_.reset(std::move(v));
}

QString BloodCrossMatchDialogProvider::patientName() const {
    return order_ && order_->patient ? QString::fromStdString(order_->patient->fullName()) : QString();
}

void BloodCrossMatchDialogProvider::onChangePatientValues(const FormFieldValues& values) {
    bool shownChanged = false;
    for (const auto& [id, text] : values) {
        if (id == patient) {
            state_.set(patient, BloodBankFormState::chosenRecordId(text));
            nationalId_ = BloodBankFormState::chosenRecordText(text, "rdNumber");
            bloodGroup_ = BloodBankFormState::chosenRecordText(text, "bloodGroup");
            shownChanged = true;
        } else if (id == bloodBag) {
            state_.set(bloodBag, BloodBankFormState::chosenRecordId(text));
            // Cleared before parsing, so a cleared field or a text that is not a readable unit
            // leaves no label of the previous unit behind.
            bagLabel_.clear();
            const Json unit = parseJsonOrDiscarded(text.toStdString());
            if (unit.is_object()) {
                try {
                    bagLabel_ = unitLabel(BloodStock::fromJson(unit));
                } catch (const std::exception& e) {
                    // The id is already in state_ at this point; a unit that does not read costs
                    // only its label.
                    qCDebug(bloodBankLog) << "The chosen unit did not read:" << e.what();
                }
            }
        } else {
            state_.set(id, text);
        }
    }
    // Emitted once, after the loop, so listeners find every value of this report already stored.
    if (shownChanged) emit changed();
}

BloodOrder BloodCrossMatchDialogProvider::build() const {
    BloodOrder o;
    if (order_ && type_ != DialogType::create) {
        o = *order_;
    } else {
        o.id = std::string();
        o.voided = false;
    }
    const std::optional<std::string> patientId = state_.textOrNone(patient);
    // The comparison has to come before patientId is overwritten. With "12" loaded and "15"
    // chosen, the nested patient is dropped and only the new id goes out; with "12" chosen again,
    // it is kept.
    if (patientId != o.patientId) o.patient.reset();  // another patient: the nested one no longer holds
    o.patientId = patientId;
    return o;
}

QCoro::Task<std::vector<AutocompleteItem>> BloodCrossMatchDialogProvider::searchBloodBag(QString text) {
    const BaseFilter filter = unitsInStock(text);
    const ResponseHelper<ListResponse<BloodStock>> page =
        co_await guardedBloodBankCall(DivavEduvRepoImpl::instance().searchBloodStock(filter));
    // A failed search and a reply without a result both give an empty suggestion list, and the
    // check protects the dereference below.
    if (!page.isSuccess || !page.result) co_return std::vector<AutocompleteItem>{};
    co_return unitSuggestions(*page.result);
}

} // namespace his

#include "moc_blood_cross_match.cpp"
