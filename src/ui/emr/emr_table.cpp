/*
 * Draws the order table of a clinical record: a card with a row of links above two columns of
 * folding sections, medication on the left and the rest on the right. EmrTable reads its visit
 * from the OrderTableContext scope above it, makes an EmrTableState from that, and gives each
 * section a host that can build its view again. A section view starts its section's load, draws
 * the rows anew on each change and opens the dialog that suits the section's title. Links and
 * dialogs report back by refreshing or searching sections, found by untranslated title, so those
 * strings must agree throughout.
 */
#include "ui/emr/emr_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/dialogs/nursing_dialogs.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/appointment/appointment.h"
#include "core/emr/record_contexts.h"
#include "core/store/translator.h"
#include "ui/appointment/appointment_popups.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/context_scope.h"
#include "ui/common/custom_expansion_panel.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/print/print_service.h"
#include "ui/emr/emr_print_dialog.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/screen_ports.h"
#include "ui/common/stand_in_dialog.h"
#include "ui/emr/emr_emd_create_prescription.h"
#include "ui/emr/emr_note_create.h"
#include "ui/orders/order_create_labels.h"
#include "ui/pharmacy/prescription_print.h"
#include "ui/reception/service_card/select_service_card.h"
#include "ui/theme/order_table_palette.h"
#include "ui/common/flow_layout.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Read when drawn: it follows a theme switch.
QColor rowColour() { return QColor::fromRgba(theme::order_table::rowText); }

// A row's line: a press is taken here, so that a tap on a nested row never reaches its parent.
class RowLine final : public QWidget {
public:
    RowLine(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        if (onTap_) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        // Only a left release inside the line counts, so dragging off it before letting go cancels
        // the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

QLabel* cellLabel(const QString& text, const std::optional<std::uint32_t>& colour, bool title, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("emrTableCell"));
    label->setWordWrap(true);
    // A cell's own colour wins over the row colour. Fonts and colours are read inside the
    // function, so each run picks up the theme of that moment.
    theme::follow(label, [label, colour, title] {
        const auto& tokens = theme::current();
        label->setFont(theme::fontFor(tokens, title ? tokens.titleSmall : tokens.bodySmall));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour ? QColor::fromRgba(*colour) : rowColour());
        label->setPalette(palette);
    });
    return label;
}

QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("emrTableDivider"));
    line->setFixedHeight(1);
    return line;
}

// A "label +" link of the action row.
void fillLink(QWidget* link, const QString& text, const char* name) {
    link->setObjectName(QString::fromLatin1(name));
    link->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(link);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.xs);
    auto* label = new QLabel(text, link);
    label->setObjectName(QStringLiteral("orderLinkLabel"));
    row->addWidget(label);
    row->addWidget(new AppGlyph(Glyph::plus, 17, rowColour(), link));
}

Json viewArguments(const Json& order) {
    Json arguments = Json::object();
    arguments["dialogType"] = "view";
    // The key is sent in any case, with null for an order that has no service.
    arguments["service"] = order.contains("service") ? order["service"] : Json();
    arguments["order"] = order;
    return arguments;
}

// The ids come from the table's context, not from the prescription, so the dialog works on the
// visit the table shows.
Json editArguments(const OrderTableContext& table, const Json& prescription) {
    Json arguments = Json::object();
    arguments["dialogType"] = "edit";
    arguments["patientId"] = table.patientId;
    arguments["visitId"] = table.visitId;
    arguments["prescription"] = prescription;
    return arguments;
}

Json carePlanArguments(const std::string& id) {
    Json arguments = Json::object();
    arguments["dialogType"] = "view";
    // Visit and patient are sent as empty strings; the plan's id alone tells which plan to view.
    arguments["visitId"] = "";
    arguments["patientId"] = "";
    arguments["carePlanId"] = id;
    return arguments;
}

// Whether a dialog's answer means something was saved: no answer, JSON null and false do not;
// anything else does, so true or an object both count.
bool isCreation(const std::optional<Json>& answer) {
    return answer && !answer->is_null() && !(answer->is_boolean() && !answer->get<bool>());
}

} // namespace HIS_LOCAL
} // namespace

