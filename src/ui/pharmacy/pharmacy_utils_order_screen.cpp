/*
 * Shows an orders grid and a dialog for choosing drugs with quantities. In the dialog the controls
 * only pass input to the model: search text, added and removed drugs, typed quantities. The
 * model's changed signal then drives the display, giving two rebuild hosts new revision numbers so
 * that they call buildItems() and buildSelected(). The two lists run on separate counters, one
 * kept by the dialog and one by the model.
 */
#include "ui/pharmacy/pharmacy_utils_order_screen.h"

#include <memory>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/rebuild_host.h"
#include "ui/pharmacy/titled_grid_page.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;

TableColumns orderColumns() {
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {1, readOnlyColumn("dateCreated", "Ordered_date", K::date)},
        {2, readOnlyColumn("location/name", "Department", K::string)},
        {3, readOnlyColumn("creatorUser/fullName", "Ordered_by", K::string)},
        {4, readOnlyColumn("approvedByPractitioner/fullName", "Confirmed_by", K::string)},
        {5, readOnlyColumn("status", "Status", K::status)},
        {6, readOnlyColumn("receivedBy", "Received_by", K::string)},
    };
}

// lineIn() adds to the layout installed here, so a list needs this setup before lines are put in
// it.
QWidget* listColumn(QWidget* parent) {
    auto* list = new QWidget(parent);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.sm);
    return list;
}

// Returns the row layout, not the line widget; callers get the widget back through parentWidget()
// and make it the parent of their controls.
QHBoxLayout* lineIn(QWidget* list) {
    auto* line = new QWidget(list);
    line->setObjectName(QStringLiteral("suppliesOrderLine"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    list->layout()->addWidget(line);
    return row;
}

// Only the first line gets the label, which then serves as a heading for the lines under it.
AppFormField* nameField(QWidget* parent, const QString& name, bool first) {
    AppFormField::Options o;
    o.label = first ? translate("Name") : QString();
    o.initialValue = name;
    o.readOnly = true;
    auto* field = new AppFormField(std::move(o), nullptr, parent);
    field->setObjectName(QStringLiteral("suppliesOrderName"));
    // The field may have no clear button, hence the null test; a read-only name must not offer
    // one.
    if (QWidget* clear = field->clearButton()) clear->hide();
    return field;
}

} // namespace HIS_LOCAL
} // namespace

PharmacyUtilsOrderCreateDialog::PharmacyUtilsOrderCreateDialog(QWidget* parent)
    : DivavEduvAlertDialog(parent, translate("Create")) {
    setObjectName(QStringLiteral("pharmacyUtilsOrderCreateDialog"));
    setBodyWidthFactor(0.8);
    AppFormField::Options search;
    search.label = translate("Search");
    search.hintText = translate("search");
    search.onChanged = [this](const QString& text) { model_.setSearchText(text); };
    search_ = new AppFormField(std::move(search), nullptr, body());
    search_->setObjectName(QStringLiteral("suppliesOrderSearch"));
    addChild(search_);

    auto* cards = new QWidget(body());
    auto* row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* itemsCard = new AppCard(nullptr, translate("Items"), nullptr, theme::cardPadding(), cards);
    itemsCard->setObjectName(QStringLiteral("suppliesOrderItemsCard"));
    items_ = new RebuildHost([this](QWidget* p) { return buildItems(p); }, revision_, itemsCard);
    itemsCard->setChild(items_);
    // Both cards have stretch 1 and so share the width equally; the top alignment keeps the
    // shorter one from being stretched to the height of the other.
    row->addWidget(itemsCard, 1, Qt::AlignTop);
    auto* selectedCard = new AppCard(nullptr, translate("Selected"), nullptr, theme::cardPadding(), cards);
    selectedCard->setObjectName(QStringLiteral("suppliesOrderSelectedCard"));
    // Starts from the model's own counter, so the comparison in the changed handler sees a
    // difference only after a later change of the choice.
    selected_ = new RebuildHost([this](QWidget* p) { return buildSelected(p); }, model_.selectionRevision(), selectedCard);
    selectedCard->setChild(selected_);
    row->addWidget(selectedCard, 1, Qt::AlignTop);
    addChild(cards);

    // No supplies-order endpoint exists: nothing here pretends an order was made.
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("suppliesOrderCancel"));
    setActions({cancel});

    // Connected after both hosts exist, because the handler uses items_ and selected_ without a
    // null test.
    connect(&model_, &SuppliesOrderModel::changed, this, [this] {
        ++revision_;
        // The items are rebuilt on every change, not just after a search, because their plus
        // buttons also depend on what is chosen.
        items_->setRevision(revision_);
        // The chosen lines are built again only when the choice changed, so a quantity being
        // typed keeps its field while searches answer.
        if (model_.selectionRevision() > selected_->revision()) selected_->setRevision(model_.selectionRevision());
        // The zero timer runs once control is back in the event loop, so the body is measured
        // after this handler has finished. With the dialog as context object, the call is dropped
        // if the dialog is destroyed first.
        QTimer::singleShot(0, this, [this] { growBodyWithContent(0.85); });
    });
    QTimer::singleShot(0, this, [this] { growBodyWithContent(0.85); });
}

