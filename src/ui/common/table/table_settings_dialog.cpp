/*
 * Builds the dialog that edits a table's page size, column order and visibility, and the rules
 * that colour its rows. Edits go from a control to a holder, and when a holder signals changed,
 * the widgets are brought up to date from it. The column list is then rebuilt in full, the rule
 * tiles only when their number differs, and a tile's value control only when its column differs,
 * so a control survives while someone types in it. openTableSettings wraps showTableSettings with
 * a save callback that copes with the table going away meanwhile.
 */
#include "ui/common/table/table_settings_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include "core/base/date_time.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_color_picker.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/table_cells.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Item data slot for the column's own number, needed because a line's row changes when it is
// dragged.
constexpr int kNumberRole = Qt::UserRole + 1;

std::vector<DropdownItem> translated(std::vector<DropdownItem> items) {
    for (auto& item : items) item.label = translate(item.label);
    return items;
}

std::optional<DateTime> parsedValue(const QString& value) { return DateTime::parseIso(value.toStdString()); }

QString isoText(const std::optional<DateTime>& value) {
    return value ? QString::fromStdString(value->toIsoString()) : QString();
}

QLabel* heading(const QString& key, QWidget* parent) {
    auto* label = new QLabel(translate(key), parent);
    label->setObjectName(QStringLiteral("tableSettingsHeading"));
    return label;
}

AppIconButton::Options iconOptions() {
    AppIconButton::Options options;
    options.iconSize = 20;
    options.width = 40;
    options.height = 40;
    options.colorRole = &theme::Tokens::heading;
    return options;
}

} // namespace HIS_LOCAL
} // namespace

// Picks the control by the column's type and returns it with `parent` as its parent, or null for a
// type without one, which callers must check. Each branch copies onChanged into its own lambda,
// because the control outlives this call. The pickers get the stored text parsed into a DateTime
// and report ISO text back.
QWidget* conditionValueWidget(const AppTableColumnMeta& column, const QString& value,
                              std::function<void(std::optional<QString>)> onChanged, QWidget* parent) {
    const QString label = translate("Value");
    switch (column.type) {
    case EnumTableColumnType::string:
    case EnumTableColumnType::autoComplete: {
        AppFormField::Options options;
        options.label = label;
        options.initialValue = value;
        options.onChanged = [onChanged](const QString& text) { onChanged(text); };
        return new AppFormField(std::move(options), nullptr, parent);
    }
    case EnumTableColumnType::date: {
        AppDatePicker::Options options;
        options.label = label;
        options.selectedDate = HIS_LOCAL::parsedValue(value);
        options.onChange = [onChanged](std::optional<DateTime> date) { onChanged(HIS_LOCAL::isoText(date)); };
        return new AppDatePicker(std::move(options), nullptr, parent);
    }
    case EnumTableColumnType::time: {
        AppTimePicker::Options options;
        options.label = label;
        options.selectedTime = HIS_LOCAL::parsedValue(value);
        options.onChange = [onChanged](std::optional<DateTime> time) {
            onChanged(time ? std::optional<QString>(HIS_LOCAL::isoText(time)) : std::nullopt);
        };
        return new AppTimePicker(std::move(options), nullptr, parent);
    }
    case EnumTableColumnType::datetime: {
        AppDateTimePicker::Options options;
        options.label = label;
        options.selectedDate = HIS_LOCAL::parsedValue(value);
        options.onChange = [onChanged](std::optional<DateTime> at) {
            onChanged(at ? std::optional<QString>(HIS_LOCAL::isoText(at)) : std::nullopt);
        };
        return new AppDateTimePicker(std::move(options), nullptr, parent);
    }
    case EnumTableColumnType::dropdown:
    case EnumTableColumnType::status: {
        std::vector<DropdownItem> items;
        if (column.type == EnumTableColumnType::dropdown) {
            items = column.options.value_or(std::vector<DropdownItem>{});
        } else {
            // Shown by its code, chosen as its label text.
            for (const auto& [code, text] : column.labels.rows()) items.emplace_back(QString::fromStdString(code), text);
        }
        AppDropdown::Options options;
        options.label = label;
        options.required = true;
        // Empty text means nothing is chosen; passed on as it is, it would ask for an entry whose
        // value is empty.
        options.selectedValue = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
        auto* field = new AppDropdown(std::move(items), [onChanged](const std::optional<QString>& v) { onChanged(v); },
                                      std::move(options), nullptr, parent);
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return field;
    }
    default:
        return nullptr;
    }
}