// The rows are built once and never updated; a change of data means a new LoopRow. Three rows give
// two dividers, and positions count from 1.
LoopRow::LoopRow(std::vector<EmrTableModelRowLocal> rows, Options options, QWidget* parent)
    : QWidget(parent), rows_(std::move(rows)), options_(std::move(options)) {
    setObjectName(options_.nested ? QStringLiteral("emrTableNestedRows") : QStringLiteral("emrTableRows"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (i > 0) column->addWidget(HIS_LOCAL::divider(this));
        column->addWidget(rowWidget(rows_[i], int(i) + 1));
    }
}

QWidget* LoopRow::rowWidget(const EmrTableModelRowLocal& row, int position) {
    auto* box = new QWidget(this);
    box->setObjectName(options_.nested ? QStringLiteral("emrTableChildRow") : QStringLiteral("emrTableRow"));
    if (row.id) box->setProperty("rowId", QString::fromStdString(*row.id));
    box->setProperty("rowText", QString::fromStdString(row.text()));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    std::function<void()> onTap;
    // The callback keeps its own copies of the handler and the row, so it does not depend on this
    // LoopRow, which the section view replaces on each change.
    if (options_.onTap) onTap = [tap = options_.onTap, row] { tap(row); };
    auto* line = new HIS_LOCAL::RowLine(std::move(onTap), box);
    line->setObjectName(QStringLiteral("emrTableRowLine"));
    auto* cells = new QHBoxLayout(line);
    cells->setContentsMargins(options_.nested ? 20 : 8, 4, 16, 4);
    cells->setSpacing(theme::current().space.sm);
    const bool title = row.style == EmrTableRowStyle::title;
    if (options_.nested) {
        // Nested rows are numbered "1. ", "2. " within their parent. The number neither wraps nor
        // stretches, which leaves the spare width to the cells.
        auto* number = HIS_LOCAL::cellLabel(QString::number(position) + QStringLiteral(". "), std::nullopt, title, line);
        number->setObjectName(QStringLiteral("emrTableRowNumber"));
        number->setWordWrap(false);
        cells->addWidget(number);
    }
    // A cell's flex is its stretch factor: cells of flex 2 and 1 get about two thirds and one
    // third of the width left for them.
    for (const auto& cell : row.cells)
        cells->addWidget(HIS_LOCAL::cellLabel(QString::fromStdString(cell.text), cell.color, title, line), cell.flex);
    if (options_.selectable) {
        // A row without an id goes by the empty string, the same key the section view uses when it
        // toggles the selection.
        const std::string id = row.id.value_or("");
        const bool selected = options_.selected.count(id) != 0;
        AppIconButton::Options o;
        o.color = HIS_LOCAL::rowColour();
        o.iconSize = 16;
        o.width = o.height = 28;  // a round touch area of radius 14
        auto onSelect = options_.onSelect;
        // The bin marks a row that can be picked, the check one that is picked. The handler is
        // copied out of options_ because a toggle leads to new rows while this click is still
        // being handled.
        auto* select = new AppIconButton(selected ? Glyph::check : Glyph::bin, [onSelect, row] {
            if (onSelect) onSelect(row);
        }, o, line);
        select->setObjectName(QStringLiteral("emrTableSelect"));
        select->setProperty("selected", selected);
        cells->addWidget(select);
    }
    column->addWidget(line);
    // Children get neither a tap handler nor a select button, only the nested look; their own
    // children are drawn the same way, one level further in.
    if (!row.children.empty())
        column->addWidget(new LoopRow(row.children, Options{.nested = true}, box));
    return box;
}

// Registers under the same key that openRow uses for a care plan.
void registerOrderTableDialogStandIns(DialogRegistry& dialogs) {
    addDialogStandIn(dialogs, nursing_dialogs::kCarePlan, false);
}

EmrTableCreateManyOrder::EmrTableCreateManyOrder(std::string visitId, std::string patientId,
                                                 std::optional<std::string> specialityId,
                                                 std::function<void()> onCreated, QWidget* parent)
    : QWidget(parent), visitId_(std::move(visitId)), patientId_(std::move(patientId)),
      specialityId_(std::move(specialityId)), onCreated_(std::move(onCreated)) {
    HIS_LOCAL::fillLink(this, translate("Create_orders"), "emrTableCreateManyOrder");
}

// The dialog task is started and left to run; createOrderDialog itself turns away a second tap
// while a dialog is open.
void EmrTableCreateManyOrder::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) (void)createOrderDialog();
    QWidget::mouseReleaseEvent(event);
}

