/*
 * Lets the user pick and order the fields of a table's rows and writes them to a spreadsheet.
 * AppTableTools hands the current rows to AppTableExportMenu, which opens a ConfigFieldDialog on
 * them. The dialog keeps no field state of its own: its buttons and drags call holder_, whose
 * changed signal makes render() rebuild both panes from fields() and addedFields(). Because a
 * rebuild discards the widgets that started it, the chosen list queues its calls and the available
 * pane deletes its lines later. The export runs as a coroutine that may outlive the dialog.
 */
#include "ui/common/table/table_export_menu.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoroFuture>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/platform_choosers.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_settings_dialog.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kPaneHeight = 400;
constexpr int kKeyRole = Qt::UserRole + 1;

AppIconButton::Options smallIcon(QColor theme::Tokens::* role = &theme::Tokens::primaryTone) {
    AppIconButton::Options options;
    options.iconSize = 16;
    options.width = 24;
    options.height = 24;
    options.colorRole = role;
    return options;
}

// Both panes share one fixed height so that they stand level side by side; the content takes all
// the height the heading leaves.
QFrame* pane(const QString& headingKey, QWidget* content, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("exportPane"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFixedHeight(kPaneHeight);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(theme::margins(theme::current().space.sm, theme::current().space.sm));
    auto* heading = new QLabel(translate(headingKey), frame);
    heading->setObjectName(QStringLiteral("exportPaneHeading"));
    layout->addWidget(heading);
    layout->addWidget(content, 1);
    return frame;
}


} // namespace HIS_LOCAL
} // namespace

ConfigFieldDialog::ConfigFieldDialog(QWidget* parent, TableRows rows)
    : DivavEduvAlertDialog(parent, translate("Export_data")), holder_(std::move(rows), this) {
    setObjectName(QStringLiteral("configFieldDialog"));
    setBodyWidth(720);
    auto* panes = new QWidget(this);
    auto* panesLayout = new QHBoxLayout(panes);
    panesLayout->setContentsMargins(0, 0, 0, 0);
    panesLayout->setSpacing(theme::current().space.lg);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    available_ = new QWidget(scroll);
    available_->setObjectName(QStringLiteral("exportAvailable"));
    availableLayout_ = new QVBoxLayout(available_);
    availableLayout_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(available_);
    panesLayout->addWidget(HIS_LOCAL::pane(QStringLiteral("Available_fields"), scroll, panes), 1);

    chosen_ = new QListWidget(this);
    chosen_->setObjectName(QStringLiteral("exportChosen"));
    chosen_->setDragDropMode(QAbstractItemView::InternalMove);
    chosen_->setDefaultDropAction(Qt::MoveAction);
    chosen_->setFrameShape(QFrame::NoFrame);
    // A drag has already moved the item in the list; this passes the move on to the holder. Qt
    // gives `row` as the position in front of which the item lands, counted before it is taken
    // out: dragging the first of three items below the second reports start 0 and row 2. The call
    // is queued because a change in the holder clears and refills this list, which must not happen
    // while its model is still reporting the move.
    connect(chosen_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                if (rendering_) return;
                QMetaObject::invokeMethod(this, [this, start, row] { holder_.reOrderAddedFields(start, row); },
                                          Qt::QueuedConnection);
            });
    panesLayout->addWidget(HIS_LOCAL::pane(QStringLiteral("Fields_to_export"), chosen_, panes), 1);
    addChild(panes);

    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
    cancel->setObjectName(QStringLiteral("exportCancel"));
    export_ = new AppSolidButton(translate("Export"), [this] { return exportRows(); }, this);
    export_->setObjectName(QStringLiteral("exportRun"));
    setActions({cancel, export_});

    // Connected before the first render(), which is called by hand because the holder's initial
    // fields are in place without a signal having been received.
    connect(&holder_, &AppTableExportConfigFieldProvider::changed, this, &ConfigFieldDialog::render);
    render();
}

void ConfigFieldDialog::render() {
    renderAvailable();
    renderChosen();
}

// Adds one line for a field. A field with children gets an arrow and no plus, so only its children
// can be added; a field without children gets the plus until it is added, then only its label.
// Children are indented by the theme's xl space.
void ConfigFieldDialog::addFieldLine(QVBoxLayout* layout, const ConfigField& field, bool child) {
    auto* line = new QWidget(available_);
    line->setObjectName(QStringLiteral("exportField:") + QString::fromStdString(field.key));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(child ? theme::current().space.xl : 0, 0, 0, 0);
    // The click handlers outlive this call and the `field` reference, so they capture their own
    // copy of the key.
    const std::string key = field.key;
    if (field.children) {
        auto* arrow = new AppIconButton(field.expanded ? Glyph::arrowDown : Glyph::chevronRight,
                                        [this, key] { holder_.toggleExpand(key); }, HIS_LOCAL::smallIcon(), line);
        arrow->setObjectName(QStringLiteral("exportExpand"));
        row->addWidget(arrow);
    }
    auto* label = new QLabel(QString::fromStdString(field.label), line);
    label->setObjectName(QStringLiteral("exportFieldLabel"));
    row->addWidget(label, 1);
    if (!field.children && !field.added) {
        auto* plus = new AppIconButton(Glyph::plus, [this, key] { holder_.addField(key); }, HIS_LOCAL::smallIcon(), line);
        plus->setObjectName(QStringLiteral("exportAdd"));
        row->addWidget(plus);
    }
    layout->addWidget(line);
}

