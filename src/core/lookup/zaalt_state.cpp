/*
 * Holds the type, sub-type and description picked for an insurance visit and turns them into a
 * ZaaltAnswer. choose() stores the type, drops the former sub-type and loads the new list through
 * getSubTypes(), which queries, sorts and converts the records; save() parses the two codes at the
 * end. subTypeSlot_ decides whether a finished load may still write subTypes_, so only the latest
 * choice fills the list.
 */
#include "core/lookup/zaalt_state.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "core/app/ui_ports.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/net/endpoint.h"
#include "core/net/request_helper_factory.h"
#include "core/orders/orders_endpoints.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Accepts the text only when all of it is one int: "12" gives 12 and "-3" gives -3, while "",
// "+5", " 12", "12a" and a number too large for int give nothing. The end check refuses "12a", as
// from_chars stops at the "a" without an error.
std::optional<int> wholeNumber(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The sub-types of one parent type, the code going as one escaped query value.
std::string subTypesOfTypeQuery(const std::string& typeCode) {
    return withQuery("/Constant_hsSubType/select", {{"indent", "true"},
                                                    {"q.op", "OR"},
                                                    {"q", "_HsTypeCode:" + solrEscape(typeCode)},
                                                    {"start", 0},
                                                    {"rows", 200},
                                                    {"useParams", ""}});
}

std::string firstName(const HsSubType& subType) {
    return subType.hsSubTypeNameL.empty() ? std::string() : subType.hsSubTypeNameL.front();
}

} // namespace HIS_LOCAL
} // namespace

ZaaltState::ZaaltState(std::optional<std::string> descriptions, QObject* parent)
    : QObject(parent), description_(descriptions.value_or(std::string())) {}

QCoro::Task<std::optional<std::vector<DropdownItem>>> ZaaltState::getSubTypes(HsSubType type) {
    // No parent code means no request and an empty list, which choose() writes over the old one;
    // nullopt is kept for failures, which leave the old one standing.
    if (type.hsTypeCode.empty()) co_return std::vector<DropdownItem>();
    try {
        const auto reply =
            co_await PmsApi::getHsSubType(HIS_LOCAL::subTypesOfTypeQuery(textForm(type.hsTypeCode.front())));
        if (!reply.isSuccess || !reply.result) co_return std::nullopt;
        std::vector<HsSubType> docs = reply.result->docs;
        // Names compare byte by byte, records without a name come first as empty strings, and
        // equal names keep the reply's order.
        std::stable_sort(docs.begin(), docs.end(), [](const HsSubType& a, const HsSubType& b) {
            return HIS_LOCAL::firstName(a) < HIS_LOCAL::firstName(b);
        });
        std::vector<DropdownItem> items;
        items.reserve(docs.size());
        for (const HsSubType& doc : docs)
            items.emplace_back(QString::fromStdString(HIS_LOCAL::firstName(doc)),
                               QString::fromStdString(doc.hsTypeSubTypeCode));
        co_return items;
    } catch (const std::exception& e) {
        diag::print(std::string("Sub-types not read: ") + e.what());
    }
    co_return std::nullopt;
}

QCoro::Task<void> ZaaltState::choose(std::optional<HsSubType> type) {
    // Taken first, even when the type is being cleared, so a read still running for the former
    // type goes stale and cannot fill the list.
    const LoadSlot::Ticket ticket = subTypeSlot_.begin();
    type_ = std::move(type);
    subType_.reset();
    emit changed();
    if (!type_) co_return;
    auto items = co_await getSubTypes(*type_);
    // Tested before any member is touched, as a newer choice may have been made during the wait.
    if (!ticket || !items) co_return;
    subTypes_ = std::move(*items);
    emit changed();
}

void ZaaltState::chooseSubType(std::optional<std::string> code) {
    subType_ = std::move(code);
    emit changed();
}

void ZaaltState::setDescription(std::string text) { description_ = std::move(text); }

std::optional<ZaaltAnswer> ZaaltState::save() {
    // The type's own code is hsTypeSubTypeCode; hsTypeCode only serves to find its sub-types.
    const auto typeCode = type_ ? HIS_LOCAL::wholeNumber(type_->hsTypeSubTypeCode) : std::nullopt;
    const auto subTypeCode = subType_ ? HIS_LOCAL::wholeNumber(*subType_) : std::nullopt;
    if (!typeCode || !subTypeCode) {
        (void)Ports::popup().error(QStringLiteral("Please select both subtypes"));
        return std::nullopt;
    }
    return ZaaltAnswer{*typeCode, *subTypeCode, description_};
}

} // namespace his

#include "moc_zaalt_state.cpp"