QCoro::Task<void> EmrTableCreateManyOrder::createOrderDialog() {
    if (dialog_) co_return;
    // The link can be destroyed while the dialog is open, for instance when the table is built
    // again, so no member may be touched after the wait before this is checked.
    const QPointer<EmrTableCreateManyOrder> self(this);
    SelectServiceCardSettings order;
    order.isOrder = true;
    if (const OrderTableContext* table = findContext<OrderTableContext>(this)) {
        // Copied, so the card keeps the patient of the moment the dialog opened and never reads
        // the context again through a pointer that may be stale by then.
        const std::optional<Patient> patient = table->patient;
        order.getPatient = [patient] { return patient; };
        order.parentId = table->parentId;
        if (!table->type.empty()) order.fromBaseType = table->type;
        order.emd = table->emd;
    } else {
        order.getPatient = [] { return std::optional<Patient>(); };
    }
    order.getPatientId = [id = patientId_] { return id; };
    // An empty visit id is left unset rather than passed on as an empty string, as with the type
    // above.
    if (!visitId_.empty()) order.visitId = visitId_;
    order.specialityId = specialityId_;
    auto* dialog = new DivavEduvAlertDialog(this, translate("Create_order"));
    dialog->setObjectName(QStringLiteral("emrTableCreateOrderDialog"));
    dialog->setBarrierDismissible(false);
    dialog->setBodyWidthFactor(0.9);
    dialog->setContentPadding(QMargins(18, 0, 18, 0));
    const QPointer<DivavEduvAlertDialog> guard(dialog);
    // Saving closes the dialog with true, the one answer that leads to onCreated_. The saved lists
    // are not needed here, since the sections load their rows again.
    order.onSave = [guard](const std::string&, const SelectServiceProvider::SavedLists&) {
        if (guard) guard->leave(QVariant(true));
    };
    dialog->addChild(new SelectServiceCard(std::move(order), dialog->body()));
    // Set before the wait, so that a tap during it returns at the top.
    dialog_ = dialog;
    const std::optional<QVariant> answer = co_await showModal(dialog);
    if (!self) co_return;
    if (answer && answer->toBool() && onCreated_) onCreated_();
}