// The holder is tied to one rule by a position that stays fixed for the life of the tile. The
// controls start from the holder's present values, and the changed handler is connected last
// because it uses column_, operation_ and color_, which are unset until assigned here.
ConditionSettingsListTile::ConditionSettingsListTile(AppTableSettingsDialogProvider& dialog, int position,
                                                     std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), holder_(dialog, position, this) {
    setObjectName(QStringLiteral("conditionSettingsTile"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(theme::current().space.sm);

    AppDropdown::Options columnOptions;
    columnOptions.label = translate("Column");
    columnOptions.required = true;
    if (holder_.selectedKey()) columnOptions.selectedValue = QString::fromStdString(*holder_.selectedKey());
    column_ = new AppDropdown(HIS_LOCAL::translated(dialog.columnChoices()), [this](const std::optional<QString>& key) {
        if (key) holder_.onChangeSelectedKey(key->toStdString());
    }, std::move(columnOptions), nullptr, this);
    column_->setObjectName(QStringLiteral("conditionColumn"));

    AppDropdown::Options operationOptions;
    operationOptions.label = translate("Operation");
    operationOptions.required = true;
    if (holder_.selectedOperation()) operationOptions.selectedValue = QString::fromStdString(*holder_.selectedOperation());
    operation_ = new AppDropdown(AppTableConditionTileProvider::operationChoices(), [this](const std::optional<QString>& op) {
        if (op) holder_.onChangeOperation(op->toStdString());
    }, std::move(operationOptions), nullptr, this);
    operation_->setObjectName(QStringLiteral("conditionOperation"));

    const auto& rule = holder_.condition();
    // QColor::rgba() packs the colour as 0xAARRGGBB, so opaque red reaches the holder as
    // 0xFFFF0000.
    color_ = new AppColorPicker(rule.selectedColor ? std::optional<QColor>(toColor(*rule.selectedColor)) : std::nullopt,
                                [this](QColor color) { holder_.onChangeColor(Argb(color.rgba())); }, this);
    color_->setObjectName(QStringLiteral("conditionColor"));
    remove_ = new AppIconButton(Glyph::clearDrawing, std::move(onRemove), HIS_LOCAL::iconOptions(), this);
    remove_->setObjectName(QStringLiteral("conditionRemove"));

    row_->addWidget(column_);
    row_->addWidget(operation_);
    row_->addWidget(color_);
    row_->addWidget(remove_);
    // Must follow the four addWidget calls, because the value control is inserted by index between
    // operation and colour.
    buildValueWidget();

    // A missing key or operation leaves its dropdown as it is, whereas a missing colour is passed
    // on to the picker as nullopt.
    connect(&holder_, &AppTableConditionTileProvider::changed, this, [this] {
        const auto& key = holder_.selectedKey();
        if (key) column_->setSelectedValue(QString::fromStdString(*key));
        if (const auto& op = holder_.selectedOperation()) operation_->setSelectedValue(QString::fromStdString(*op));
        const auto& color = holder_.condition().selectedColor;
        color_->setValue(color ? std::optional<QColor>(toColor(*color)) : std::nullopt);
        // The value control follows the column; typing in it keeps it.
        if (key.value_or("") != shownKey_) buildValueWidget();
    });
}

void ConditionSettingsListTile::buildValueWidget() {
    // Deletion waits for the event loop, so a control that is still handling an event is not
    // destroyed under it.
    if (value_) value_->deleteLater();
    value_ = nullptr;
    // Recorded before the early returns, so a column without a value control counts as shown and
    // later changes do not try to build one again.
    shownKey_ = holder_.selectedKey().value_or("");
    const AppTableColumnMeta* column = holder_.selectedColumn();
    if (!column) return;
    value_ = conditionValueWidget(*column, holder_.selectedValue(),
                                  [this](std::optional<QString> value) { holder_.onChangeSelectedValue(value); }, this);
    if (!value_) return;
    value_->setObjectName(QStringLiteral("conditionValue"));
    // The row reads column 0, operation 1, value 2, colour 3, remove 4. Stretch 1 gives the value
    // control the spare width, as the others are added with stretch 0.
    row_->insertWidget(2, value_, 1);
}

// buildColumns and conditionsLayout_ only provide empty containers; the two render calls at the
// end fill them. Those calls are made by hand because the signal reports later changes only, and
// they must come after every widget they touch, add_ included.
AppTableSettingsDialog::AppTableSettingsDialog(QWidget* parent, std::shared_ptr<AppTableMeta> meta,
                                               std::function<void()> onSave)
    : DivavEduvAlertDialog(parent, translate("Table_settings")), holder_(std::move(meta), this), onSave_(std::move(onSave)) {
    setObjectName(QStringLiteral("appTableSettingsDialog"));
    setBodyWidth(760);
    const auto& space = theme::current().space;

    auto* countLine = new QWidget(this);
    auto* countLayout = new QHBoxLayout(countLine);
    countLayout->setContentsMargins(0, 0, 0, 0);
    countLayout->addWidget(new QLabel(translate("Items_per_page"), countLine));
    AppFormField::Options countOptions;
    countOptions.hintText = translate("Count");
    countOptions.initialValue = holder_.itemCountText();
    countOptions.inputFormatters = {digitsOnlyFormatter()};
    countOptions.onChanged = [this](const QString& text) { holder_.setItemCountText(text); };
    itemCount_ = new AppFormField(std::move(countOptions), nullptr, countLine);
    itemCount_->setObjectName(QStringLiteral("tableSettingsItemCount"));
    itemCount_->setFixedWidth(120);
    countLayout->addWidget(itemCount_);
    countLayout->addStretch(1);
    addChild(countLine);

    addChild(new AppDivider(1, this));
    addChild(HIS_LOCAL::heading(QStringLiteral("Column_order_and_hide_show"), this));
    auto* columnHeader = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(columnHeader);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(new QLabel(translate("Show/Hide"), columnHeader));
    headerLayout->addWidget(new QLabel(translate("Column"), columnHeader), 1);
    headerLayout->addWidget(new QLabel(translate("Order"), columnHeader));
    addChild(columnHeader);
    addChild(new AppDivider(1, this));
    buildColumns();

    addChild(new AppDivider(1, this));
    addChild(HIS_LOCAL::heading(QStringLiteral("Conditions"), this));
    auto* conditions = new QWidget(this);
    conditionsLayout_ = new QVBoxLayout(conditions);
    conditionsLayout_->setContentsMargins(0, 0, 0, 0);
    conditionsLayout_->setSpacing(space.s);
    addChild(conditions);
    add_ = new AppIconButton(Glyph::plus, [this] { holder_.addNewCondition(); }, HIS_LOCAL::iconOptions(), this);
    add_->setObjectName(QStringLiteral("tableSettingsAddCondition"));
    addChild(add_);

    save_ = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        save();
        co_return;
    }, this);
    save_->setObjectName(QStringLiteral("tableSettingsSave"));
    setActions({save_});

    connect(&holder_, &AppTableSettingsDialogProvider::changed, this, [this] {
        renderColumns();
        renderConditions();
    });
    renderColumns();
    renderConditions();
}

