/*
 * Lets the user pick a template, tick its fields as chips and read the answer as a paged table.
 * The template field, the chips, the page change and Apply do no drawing themselves: they call the
 * holder, and its changed signal brings control back to render(), which reads the holder's state
 * anew. render() keeps what it can, rebuilding the chips when the list of paths differs and the
 * table when the holder's table key differs, and otherwise just renewing ticks and rows. The
 * widgets must exist before the first render(), so the constructor builds everything, connects the
 * signal and then renders once by hand.
 */
#include "ui/templates/open_ehr_query_builder_dialog.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/dialogs/templates_dialogs.h"
#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/flow_layout.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kRowHeight = 34;
constexpr int kRowNumberWidth = 40;
constexpr int kChipPadH = 8;
constexpr int kChipPadV = 4;

QFont smallFont() { return theme::fontFor(theme::current(), theme::current().bodySmall); }

// Table counts are int while the holder's are read as 64-bit, and a plain cast could wrap to a
// negative number. Here 3,000,000,000 becomes 2,147,483,647 and -1 becomes 0.
int clampedInt(std::int64_t value) {
    return int(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

QLabel* caption(const char* key, const char* name, QWidget* parent) {
    auto* label = new QLabel(translate(key), parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(smallFont());
    return label;
}

} // namespace HIS_LOCAL
} // namespace

// The path is the chip's identity towards the holder; the text is just what is drawn, so two chips
// may share a label.
AqlFieldChip::AqlFieldChip(const QString& text, std::string aqlPath, QWidget* parent)
    : QAbstractButton(parent), aqlPath_(std::move(aqlPath)) {
    setObjectName(QStringLiteral("aqlFieldChip"));
    setText(text);
    setCheckable(true);
    setFont(HIS_LOCAL::smallFont());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// The text plus padding plus one pixel of frame on either side: a text 50 pixels wide gives 50 + 2
// * 8 + 2 = 68.
QSize AqlFieldChip::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * HIS_LOCAL::kChipPadH + 2,
            metrics.height() + 2 * HIS_LOCAL::kChipPadV + 2};
}

void AqlFieldChip::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the one-pixel pen falls on whole pixels; on the bare
    // rectangle the antialiased frame would blur and be cut at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    if (isChecked()) p.fillPath(shape, t.primaryTone);
    p.setPen(QPen(hasFocus() ? t.focusFrame : t.primaryTone, 1));
    p.drawPath(shape);
    p.setPen(isChecked() ? t.onPrimary : t.primaryTone);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

OpenEhrQueryBuilderDialog::OpenEhrQueryBuilderDialog(QWidget* parent, AutocompleteSearch templateSearch)
    : DivavEduvAlertDialog(parent, translate("Open_EHR_Query_Builder")) {
    setObjectName(QStringLiteral("openEhrQueryBuilderDialog"));
    setBodyWidthFactor(kWidthShare);
    buildBody(std::move(templateSearch));
    cancel_ = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
    cancel_->setObjectName(QStringLiteral("aqlCancel"));
    apply_ = new AppSolidButton(translate("Apply"), [this] { return holder_.apply(); }, this);
    apply_->setObjectName(QStringLiteral("aqlApply"));
    setActions({cancel_, apply_});
    // The signal brings later changes; the first state has to be drawn by the call below, once the
    // buttons that render() shows and hides are set.
    connect(&holder_, &OpenEhrQueryBuilderProvider::changed, this, &OpenEhrQueryBuilderDialog::render);
    render();
}