// The section belongs to the table's state and may go before this view does, so every later use
// checks section_ first. All widgets must exist before the closing render(), which sets them
// without checking.
EmrTableSectionView::EmrTableSectionView(EmrTableSectionState& section, Options options, QWidget* parent)
    : QFrame(parent), section_(&section), options_(std::move(options)) {
    setObjectName(QStringLiteral("emrTableSection"));
    setProperty("sectionTitle", QString::fromStdString(section.title()));
    selection_ = new EmrTableSelection(this);
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    // The one pixel on the left is kept free for the line that paintEvent draws; medication has no
    // such line and needs no room for it.
    column->setContentsMargins(isMedication() ? 0 : 1, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("emrTableSectionHeader"));
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(t.space.sm);
    count_ = new QLabel(header);
    count_->setObjectName(QStringLiteral("emrTableSectionCount"));
    line->addWidget(count_);
    loading_ = new AppLoading(EnumLoading::text, {}, nullptr, header);
    loading_->setObjectName(QStringLiteral("emrTableSectionLoading"));
    line->addWidget(loading_);
    if (isMedication()) {
        auto* print = new AppTextButton(translate("Print"), [this] {
            // The prescriptions are read at the tap, so the print gets what the section holds
            // then, not what it held when the button was made.
            auto* prescriptions = dynamic_cast<EmrTablePrescriptionSection*>(section_.data());
            if (prescriptions && options_.onPrint) options_.onPrint(prescriptions->items());
        }, header);
        print->setObjectName(QStringLiteral("emrTableSectionPrint"));
        line->addWidget(print);
        line->addWidget(new AppGlyph(Glyph::print, 16, HIS_LOCAL::rowColour(), header));
    }
    line->addStretch(1);
    // Cancel and Confirm are always built, but render() shows them only while rows are being
    // selected. Confirm gets its text there too, with the number selected.
    cancel_ = new AppTextButton(translate("Cancel"), [this] { deleteCancel(); }, header);
    cancel_->setObjectName(QStringLiteral("emrTableSectionCancel"));
    line->addWidget(cancel_);
    confirm_ = new AppTextButton(QString(), [this] { (void)deleteMany(); }, header);
    confirm_->setObjectName(QStringLiteral("emrTableSectionConfirm"));
    theme::follow(confirm_, [b = confirm_] { b->setTextColor(theme::current().danger); });
    line->addWidget(confirm_);
    AppIconButton::Options foldLook;
    foldLook.color = HIS_LOCAL::rowColour();
    foldLook.iconSize = 18;
    foldLook.width = foldLook.height = 24;
    fold_ = new AppIconButton(Glyph::dropDown, {}, foldLook, header);
    // A tap on it is a tap on the header.
    fold_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button has no action of its own, so it must not take the keyboard focus either.
    fold_->setFocusPolicy(Qt::NoFocus);
    fold_->setObjectName(QStringLiteral("emrTableSectionFold"));
    line->addWidget(fold_);

    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("emrTableSectionBody"));
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    // An empty set of rows as a place holder: render() always swaps rows_ for new ones and needs
    // something in the layout to swap.
    rows_ = new LoopRow({}, {}, body_);
    bodyLayout_->addWidget(rows_);
    // The note entry sits below the rows and stays there, as render() replaces the rows in their
    // place. A new note makes the section search again.
    if (section.title() == "Notes" && !options_.readOnly) {
        const QPointer<EmrTableSectionState> state(&section);
        bodyLayout_->addWidget(new EmrNoteCreate(section.table().visitId, [state] {
            if (state) (void)state->search();
        }, body_));
    }

    panel_ = new CustomExpansionPanel({translate(section.title()) + QStringLiteral(":"), body_, !section.isCollapsed()},
                                      header, [this](bool expanded) {
                                          // Toggles only when panel and section disagree. A tap
                                          // that opens a collapsed section gives expanded = true
                                          // and isCollapsed() = true, so it toggles. When render()
                                          // sets the panel from the section, the two already agree
                                          // and nothing happens, which keeps them from driving
                                          // each other in a loop.
                                          if (section_ && section_->isCollapsed() == expanded) section_->toggleCollapsed();
                                      }, this);
    column->addWidget(panel_);

    connect(&section, &EmrTableSectionState::changed, this, &EmrTableSectionView::render);
    connect(selection_, &EmrTableSelection::changed, this, &EmrTableSectionView::render);
    // After the first frame, as the section's first load.
    QTimer::singleShot(0, this, [this] {
        // The timer is tied to this view, so a view destroyed before it fires starts no load. A
        // view built anew by its host comes through here again, which is how a refresh reloads a
        // section.
        if (section_ && section_->loads()) (void)section_->search();
    });
    render();
}

// Compares the key, not the translated title on screen, so the answer is the same in every
// language.
bool EmrTableSectionView::isMedication() const { return section_ && section_->title() == "Medication"; }

// Rows can be picked for deletion only in the two examination sections, and not at all in a
// read-only table.
bool EmrTableSectionView::isSelectable() const {
    return section_ && !options_.readOnly && (section_->title() == "Laboratory" || section_->title() == "Radiology");
}