void AppTableSettingsDialog::buildColumns() {
    columns_ = new QListWidget(this);
    columns_->setObjectName(QStringLiteral("tableSettingsColumns"));
    columns_->setDragDropMode(QAbstractItemView::InternalMove);
    columns_->setDefaultDropAction(Qt::MoveAction);
    columns_->setSelectionMode(QAbstractItemView::SingleSelection);
    columns_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // `row` is counted as the list stood before the move and names the line the moved one lands in
    // front of: dragging the first of three lines to the end gives start 0 and row 3, not 2.
    // Single selection means one line moves at a time, so the end of the range is ignored.
    connect(columns_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                if (rendering_) return;
                // The list has moved its line already; the holder's order is applied after the
                // drop's events are through, and the list is drawn again from it.
                QMetaObject::invokeMethod(this, [this, start, row] { holder_.onChangeColumnOrder(start, row); },
                                          Qt::QueuedConnection);
            });
    connect(columns_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (rendering_) return;
        holder_.onChangeColumnVisibility(item->data(HIS_LOCAL::kNumberRole).toInt(), item->checkState() == Qt::Checked);
    });
    addChild(columns_);
}

void AppTableSettingsDialog::renderColumns() {
    // Each item is already in the list when its flags, tick and number are set, so these calls
    // emit itemChanged. Without the flag the handler would pass them to the holder as user edits,
    // at first under number 0, which is what an unset number reads as.
    rendering_ = true;
    columns_->clear();
    for (const auto& entry : holder_.meta().columns) {
        auto* item = new QListWidgetItem(translate(entry.column.label), columns_);
        // ItemIsDropEnabled is left out, so a dragged line can land between lines but not on top
        // of one.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(entry.column.show ? Qt::Checked : Qt::Unchecked);
        item->setData(HIS_LOCAL::kNumberRole, entry.number);
    }
    rendering_ = false;
}