// Each build makes a new list widget, so ask again after a model change instead of keeping the
// pointer.
QWidget* PharmacyUtilsOrderCreateDialog::itemsList() const { return items_->child(); }
QWidget* PharmacyUtilsOrderCreateDialog::selectedList() const { return selected_->child(); }

QWidget* PharmacyUtilsOrderCreateDialog::buildItems(QWidget* parent) {
    QWidget* list = HIS_LOCAL::listColumn(parent);
    list->setObjectName(QStringLiteral("suppliesOrderItems"));
    bool first = true;
    for (const Drug& drug : model_.drugs()) {
        QHBoxLayout* line = HIS_LOCAL::lineIn(list);
        QWidget* host = line->parentWidget();
        line->addWidget(HIS_LOCAL::nameField(host, QString::fromStdString(drug.name.value_or(std::string())), first), 1);
        first = false;
        // The lambda holds its own copy of the drug, since the model's list can change while the
        // button still exists.
        auto* add = new AppIconButton(Glyph::plus, [this, drug] { model_.addService(drug); }, host);
        add->setObjectName(QStringLiteral("suppliesOrderAdd"));
        add->setFixedWidth(40);
        // A chosen drug keeps its line but not its button, so it can't be added twice from here;
        // the layout gives the freed width to the name.
        add->setVisible(!model_.isSelected(SuppliesOrderModel::erpIdOf(drug)));
        line->addWidget(add, 0, Qt::AlignBottom);
    }
    return list;
}

// The model's pairs hold just an id and a quantity, so the name is looked up by id. With two
// chosen drugs, the first line has labels over both fields and the second has none.
QWidget* PharmacyUtilsOrderCreateDialog::buildSelected(QWidget* parent) {
    QWidget* list = HIS_LOCAL::listColumn(parent);
    list->setObjectName(QStringLiteral("suppliesOrderSelected"));
    bool first = true;
    for (const auto& [id, quantity] : model_.quantities()) {
        QHBoxLayout* line = HIS_LOCAL::lineIn(list);
        QWidget* host = line->parentWidget();
        line->addWidget(HIS_LOCAL::nameField(host, model_.nameOf(id), first), 1);
        AppFormField::Options q;
        q.label = first ? translate("Quantiy") : QString();
        q.initialValue = QString::number(quantity);
        // Both callbacks capture this copy, so they hold no reference into the model's container,
        // which may change while the line is shown.
        const std::int64_t chosen = id;
        q.onChanged = [this, chosen](const QString& text) { model_.setQuantity(chosen, text); };
        auto* amount = new AppFormField(std::move(q), nullptr, host);
        amount->setObjectName(QStringLiteral("suppliesOrderQuantity"));
        amount->setFixedWidth(100);
        line->addWidget(amount);
        // Cleared only here because the name and the quantity both read it; clearing it after the
        // name would lose the quantity's label.
        first = false;
        auto* remove = new AppIconButton(Glyph::remove, [this, chosen] { model_.removeService(chosen); }, host);
        remove->setObjectName(QStringLiteral("suppliesOrderRemove"));
        line->addWidget(remove, 0, Qt::AlignBottom);
    }
    return list;
}

PharmacyUtilsOrderScreen::PharmacyUtilsOrderScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pharmacyUtilsOrderScreen"));
    const TitledGridPage page = buildTitledGridPage(
        this, QStringLiteral("pharmacyUtilsOrder"), translate("Orders"), translate("Create"),
        QStringLiteral("pharmacyUtilsOrderCreate"), [this]() -> QCoro::Task<void> { co_await showCreateDialog(); },
        HIS_LOCAL::orderColumns());
    create_ = page.button;
    table_ = page.table;
}

// Each call makes a new dialog with its own model, so a choice from an earlier opening is not
// carried over.
QCoro::Task<void> PharmacyUtilsOrderScreen::showCreateDialog() {
    (void)co_await showModalBool(new PharmacyUtilsOrderCreateDialog(this));
}

} // namespace his

#include "moc_pharmacy_utils_order_screen.cpp"