void EmrTableSectionView::render() {
    if (!section_) return;
    const bool loading = section_->loading();
    loading_->setVisible(loading);
    count_->setVisible(!loading);
    // Counts top-level rows only: two orders with three children each show 2.
    count_->setText(QStringLiteral(" ") + QString::number(section_->rows().size()));
    cancel_->setVisible(selection_->selecting());
    confirm_->setVisible(selection_->selecting());
    confirm_->setText(translate("Confirm") + QStringLiteral(" (") + QString::number(selection_->selectedIds().size()) +
                      QStringLiteral(")"));
    fold_->setCodePoint(section_->isCollapsed() ? Glyph::chevronRight : Glyph::dropDown);
    panel_->setExpanded(!section_->isCollapsed());

    LoopRow::Options o;
    // The handlers outlive no view: each checks this pointer before it reaches back into the
    // section view.
    const QPointer<EmrTableSectionView> self(this);
    o.onTap = [self](const EmrTableModelRowLocal& row) {
        if (self) (void)self->openRow(row);
    };
    o.selectable = isSelectable();
    o.onSelect = [self](const EmrTableModelRowLocal& row) {
        if (self) self->selection_->toggle(row.id.value_or(""));
    };
    o.selected = selection_->selectedIds();
    auto* rows = new LoopRow(section_->rows(), std::move(o), body_);
    // replaceWidget hands back the old layout item, which is now the caller's to delete. The old
    // rows themselves are not deleted with it and remain a child of body_.
    delete bodyLayout_->replaceWidget(rows_, rows);
    // Out of the layout but still a child, the old rows would otherwise stay painted over the new
    // ones until they are deleted.
    rows_->hide();
    // Not deleted at once: render() can be running from a click on a select button inside these
    // very rows, through toggle() and the selection's changed signal.
    rows_->deleteLater();
    rows_ = rows;
}

// The row is taken by value because the task runs on after its caller has returned and the tapped
// row may have been replaced. What opens depends on the section's title; a title with no branch
// here, such as "Notes", opens nothing.
QCoro::Task<void> EmrTableSectionView::openRow(EmrTableModelRowLocal row) {
    if (!section_) co_return;
    const std::string id = row.id.value_or("");
    const std::optional<Json> item = section_->itemJson(id);
    // A row whose id the section has no item for does nothing when tapped.
    if (!item) co_return;
    // The title and the table are references into the section, which may be gone after a wait, so
    // they are used only before one.
    const std::string& title = section_->title();
    const OrderTableContext& table = section_->table();
    const QPointer<EmrTableSectionView> self(this);
    // The arguments are made before any wait (string literals in a braced list inside co_await
    // do not compile).
    std::optional<DialogKey<Json, Json>> dialog;
    Json arguments;
    if (title == "Laboratory" || title == "Radiology") {
        dialog = title == "Laboratory" ? orders_dialogs::kLaboratoryOrder : orders_dialogs::kRadiologyOrder;
        arguments = HIS_LOCAL::viewArguments(*item);
    } else if (title == "Medication") {
        dialog = orders_dialogs::kPrescriptionOrder;
        arguments = HIS_LOCAL::editArguments(table, *item);
    } else if (title == "Care_plan") {
        dialog = nursing_dialogs::kCarePlan;
        arguments = HIS_LOCAL::carePlanArguments(id);
    }
    // Appointments open through their own popup rather than a dialog key, and nothing is reloaded
    // afterwards.
    if (title == "Consultation") {
        co_await PopupFactory::showAppointmentDetails(this, Appointment::fromJson(*item));
    } else if (dialog) {
        const std::optional<Json> saved = co_await openDialog(*dialog, arguments);
        // The prescription frame's onChanged: the section loads again.
        if (*dialog == orders_dialogs::kPrescriptionOrder && self && self->section_ && HIS_LOCAL::isCreation(saved))
            (void)self->section_->search();
    }
}

// The selection carries out the deletion and tells whether it happened; if not, the section is
// left as it is. The view may have gone during the wait, hence the check before the search.
QCoro::Task<void> EmrTableSectionView::deleteMany() {
    if (!section_) co_return;
    const QPointer<EmrTableSectionView> self(this);
    const bool deleted = co_await selection_->deleteMany(section_->table().visitId);
    // The frame's onDeleted: the plain section loads again.
    if (deleted && self && self->section_) (void)self->section_->search();
}

void EmrTableSectionView::deleteCancel() { selection_->cancel(); }

void EmrTableSectionView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (isMedication()) return;
    QPainter painter(this);
    // A line one pixel wide down the full height, in the margin the constructor left free. Drawn
    // by each section of the right column, it parts that column from medication.
    painter.fillRect(QRect(0, 0, 1, height()), QColor::fromRgba(theme::order_table::columnBorder));
}