// Rebuilds the tiles only when their count differs from the rules; otherwise each tile follows its
// own holder. All of them are replaced because positions are fixed: with three rules, removing
// position 1 turns the old rule 2 into rule 1, while its tile would still point at 2.
void AppTableSettingsDialog::renderConditions() {
    const auto& conditions = holder_.conditions();
    if (tiles_.size() != conditions.size()) {
        for (auto* tile : tiles_) tile->deleteLater();
        tiles_.clear();
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            const int position = int(i);
            // Removing a rule leads to this tile and its button being deleted, so the call is
            // queued until the click has been handled. With the dialog as its context, the call is
            // dropped if the dialog goes first.
            auto* tile = new ConditionSettingsListTile(holder_, position, [this, position] {
                QMetaObject::invokeMethod(this, [this, position] { holder_.removeCondition(position); }, Qt::QueuedConnection);
            }, this);
            conditionsLayout_->addWidget(tile);
            tiles_.push_back(tile);
        }
    }
    add_->setVisible(holder_.canAddCondition());
}

// Reads the field once more so the holder has the text on screen, then lets the holder save with
// the callback, and closes last with true as the answer showTableSettings waits for.
void AppTableSettingsDialog::save() {
    holder_.setItemCountText(itemCount_->text());
    holder_.save(onSave_);
    leave(QVariant(true));
}

QCoro::Task<bool> showTableSettings(QWidget* parent, std::shared_ptr<AppTableMeta> meta, std::function<void()> onSave) {
    auto* dialog = new AppTableSettingsDialog(parent, std::move(meta), std::move(onSave));
    const std::optional<bool> saved = co_await showModalBool(dialog);
    co_return saved.value_or(false);
}

// `holder` may be gone by the time the dialog closes, so the reference is used only before the
// wait. The callback goes through the QPointer, which turns null when the provider is destroyed,
// and sharedMeta() gives the dialog its own share of the description.
QCoro::Task<bool> openTableSettings(QWidget* parent, AppTableProvider& holder) {
    QPointer<AppTableProvider> guard(&holder);
    std::function<void()> onSave = [guard] {
        if (guard) guard->saveTableConfig();
    };
    const bool saved = co_await showTableSettings(parent, holder.sharedMeta(), std::move(onSave));
    co_return saved;
}

} // namespace his

#include "moc_table_settings_dialog.cpp"