void OpenEhrQueryBuilderDialog::buildBody(AutocompleteSearch templateSearch) {
    AppAutoCompleteAsync::Options field;
    field.label = translate("Template");
    field.search = std::move(templateSearch);
    // The result is dropped: what the choice leads to reaches the screen through the holder's
    // changed signal.
    field.onSelected = [this](const AutocompleteItem& item) { (void)holder_.chooseTemplate(item.value); };
    templateField_ = new AppAutoCompleteAsync(std::move(field), nullptr, body());
    templateField_->setObjectName(QStringLiteral("aqlTemplateField"));
    addChild(templateField_);

    columnsCaption_ = HIS_LOCAL::caption("Available_columns", "aqlColumnsCaption", body());
    addChild(columnsCaption_);

    // With the width tied to the viewport and no horizontal bar, the chips wrap into further rows,
    // and past kChipsMostHeight they scroll vertically.
    auto* chipsScroll = new QScrollArea(body());
    chipsScroll->setObjectName(QStringLiteral("aqlChipsScroll"));
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setMaximumHeight(kChipsMostHeight);
    chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsBox_ = new QWidget(chipsScroll->viewport());
    chipsBox_->setObjectName(QStringLiteral("aqlChips"));
    chipsLayout_ = new FlowLayout(chipsBox_, kChipGap, kChipGap);
    chipsLayout_->setContentsMargins(0, 0, 0, 0);
    chipsScroll->setWidget(chipsBox_);
    addChild(chipsScroll);

    addChild(HIS_LOCAL::caption("Data", "aqlDataCaption", body()));

    // The box stays while the tables inside it come and go, so its height, set in hostResized(),
    // survives a rebuild.
    tableBox_ = new QWidget(body());
    tableBox_->setObjectName(QStringLiteral("aqlTableBox"));
    auto* tableLayout = new QVBoxLayout(tableBox_);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    addChild(tableBox_);
}

// Read from the layout, so chips already taken out but still waiting for deletion are not among
// them.
std::vector<AqlFieldChip*> OpenEhrQueryBuilderDialog::chips() const {
    std::vector<AqlFieldChip*> out;
    for (int i = 0; i < chipsLayout_->count(); ++i)
        if (auto* chip = qobject_cast<AqlFieldChip*>(chipsLayout_->itemAt(i)->widget())) out.push_back(chip);
    return out;
}

void OpenEhrQueryBuilderDialog::hostResized(const QSize& size) {
    DivavEduvAlertDialog::hostResized(size);
    // Half the host's height but at least 120: a host 900 high gives 450, one 200 high gives 120.
    tableBox_->setFixedHeight(std::max(size.height() / 2, 120));
}

// While the paths are the same, in the same order, the chips stay and just their ticks are
// renewed.
void OpenEhrQueryBuilderDialog::renderChips() {
    std::vector<std::string> paths;
    for (const auto& entry : holder_.fillableNodes()) paths.push_back(entry.first);
    if (paths != chipPaths_) {
        // A chip may be the sender of this render: it goes once its click is through.
        while (QLayoutItem* item = chipsLayout_->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                // Deletion waits for the event loop, and until then the old chip is still a child
                // of the box, so it is hidden at once.
                widget->hide();
                widget->deleteLater();
            }
            // takeAt() hands over the layout item, which does not own its widget; both have to be
            // disposed of.
            delete item;
        }
        for (const auto& [path, node] : holder_.fillableNodes()) {
            auto* chip = new AqlFieldChip(QString::fromStdString(node ? node->getLabel() : std::string()), path, chipsBox_);
            // The click comes long after this loop, when the holder's entry may be gone, so the
            // handler keeps its own copy of the path.
            const std::string tapped = path;
            connect(chip, &QAbstractButton::clicked, this, [this, tapped] { holder_.toggle(tapped); });
            chipsLayout_->addWidget(chip);
            chip->show();
        }
        chipPaths_ = std::move(paths);
    }
    // A click flips a checkable button before the holder hears of it, so the holder's selection is
    // put back over it here. setChecked() does not emit clicked, so this does not call toggle()
    // again.
    for (AqlFieldChip* chip : chips()) chip->setChecked(holder_.isSelected(chip->aqlPath()));
}