EmrTable::EmrTable(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emrTable"));
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // The scope is searched for among the parents, so the table must be created beneath it.
    // Without one the table is built from an empty context and follows nothing.
    auto* scope = findContextScope<OrderTableContext>(this);
    scope_ = scope;
    if (scope) {
        // A new visit or patient makes a new table; other changes go to the sections.
        connect(scope, &ContextScopeBase::changed, this, &EmrTable::build);
        connect(scope, &ContextScopeBase::updated, this, &EmrTable::follow);
    }
    build();
}

// Answers a copy of the scope's present value, or an empty context when there is no scope or it
// has been destroyed.
OrderTableContext EmrTable::context() const {
    const auto* scope = dynamic_cast<ContextScope<OrderTableContext>*>(scope_.data());
    return scope ? scope->value() : OrderTableContext();
}

// Makes the whole table, the first time and again whenever the old one no longer fits. The old
// card and state are released with deleteLater, since the call may come from a signal they are
// still involved in.
void EmrTable::build() {
    if (card_) card_->deleteLater();
    if (state_) state_->deleteLater();
    // The entries point at hosts under the old card, so they go before anything can look them up.
    hosts_.clear();
    const OrderTableContext table = context();
    // Remembered because the links and section options below are fixed at build time; follow()
    // compares them to tell when only a new build will do.
    readOnly_ = table.readOnly;
    episodeId_ = table.episodeId;
    state_ = new EmrTableState(table, this);
    // Beside the title while they fit, wrapping under each other where the card is narrow.
    actions_ = new WrappingRow(theme::current().space.lg);
    actions_->setObjectName(QStringLiteral("emrTableActions"));
    card_ = new AppCard(nullptr, translate("Orders"), actions_, theme::cardPadding(), this);
    card_->setObjectName(QStringLiteral("emrTableCard"));
    // Must come after state_ and actions_ are set: the print link reads the state's visit at once
    // and connects to it.
    buildActions();

    auto* columns = new QWidget(card_);
    columns->setObjectName(QStringLiteral("emrTableColumns"));
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    const QPointer<EmrTable> self(this);
    EmrTableSectionView::Options options;
    options.readOnly = table.readOnly;
    options.onPrint = [self](const std::vector<Prescription>& prescriptions) {
        if (self) (void)self->printPrescriptions(prescriptions);
    };
    for (auto* section : state_->sections()) {
        const QPointer<EmrTableSectionState> state(section);
        // The host keeps the recipe for the view, so it can make a fresh one for the same section.
        // The options are copied in, which is why a change of readOnly needs a new build.
        auto* host = new RebuildHost(
            [state, options](QWidget* parent) -> QWidget* {
                return state ? new EmrTableSectionView(*state, options, parent) : nullptr;
            },
            state_->refreshKey(section->title()), columns);
        host->setObjectName(QStringLiteral("emrTableSectionHost"));
        hosts_[section->title()] = host;
        (section->title() == "Medication" ? left : right)->addWidget(host);
    }
    // The stretches take up the spare height, so the sections of the shorter column stay at the
    // top instead of spreading out.
    left->addStretch(1);
    right->addStretch(1);
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    row->setAlignment(Qt::AlignTop);
    card_->setChild(columns);
    layout_->addWidget(card_);

    connect(state_, &EmrTableState::refreshed, this, [this] {
        // Hands each host the present key of its section; a changed key is what asks for a new
        // view and with it a new load.
        for (const auto& [title, host] : hosts_) host->setRevision(state_->refreshKey(title));
    });
    (void)state_->getVisit();
}

