/*
 * Edits a table's description in place while its settings dialog is open. The dialog provider owns
 * the rule list, the column order and the page size text; a tile provider edits one rule through a
 * reference to the dialog and the rule's position. Edits to rules and columns are written straight
 * through, while the page size stays text until save(). Both classes emit changed() after an edit
 * so that views redraw.
 */
#include "core/app/table/table_settings.h"

#include <algorithm>

#include "core/store/color_tables.h"

namespace his {

// The page size is read through meta_, because the parameter has already been moved from; this
// relies on meta_ being declared before itemCountText_. The description must not be null.
AppTableSettingsDialogProvider::AppTableSettingsDialogProvider(std::shared_ptr<AppTableMeta> meta, QObject* parent)
    : QObject(parent), meta_(std::move(meta)), itemCountText_(QString::number(meta_->itemCount)) {
    columnChoices_ = choicesOf();
}

std::vector<DropdownItem> AppTableSettingsDialogProvider::choicesOf() const {
    std::vector<DropdownItem> choices;
    for (const auto& entry : meta_->columns)
        choices.emplace_back(QString::fromStdString(entry.column.label), QString::fromStdString(entry.column.key));
    return choices;
}

// Without a list in the description, edits gather in ownConditions_ and reach the table only
// through save(), after which this returns the description's list.
std::vector<AppTableRowColorCondition>& AppTableSettingsDialogProvider::conditions() {
    return meta_->conditions ? *meta_->conditions : ownConditions_;
}

// Unfinished rules count too: with three columns a third rule can be added, a fourth cannot.
bool AppTableSettingsDialogProvider::canAddCondition() { return conditions().size() < columnChoices_.size(); }

void AppTableSettingsDialogProvider::setItemCountText(QString text) {
    itemCountText_ = std::move(text);
    notifyListeners();
}

void AppTableSettingsDialogProvider::addNewCondition() {
    conditions().push_back(AppTableRowColorCondition{});
    notifyListeners();
}

void AppTableSettingsDialogProvider::removeCondition(int position) {
    auto& list = conditions();
    if (position < 0 || std::size_t(position) >= list.size()) return;
    list.erase(list.begin() + position);
    notifyListeners();
}

void AppTableSettingsDialogProvider::onChangeColumnOrder(int from, int to) {
    auto& columns = meta_->columns;
    const int count = int(columns.size());
    // Taking the column out shifts those after it one place down. With A B C D, from 0 and to 3,
    // `to` becomes 2 and the result is B C A D, with A just before D as dropped. The range check
    // comes after this step, so a drop at the very end (to 4) is accepted.
    if (to > from) --to;
    if (from < 0 || from >= count || to < 0 || to >= count) return;
    NumberedColumn moved = std::move(columns[std::size_t(from)]);
    columns.erase(columns.begin() + from);
    columns.insert(columns.begin() + to, std::move(moved));
    // The choices follow display order, so they are rebuilt after a move.
    columnChoices_ = choicesOf();
    notifyListeners();
}

void AppTableSettingsDialogProvider::onChangeColumnVisibility(int number, bool show) {
    // Matched by the entry's number, not its place, since reordering moves entries about.
    for (auto& entry : meta_->columns)
        if (entry.number == number) entry.column.show = show;
    notifyListeners();
}

std::vector<AppTableRowColorCondition> AppTableSettingsDialogProvider::getConditions() {
    std::vector<AppTableRowColorCondition> complete;
    for (const auto& condition : conditions()) {
        const bool hasKey = condition.key && !condition.key->empty();
        // Null and the empty text count as no value; false and 0 are values and keep their rule.
        const bool hasValue = !condition.value.is_null() && !(condition.value.is_string() && condition.value.get_ref<const std::string&>().empty());
        if (hasKey && hasValue) complete.push_back(condition);
    }
    return complete;
}

void AppTableSettingsDialogProvider::save(const std::function<void()>& onSave) {
    // getConditions() returns a separate copy, so replacing the list it read from is fine.
    // Dropping unfinished rules shifts the positions of those after them.
    meta_->conditions = getConditions();
    bool ok = false;
    // " 25 " gives 25; "2.5", an empty text or a number too large for int leaves ok false.
    const int count = itemCountText_.trimmed().toInt(&ok);
    // A page of no rows would show nothing, so zero keeps the old size like any non-number.
    if (ok && count > 0) meta_->itemCount = count;
    // Runs after the rules and page size are in the description, so the callback sees the new
    // settings.
    if (onSave) onSave();
    notifyListeners();
}

// The dialog must outlive this tile. A position outside the rule list throws std::out_of_range
// from at(), here and in later calls, so tiles have to be kept in step with the list.
AppTableConditionTileProvider::AppTableConditionTileProvider(AppTableSettingsDialogProvider& dialog, int position,
                                                             QObject* parent)
    : QObject(parent), dialog_(dialog), position_(position) {
    selectedKey_ = condition().key;
    selectedOperation_ = condition().operation;
}

const std::vector<DropdownItem>& AppTableConditionTileProvider::operationChoices() {
    static const std::vector<DropdownItem> choices{DropdownItem(QStringLiteral("(==) Equals"), QStringLiteral("eq"))};
    return choices;
}

AppTableRowColorCondition& AppTableConditionTileProvider::condition() {
    return dialog_.conditions().at(std::size_t(position_));
}

QString AppTableConditionTileProvider::selectedValue() const {
    const Json& value = dialog_.conditions().at(std::size_t(position_)).value;
    return QString::fromStdString(cellText(value));
}

// The pointer leads into the description's column list, so it must not be kept across a reorder.
const AppTableColumnMeta* AppTableConditionTileProvider::selectedColumn() const {
    if (!selectedKey_) return nullptr;
    for (const auto& entry : dialog_.meta().columns)
        if (entry.column.key == *selectedKey_) return &entry.column;
    return nullptr;
}

void AppTableConditionTileProvider::onChangeSelectedKey(const std::string& key) {
    auto& rule = condition();
    selectedKey_ = key;
    rule.key = key;
    // A new column resets the operation to the first choice, "eq". The cached selection and the
    // rule are set together, because the getters read the cache and save() reads the rule.
    const std::string first = operationChoices().front().value->toStdString();
    selectedOperation_ = first;
    rule.operation = first;
    if (!rule.selectedColor && !colorPickerAvailable().empty()) rule.selectedColor = colorPickerAvailable().front();
    notifyListeners();
}

void AppTableConditionTileProvider::onChangeOperation(const std::string& operation) {
    selectedOperation_ = operation;
    condition().operation = operation;
    notifyListeners();
}

void AppTableConditionTileProvider::onChangeSelectedValue(const std::optional<QString>& value) {
    // Stored as text whatever the column's kind; a null value makes getConditions() leave the rule
    // out.
    condition().value = value ? Json(value->toStdString()) : Json();
    notifyListeners();
}

void AppTableConditionTileProvider::onChangeColor(Argb color) {
    condition().selectedColor = color;
    notifyListeners();
}

} // namespace his

#include "moc_table_settings.cpp"