// Replaces the table with one made from the holder's present state.
void OpenEhrQueryBuilderDialog::buildTable() {
    if (table_) {
        table_->hide();
        // The old table's own page change may have led here, so it must outlive the current call.
        table_->deleteLater();
        table_ = nullptr;
    }
    using Row = OpenEhrAqlResponseRowItem;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = holder_.basicTable() ? EnumTableType::basic : EnumTableType::full;
    meta->rowHeight = HIS_LOCAL::kRowHeight;
    meta->showSearch = false;
    meta->showPagination = true;
    meta->itemCount = holder_.fetch();
    meta->page = holder_.page();
    meta->totalCount = HIS_LOCAL::clampedInt(holder_.resultSize());
    meta->totalPage = HIS_LOCAL::clampedInt(holder_.pages());
    // The callbacks live in the table, a child widget that the QWidget base deletes after the
    // dialog's members are gone. The guarded pointer turns null by then, where a plain one would
    // dangle.
    const QPointer<OpenEhrQueryBuilderProvider> holder(&holder_);
    meta->onChangePage = [holder](int page) {
        if (holder) (void)holder->changePage(page);
    };
    // The row number takes position 0, so the first result column gets position 1 from the size of
    // the list below.
    AppTableColumnMeta number = readOnlyColumn("", "№", EnumTableColumnType::rowIndex, HIS_LOCAL::kRowNumberWidth);
    meta->columns.push_back({0, std::move(number)});
    for (const OpenEhrQueryColumn& shown : holder_.columns()) {
        // The key comes from the column's number, not its label, so number 3 gives "#3" even if
        // labels repeat.
        AppTableColumnMeta column = readOnlyColumn("#" + std::to_string(shown.number), shown.label);
        column.cellText = [holder, shown](const TableRow& row) {
            const Row* cells = row.as<Row>();
            if (!holder || !cells) return QString();
            return QString::fromStdString(holder->cellText(*cells, shown));
        };
        meta->columns.push_back({int(meta->columns.size()), std::move(column)});
    }
    AppTable::Options options;
    options.isLoading = holder_.running();
    if (holder_.answer())
        for (const Row& row : holder_.answer()->rows) options.rows.push_back(TableRow::of(Row(row)));
    table_ = new AppTable(std::move(meta), std::move(options), tableBox_);
    table_->setObjectName(QStringLiteral("aqlResultTable"));
    tableBox_->layout()->addWidget(table_);
    // Remembered so that render() can tell a new table from new rows in the same one.
    builtTableKey_ = holder_.tableKey();
}

void OpenEhrQueryBuilderDialog::render() {
    const bool ticked = !holder_.selection().empty();
    columnsCaption_->setVisible(ticked);
    apply_->setVisible(ticked);
    renderChips();
    // The first render has no table yet and builds one whatever the key.
    if (!table_ || holder_.tableKey() != builtTableKey_) {
        buildTable();
        return;
    }
    // The same run: patients found since, or a run under way.
    TableRows rows;
    if (holder_.answer())
        for (const auto& row : holder_.answer()->rows) rows.push_back(TableRow::of(OpenEhrAqlResponseRowItem(row)));
    // Without an answer the list is empty, which clears the rows shown before.
    table_->setRows(std::move(rows));
    table_->setLoading(holder_.running());
}

namespace {
namespace HIS_LOCAL {

OpenEhrQueryBuilderDialog* makeDialog(QWidget* parent) {
    AutocompleteSearch search = [](QString text) { return AutoCompleteFunctions::searchTemplate(std::move(text)); };
    auto* dialog = new OpenEhrQueryBuilderDialog(parent, std::move(search));
    dialog->setBarrierDismissible(true);
    return dialog;
}

} // namespace HIS_LOCAL
} // namespace

QCoro::Task<void> OpenEhrQueryBuilderDialog::open(QWidget* parent) {
    OpenEhrQueryBuilderDialog* dialog = HIS_LOCAL::makeDialog(parent);
    (void)co_await showModal(dialog);
}

void registerOpenEhrQueryBuilderDialog(DialogRegistry& dialogs) {
    // The arguments are ignored and the answer is empty, so the caller learns just that the dialog
    // has ended.
    dialogs.add(templates_dialogs::kQueryBuilder,
                [](QWidget* parent, const Json&) -> QCoro::Task<std::optional<Json>> {
                    co_await OpenEhrQueryBuilderDialog::open(parent);
                    co_return std::nullopt;
                });
}

} // namespace his

#include "moc_open_ehr_query_builder_dialog.cpp"