void ConfigFieldDialog::renderAvailable() {
    while (QLayoutItem* item = availableLayout_->takeAt(0)) {
        // The click that led here may come from a button inside one of these lines, so the widget
        // is deleted only once control is back in the event loop. The trailing stretch is an item
        // without a widget, hence the check.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        // takeAt() hands the layout item over to the caller; deleting it does not delete its
        // widget.
        delete item;
    }
    for (const auto& field : holder_.fields()) {
        addFieldLine(availableLayout_, field, false);
        // One level of children.
        if (field.children && field.expanded)
            for (const auto& child : *field.children) addFieldLine(availableLayout_, child, true);
    }
    // The stretch takes the spare height, so a short list of fields stays at the top of the pane.
    availableLayout_->addStretch(1);
}

void ConfigFieldDialog::renderChosen() {
    // While the flag is set, the rowsMoved handler ignores the list, so a rebuild is never taken
    // for a drag by the user.
    rendering_ = true;
    chosen_->clear();
    for (const auto& field : holder_.addedFields()) {
        auto* item = new QListWidgetItem(chosen_);
        item->setData(HIS_LOCAL::kKeyRole, QString::fromStdString(field.key));
        auto* line = new QWidget(chosen_);
        line->setObjectName(QStringLiteral("exportChosen:") + QString::fromStdString(field.key));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        const std::string key = field.key;
        auto* remove = new AppIconButton(Glyph::clearDrawing, [this, key] {
            // Queued so that the click has finished before the holder changes and the rebuild
            // discards this very button. With the dialog as context, the call is dropped if the
            // dialog goes first.
            QMetaObject::invokeMethod(this, [this, key] { holder_.removeField(key); }, Qt::QueuedConnection);
        }, HIS_LOCAL::smallIcon(&theme::Tokens::danger), line);
        remove->setObjectName(QStringLiteral("exportRemove"));
        row->addWidget(remove);
        row->addWidget(new QLabel(QString::fromStdString(field.label), line), 1);
        // A widget set on an item does not size its row; without this hint the row could be too
        // low for the button and label.
        item->setSizeHint(line->sizeHint());
        chosen_->setItemWidget(item, line);
    }
    rendering_ = false;
}

QCoro::Task<void> ConfigFieldDialog::exportRows() {
    // The dialog can be destroyed during either wait below, so `self` is checked after each one
    // before any member or `this` is used.
    QPointer<ConfigFieldDialog> self(this);
    const std::optional<QString> picked = co_await filePicker().pickSavePath(this, QStringLiteral("export.xlsx"));
    // A cancelled choice and an empty path both end the export without a message.
    if (!self || !picked || picked->isEmpty()) co_return;
    QFuture<std::optional<QString>> writing = holder_.exportInBackground(xlsxPath(*picked));
    // A result that holds a text is the error to show; an empty optional means nothing is
    // reported.
    const std::optional<QString> error = co_await writing;
    if (self && error) co_await PopupFactory::showError(this, *error);
}

AppTableExportMenu::AppTableExportMenu(TableRows rows, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appTableExportMenu"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AppIconButton::Options options;
    options.colorRole = &theme::Tokens::primaryTone;
    options.tooltip = translate("Export");
    button_ = new AppIconButton(Glyph::print, [this] { (void)activate(); }, options, this);
    button_->setObjectName(QStringLiteral("appTableExport"));
    layout->addWidget(button_);
    // Comes last and goes through setRows() so that the icon's first visibility follows the same
    // rule as later changes.
    setRows(std::move(rows));
}

void AppTableExportMenu::setRows(TableRows rows) {
    rows_ = std::move(rows);
    setVisible(!rows_.empty());
}

QCoro::Task<void> AppTableExportMenu::activate() {
    // activate() is public and can be called while the icon is hidden, so the empty case is
    // answered here too.
    if (rows_.empty()) {
        PopupFactory::showInfo(this, translate("No_data_to_export"));
        co_return;
    }
    auto* dialog = new ConfigFieldDialog(this, rows_);
    co_await showModal(dialog);
}

AppTableTools::AppTableTools(AppTable& table, std::function<TableRows()> rows, QWidget* parent)
    : QWidget(parent), table_(table), rows_(std::move(rows)) {
    setObjectName(QStringLiteral("appTableTools"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.xs);
    // Calls the member, not the parameter: `rows` was moved from in the initialiser list and may
    // no longer be called.
    export_ = new AppTableExportMenu(rows_(), this);
    layout->addWidget(export_);
    // A table without a key gets no settings button, and settingsButton() then returns null.
    if (table_.holder().meta().tableKey) {
        AppIconButton::Options options;
        options.colorRole = &theme::Tokens::primaryTone;
        options.tooltip = translate("Table_settings");
        settings_ = new AppIconButton(Glyph::settings, [this] { (void)openSettings(); }, options, this);
        settings_->setObjectName(QStringLiteral("appTableSettings"));
        layout->addWidget(settings_);
    }
    // The rows are replaced with every reset of the table's model.
    connect(&table_.model(), &QAbstractItemModel::modelReset, this, [this] { export_->setRows(rows_()); });
}

// Passes the settings task through, so a caller can await its result; the button's handler
// discards it.
QCoro::Task<bool> AppTableTools::openSettings() { return openTableSettings(this, table_.holder()); }

} // namespace his

#include "moc_table_export_menu.cpp"
