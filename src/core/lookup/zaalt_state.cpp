#include "core/lookup/zaalt_state.h"

#include <charconv>
#include <exception>

#include "core/app/ui_ports.h"
#include "core/base/json_parse.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

std::optional<int> wholeNumber(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The sub-type code of a suggestion, whose value is the index document's text.
std::optional<QString> subTypeCodeOf(const AutocompleteItem& item) {
    try {
        return QString::fromStdString(HsSubType::fromJson(parseJsonOrThrow(item.value.toStdString())).hsTypeSubTypeCode);
    } catch (const std::exception& e) {
        diag::print(std::string("Sub-type left out: ") + e.what());
        return std::nullopt;
    }
}

} // namespace HIS_LOCAL
} // namespace

ZaaltState::ZaaltState(std::optional<std::string> descriptions, QObject* parent)
    : QObject(parent), description_(descriptions.value_or(std::string())) {}

QCoro::Task<std::vector<DropdownItem>> ZaaltState::getSubTypes(HsSubType type) {
    std::vector<DropdownItem> items;
    if (type.hsTypeCode.empty()) co_return items;
    try {
        const auto found = co_await AutoCompleteFunctions::searchHsTypeSubTypeCode(QString(), std::nullopt,
                                                                                   textForm(type.hsTypeCode.front()));
        for (const AutocompleteItem& item : found)
            if (auto code = HIS_LOCAL::subTypeCodeOf(item)) items.emplace_back(item.label, std::move(code));
    } catch (const std::exception& e) {
        diag::print(std::string("Sub-types not read: ") + e.what());
    }
    co_return items;
}

QCoro::Task<void> ZaaltState::choose(std::optional<HsSubType> type) {
    const LoadSlot::Ticket ticket = subTypeSlot_.begin();
    type_ = std::move(type);
    subType_.reset();
    subTypes_.clear();
    emit changed();
    if (!type_) co_return;
    std::vector<DropdownItem> items = co_await getSubTypes(*type_);
    if (!ticket) co_return;
    subTypes_ = std::move(items);
    emit changed();
}

void ZaaltState::chooseSubType(std::optional<std::string> code) {
    subType_ = std::move(code);
    emit changed();
}

void ZaaltState::setDescription(std::string text) { description_ = std::move(text); }

std::optional<ZaaltAnswer> ZaaltState::save() {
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