// Fills the link row. A read-only table offers the follow-up, if there is an episode, and the
// print; the links that create orders, prescriptions and care plans are left out.
void EmrTable::buildActions() {
    FlowLayout* row = actions_->flow();
    while (QLayoutItem* item = row->takeAt(0)) {
        // Taking an item out of the layout frees neither it nor its widget: the item is deleted
        // here, the widget later, in case one of its own events is being handled.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const OrderTableContext table = context();
    const QPointer<EmrTable> self(this);
    // Copied into each link's callback, it checks that the table and its state still exist, as a
    // dialog may answer after either is gone.
    auto refresh = [self](std::initializer_list<std::string_view> names) {
        if (self && self->state_) self->state_->refresh(names);
    };
    // Depends on the episode alone, so it is offered in a read-only table too.
    if (table.episodeId) row->addWidget(new CreateFollowUp([refresh] { refresh({"Consultation"}); }, actions_));
    if (!table.readOnly) {
        row->addWidget(new PrescriptionOrderCreate([refresh] { refresh({"Medication"}); }, table.patientId,
                                                   table.visitId, actions_));
        row->addWidget(new EmrEmdCreatePrescription(actions_));
        // One dialog can create orders of several kinds, so all three sections they may land in
        // are refreshed.
        row->addWidget(new EmrTableCreateManyOrder(table.visitId, table.patientId, table.specialityId,
                                                   [refresh] { refresh({"Laboratory", "Radiology", "Consultation"}); },
                                                   actions_));
        // The episode once the visit has been read.
        row->addWidget(new CarePlanOrderCreate(
            [refresh] { refresh({"Care_plan"}); }, table.visitId, table.patientId,
            [self]() -> std::optional<std::string> {
                // Asked for at the time of use and taken from the state's visit, not from the
                // context; until that visit has been read the answer is nothing.
                const auto* visit = self && self->state_ && self->state_->visit() ? &*self->state_->visit() : nullptr;
                return visit ? visit->episodeId : std::nullopt;
            },
            actions_));
    }
    // The medication section is looked up when the print is opened, so it gets the prescriptions
    // of that moment; without the section the list is empty.
    auto* print = new EmrPrintWidget(table.patientId, [self]() {
        auto* section = self && self->state_ ? self->state_->section("Medication") : nullptr;
        auto* prescriptions = dynamic_cast<EmrTablePrescriptionSection*>(section);
        return prescriptions ? prescriptions->items() : std::vector<Prescription>{};
    }, actions_);
    print->setVisit(state_->visit());
    // Brings in the visit once it is read, as it may still be missing when the link is built. With
    // the link as receiver, the connection ends when the link is destroyed.
    connect(state_, &EmrTableState::visitChanged, print, [this, print] { print->setVisit(state_->visit()); });
    row->addWidget(print);
}

// Takes in a context change that keeps the table. A changed readOnly or episode leads to a full
// build, for instance when a completed visit turns the table read-only; anything else goes to the
// state, and the views stay.
void EmrTable::follow() {
    if (!state_) return;
    const OrderTableContext table = context();
    if (table.readOnly != readOnly_ || table.episodeId != episodeId_) {
        // What may be created changed: the table is built again.
        build();
        return;
    }
    // False from the state ends it here; otherwise only the consultations are searched again, on
    // the next turn of the event loop, and only if that section still exists by then.
    if (!state_->setTable(table)) return;
    QPointer<EmrTableConsultationSection> consultation = state_->consultation();
    QTimer::singleShot(0, this, [consultation] {
        if (consultation) (void)consultation->search();
    });
}

// In the order of the state's sections, not of the map. A host that holds no view at the moment is
// passed over, so the list can be shorter than the sections.
std::vector<EmrTableSectionView*> EmrTable::sectionViews() const {
    std::vector<EmrTableSectionView*> views;
    if (!state_) return views;
    for (auto* section : state_->sections()) {
        const auto it = hosts_.find(section->title());
        if (it == hosts_.end()) continue;
        if (auto* view = qobject_cast<EmrTableSectionView*>(it->second->child())) views.push_back(view);
    }
    return views;
}

// Null for a title the table does not have, and also while its host holds no view.
EmrTableSectionView* EmrTable::sectionView(std::string_view title) const {
    const auto it = hosts_.find(title);
    return it == hosts_.end() ? nullptr : qobject_cast<EmrTableSectionView*>(it->second->child());
}

// Goes through the state's refresh, as the links do, rather than searching the section directly.
void EmrTable::reload(std::string_view title) {
    if (state_) state_->refresh({title});
}

// Takes the list by value, because the task outlives the call that started it. The document is
// made in full before it is handed to the printer step.
QCoro::Task<void> EmrTable::printPrescriptions(std::vector<Prescription> prescriptions) {
    print::PdfOutcome document = co_await print::getPrescriptionPdf(std::move(prescriptions));
    co_await print::printDocument(QStringLiteral("prescription"), std::move(document));
}

} // namespace his

#include "moc_emr_table.cpp"
