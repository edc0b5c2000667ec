/*
 * Puts a prescription form on top of a provider that holds the data and signals each change. Every
 * change runs render, which redoes the tablet list each time, but the field row only when its key
 * differs and the chosen rows only when their ids differ, so a field being typed into is not
 * replaced. Inputs write straight into the provider through callbacks. Saving waits for the
 * provider and closes with true on success, and the registration function opens the dialog from
 * JSON arguments.
 */
#include "ui/orders/emd_prescription_create_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>

#include "core/app/dialogs/orders_dialogs.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/form_scope.h"
#include "ui/common/screen_ports.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The receipt and prescription types, each by the number it is sent as.
constexpr std::pair<int, const char*> kReceiptTypeTextKeys[] = {{1, "With_emd"}, {0, "Without_emd"}};
constexpr std::pair<int, const char*> kPrescriptionTypeTextKeys[] = {
    {1, "Prescription_prescription"},
    {2, "Prescription_psychotropic"},
    {3, "Prescription_non_prescription"},
    {4, "Prescription_narcotics"},
};

// The array length is deduced, so a table can grow without a count to maintain. Each item's value
// is the number as text: {1, "With_emd"} gives "1", the form in which the receipt type is compared
// later.
template <std::size_t N> std::vector<DropdownItem> itemsOf(const std::pair<int, const char*> (&keys)[N]) {
    std::vector<DropdownItem> items;
    for (const auto& [value, key] : keys) items.emplace_back(translate(key), QString::number(value));
    return items;
}

// A count typed into a row: empty "Required", not an integer "Must_be_number", else above 0.
std::optional<QString> countMessage(const std::optional<QString>& text) {
    const QString t = text.value_or(QString());
    if (t.isEmpty()) return translate("Required");
    bool ok = false;
    // The conversion also fails for a number beyond 64 bits and for "1.5", so both get the same
    // message as letters do.
    const qlonglong n = t.toLongLong(&ok);
    if (!ok) return translate("Must_be_number");
    if (n <= 0) return translate("Must_be_above_zero");
    return std::nullopt;
}

// Turns unreadable text into 0, a count that countMessage refuses. Typing "12" and then "a"
// therefore hands the provider 12 and then 0, so the earlier number does not linger behind a bad
// text.
std::int64_t countOf(const QString& text) {
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? n : 0;
}

QString textOf(const std::optional<std::string>& text) { return QString::fromStdString(text.value_or("")); }

// Makes a named widget with a margin-free row or column layout. Callers cast layout() to
// QHBoxLayout or QVBoxLayout without a check, so the cast must match the horizontal flag given
// here.
QWidget* box(QWidget* parent, const char* name, bool horizontal, int spacing) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromUtf8(name));
    // The two branches have different pointer types; casting one to the base gives the conditional
    // a common type.
    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(w)) : new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return w;
}

// Returns the scroll area and, through content, the inner column that tiles are put into. Fill
// that column with appendToList and empty it with clearList, since both count on its last item
// being the stretch.
QScrollArea* scrollList(QWidget* parent, const char* name, QWidget** content) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QString::fromUtf8(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    *content = box(scroll->viewport(), "emdPrescriptionListContent", false, theme::current().space.sm);
    // The stretch stays last and takes the spare height, so a short list sits at the top instead
    // of spreading out.
    static_cast<QVBoxLayout*>((*content)->layout())->addStretch();
    scroll->setWidget(*content);
    return scroll;
}

// Later: the button whose press rebuilds the list may still be in its own handler.
void retire(QWidget* w) {
    // The widget lives on until the event loop deletes it, so without hiding it would still be
    // drawn beside its replacement.
    w->hide();
    w->deleteLater();
}

void clearList(QWidget* content) {
    auto* layout = static_cast<QVBoxLayout*>(content->layout());
    // Stops at one item, the closing stretch, which has to survive for the next appendToList.
    while (layout->count() > 1) {
        // takeAt gives up the layout item but not the widget inside it, so the item is deleted
        // here and the widget is retired separately.
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* w = item->widget()) retire(w);
        delete item;
    }
}

void appendToList(QWidget* content, QWidget* item) {
    auto* layout = static_cast<QVBoxLayout*>(content->layout());
    // Inserts just before the stretch: the first tile finds a count of 1 and goes to index 0, the
    // third finds 3 and goes to index 2, which keeps the tiles in calling order.
    layout->insertWidget(layout->count() - 1, item);
}

} // namespace HIS_LOCAL
} // namespace

EmdPrescriptionCreateDialog::EmdPrescriptionCreateDialog(QWidget* parent, std::string visitId, std::string regNo,
                                                         Json data)
    : DivavEduvAlertDialog(parent), provider_(std::move(visitId), std::move(regNo), std::move(data), this) {
    setObjectName(QStringLiteral("emdPrescriptionCreateDialog"));
    setBodyWidthFactor(1.0);
    const auto& t = theme::current();

    // The host is a lasting slot above the cards. The row inside it can be replaced later without
    // losing its place in the dialog.
    fieldRowHost_ = HIS_LOCAL::box(body(), "emdPrescriptionFieldRowHost", false, 0);
    addChild(fieldRowHost_);
    QWidget* cards = HIS_LOCAL::box(body(), "emdPrescriptionCards", true, t.space.lg);
    cards->layout()->addWidget(buildTabletsCard(cards));
    cards->layout()->addWidget(buildSelectedCard(cards));
    addChild(cards);

    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
    cancel->setObjectName(QStringLiteral("emdPrescriptionCancel"));
    auto* saveButton = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> { co_await save(); }, this);
    saveButton->setObjectName(QStringLiteral("emdPrescriptionSave"));
    setActions({cancel, saveButton});
    setDefaultButton(saveButton);

    connect(&provider_, &EmdPrescriptionCreateProvider::changed, this, [this] { render(); });
    applyListHeights();
    // The first render fills everything. It needs the host, the total label and both list columns,
    // so it comes after they are built.
    render();
}

// Replaces the whole row, because the receipt type decides which fields exist: a category without
// "1", a diagnosis with it. The dropdowns take their selection from the provider, so it survives
// the rebuild.
void EmdPrescriptionCreateDialog::buildFieldRow() {
    if (fieldRow_) {
        fieldRowHost_->layout()->removeWidget(fieldRow_);
        // The dropdown whose callback led to this rebuild may sit in the old row, so the row is
        // not deleted on the spot.
        HIS_LOCAL::retire(fieldRow_);
    }
    const auto& t = theme::current();
    fieldRow_ = HIS_LOCAL::box(fieldRowHost_, "emdPrescriptionFieldRow", true, t.space.lg);
    fieldRowHost_->layout()->addWidget(fieldRow_);
    const bool withEmd = provider_.receiptType() == u"1";

    AppDropdown::Options type;
    type.label = translate("Type");
    type.selectedValue = provider_.receiptType();
    // Clearing is switched off and the callback drops an empty report, so this dropdown cannot
    // leave the form without a receipt type.
    type.canClear = false;
    type.width = 200;
    auto* receipt = new AppDropdown(HIS_LOCAL::itemsOf(HIS_LOCAL::kReceiptTypeTextKeys),
                                    [this](const std::optional<QString>& v) {
                                        if (v) provider_.setReceiptType(*v);
                                    },
                                    type, nullptr, fieldRow_);
    receipt->setObjectName(QStringLiteral("emdPrescriptionReceiptType"));
    fieldRow_->layout()->addWidget(receipt);

    if (!withEmd) {
        std::vector<DropdownItem> categories;
        for (const auto& c : provider_.categories())
            categories.emplace_back(QString::fromStdString(c.categoryName), QString::fromStdString(c.categoryId));
        AppDropdown::Options o;
        o.label = translate("Category");
        o.selectedValue = provider_.categoryId();
        o.width = 260;
        // A cleared category reaches the provider as an empty string, whereas a cleared
        // prescription type is passed on as no value.
        auto* category = new AppDropdown(std::move(categories),
                                         [this](const std::optional<QString>& v) { provider_.setCategory(v.value_or(QString())); },
                                         o, nullptr, fieldRow_);
        category->setObjectName(QStringLiteral("emdPrescriptionCategory"));
        fieldRow_->layout()->addWidget(category);
    }

    AppDropdown::Options p;
    p.label = translate("Prescription_type");
    p.selectedValue = provider_.prescriptionType();
    p.width = 220;
    auto* prescriptionType = new AppDropdown(HIS_LOCAL::itemsOf(HIS_LOCAL::kPrescriptionTypeTextKeys),
                                             [this](const std::optional<QString>& v) { provider_.setPrescriptionType(v); },
                                             p, nullptr, fieldRow_);
    prescriptionType->setObjectName(QStringLiteral("emdPrescriptionType"));
    fieldRow_->layout()->addWidget(prescriptionType);

    if (withEmd) {
        AppAutoCompleteAsync::Options d;
        d.label = translate("Diagnosis");
        d.search = [](QString text) { return AutoCompleteFunctions::searchICD10(std::move(text)); };
        d.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* {
            return new AsyncIcdListTile(value, typed);
        };
        d.onSelected = [this](const AutocompleteItem& item) { provider_.onChangeDiagnose(item.value); };
        auto* diagnosis = new AppAutoCompleteAsync(std::move(d), nullptr, fieldRow_);
        diagnosis->setObjectName(QStringLiteral("emdPrescriptionDiagnosis"));
        fieldRow_->layout()->addWidget(diagnosis);
        // The diagnosis field takes the width the fixed dropdowns leave over.
        static_cast<QHBoxLayout*>(fieldRow_->layout())->setStretchFactor(diagnosis, 1);
    } else {
        // With no field to grow, the stretch takes up the spare width and keeps the dropdowns
        // together at the start of the row.
        static_cast<QHBoxLayout*>(fieldRow_->layout())->addStretch();
    }
}

QWidget* EmdPrescriptionCreateDialog::buildTabletsCard(QWidget* parent) {
    auto* card = new AppCard(nullptr, translate("Tablets"), nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("emdPrescriptionTabletsCard"));
    QWidget* content = HIS_LOCAL::box(card, "emdPrescriptionTabletsColumn", false, theme::current().space.md);
    total_ = new QLabel(content);
    total_->setObjectName(QStringLiteral("emdPrescriptionTotal"));
    content->layout()->addWidget(total_);
    AppFormField::Options s;
    s.label = translate("search");
    s.onChanged = [this](const QString& text) { provider_.setSearchText(text); };
    auto* search = new AppFormField(std::move(s), nullptr, content);
    search->setObjectName(QStringLiteral("emdPrescriptionSearch"));
    content->layout()->addWidget(search);
    // This call also sets tabletsBox_, the column renderTablets empties and refills.
    tabletsScroll_ = HIS_LOCAL::scrollList(content, "emdPrescriptionTablets", &tabletsBox_);
    content->layout()->addWidget(tabletsScroll_);
    card->setChild(content);
    return card;
}

QWidget* EmdPrescriptionCreateDialog::buildSelectedCard(QWidget* parent) {
    auto* card = new AppCard(nullptr, translate("Selected_tablets"), nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("emdPrescriptionSelectedCard"));
    rowsScroll_ = HIS_LOCAL::scrollList(card, "emdPrescriptionSelected", &rowsBox_);
    card->setChild(rowsScroll_);
    return card;
}

// Brings the widgets in line with the provider after each change. Each part decides for itself how
// much to rebuild, so calling this more often than needed is harmless to typed input.
void EmdPrescriptionCreateDialog::render() {
    const bool withEmd = provider_.receiptType() == u"1";
    // The key names what the row's make-up depends on. Without "1" it includes the number of
    // categories, so when a list of 12 arrives the key goes from "0:0" to "0:12" and the dropdown
    // is made again with its items.
    const QString key = withEmd ? QStringLiteral("1")
                                : QStringLiteral("0:%1").arg(provider_.categories().size());
    // The stored key starts empty and a computed one never is, so the first render builds the row.
    if (key != fieldRowKey_) {
        fieldRowKey_ = key;
        buildFieldRow();
    }
    total_->setText(translate("Total") + QStringLiteral(": ") + QString::number(provider_.tablets().size()));
    renderTablets();
    renderRows();
}

void EmdPrescriptionCreateDialog::renderTablets() {
    // The tiles are made anew on every change, since choosing or removing a drug also decides
    // which of them carry an add button.
    HIS_LOCAL::clearList(tabletsBox_);
    for (const auto& tablet : provider_.tablets()) HIS_LOCAL::appendToList(tabletsBox_, tabletTile(tablet, tabletsBox_));
}

QWidget* EmdPrescriptionCreateDialog::tabletTile(const EmdDrugTablet& tablet, QWidget* parent) {
    const auto& t = theme::current();
    QWidget* tile = HIS_LOCAL::box(parent, "emdPrescriptionTablet", true, t.space.md);
    QWidget* texts = HIS_LOCAL::box(tile, "emdPrescriptionTabletTexts", false, t.space.xs);
    auto* name = new QLabel(HIS_LOCAL::textOf(tablet.shownName()), texts);
    name->setObjectName(QStringLiteral("emdPrescriptionTabletName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    texts->layout()->addWidget(name);
    texts->layout()->addWidget(new QLabel(translate("Dose") + QStringLiteral(": ") + HIS_LOCAL::textOf(tablet.tbltSizeMixture), texts));
    // A drug without the discount flag is shown as "No".
    texts->layout()->addWidget(new QLabel(QStringLiteral("Хөнгөлөлтөөр олгогдох эсэх: ") +
                                              translate(tablet.tbltIsDiscount.value_or(false) ? "Yes" : "No"),
                                          texts));
    tile->layout()->addWidget(texts);
    static_cast<QHBoxLayout*>(tile->layout())->setStretchFactor(texts, 1);
    // A drug already chosen gets no add button, so it cannot be added a second time from this
    // list.
    if (!provider_.isSelected(tablet)) {
        // The handler keeps its own copy of the drug, so it does not depend on the provider's
        // list, which may change while the tile exists.
        auto* add = new AppIconButton(Glyph::plus, [this, tablet] { provider_.addTablet(tablet); }, tile);
        add->setObjectName(QStringLiteral("emdPrescriptionAdd"));
        tile->layout()->addWidget(add);
    }
    return tile;
}

// Rebuilds the chosen rows only when the sequence of ids changes. Typing a count alters a row but
// not its id, so the fields keep their cursor and text.
void EmdPrescriptionCreateDialog::renderRows() {
    std::vector<std::int64_t> ids;
    // A row without an id takes part in the comparison as -1.
    for (const auto& row : provider_.rows()) ids.push_back(row.tbltId.value_or(-1));
    // An empty list equals the initial empty shownRowIds_, so the flag is what lets the first call
    // through to create the form.
    if (rowsBuilt_ && ids == shownRowIds_) return;
    rowsBuilt_ = true;
    shownRowIds_ = ids;
    HIS_LOCAL::clearList(rowsBox_);
    // The old fields were given this form and are themselves only deleted later, so the form is
    // also left to the event loop.
    if (rowsForm_) rowsForm_->deleteLater();
    // The new form must stand before the loop, because rowTile hands it to each count field.
    rowsForm_ = new FormScope(this);
    for (int i = 0; i < static_cast<int>(provider_.rows().size()); ++i)
        HIS_LOCAL::appendToList(rowsBox_, rowTile(i, provider_.rows()[i], rowsBox_));
}

// Builds one row whose handlers address the provider by index. That holds because any shift in the
// ids rebuilds all rows: with ids 7 and 9, removing 7 leaves 9 alone, and its new handlers use
// index 0 instead of 1.
QWidget* EmdPrescriptionCreateDialog::rowTile(int index, const EmdPrescriptionCreateProvider::Row& row, QWidget* parent) {
    const auto& t = theme::current();
    QWidget* tile = HIS_LOCAL::box(parent, "emdPrescriptionRow", true, t.space.md);
    const bool first = index == 0;
    const auto field = [&](const char* label, const char* name, std::optional<QString> value, bool editable,
                           std::function<void(const QString&)> onChanged) {
        AppFormField::Options o;
        // Only the first row carries labels, which then serve as headings for the columns below.
        if (first) o.label = translate(label);
        o.initialValue = std::move(value);
        o.readOnly = !editable;
        if (editable) o.validators = {HIS_LOCAL::countMessage};
        o.onChanged = std::move(onChanged);
        // The read-only name stays outside the form and has no validator; only the two counts are
        // checked.
        auto* f = new AppFormField(std::move(o), editable ? rowsForm_ : nullptr, tile);
        f->setObjectName(QString::fromUtf8(name));
        tile->layout()->addWidget(f);
        return f;
    };
    // A missing count leaves the field empty, not at 0, so validation reports it as required.
    const auto count = [](const std::optional<std::int64_t>& n) {
        return n ? std::optional<QString>(QString::number(*n)) : std::nullopt;
    };
    QWidget* name = field("Name", "emdPrescriptionRowName", HIS_LOCAL::textOf(row.name), false, nullptr);
    static_cast<QHBoxLayout*>(tile->layout())->setStretchFactor(name, 2);
    field("Daily_count", "emdPrescriptionDailyCount", count(row.dailyCount), true,
          [this, index](const QString& text) { provider_.onChangeDailyCount(index, HIS_LOCAL::countOf(text)); });
    field("Total_days", "emdPrescriptionTotalDays", count(row.totalDays), true,
          [this, index](const QString& text) { provider_.onChangeTotalDays(index, HIS_LOCAL::countOf(text)); });
    auto* remove = new AppIconButton(Glyph::bin, [this, index] { provider_.removeTablet(index); }, tile);
    remove->setObjectName(QStringLiteral("emdPrescriptionRemove"));
    tile->layout()->addWidget(remove);
    return tile;
}

void EmdPrescriptionCreateDialog::showRowMessages() {
    // Validating the form makes each count field show its own message; the result is not needed
    // here.
    if (rowsForm_) rowsForm_->validate();
}

QCoro::Task<void> EmdPrescriptionCreateDialog::save() {
    // The dialog can be destroyed while the save is awaited, so it is reached through a guarded
    // pointer afterwards.
    const QPointer<EmdPrescriptionCreateDialog> self(this);
    const bool saved = co_await provider_.save();
    // A failed save leaves the dialog open with its input intact.
    if (saved && self) leave(QVariant(true));
}

void EmdPrescriptionCreateDialog::hostResized(const QSize& size) {
    DivavEduvAlertDialog::hostResized(size);
    applyListHeights();
}

// Gives both lists the same height: the window's less 400, but at least 100. A window of 900 gives
// 500, one of 450 would give 50 and is raised to 100, and without a host window 800 is assumed,
// giving 400.
void EmdPrescriptionCreateDialog::applyListHeights() {
    const int windowHeight = hostWindow() ? hostWindow()->height() : 800;
    const int h = qMax(100, windowHeight - 400);
    if (tabletsScroll_) tabletsScroll_->setFixedHeight(h);
    if (rowsScroll_) rowsScroll_->setFixedHeight(h);
}

void registerEmdPrescriptionDialog(DialogRegistry& dialogs) {
    dialogs.add(orders_dialogs::kEmdPrescription, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        // A missing key, a value that is no string, or arguments that are no object all give an
        // empty string.
        const auto text = [&](const char* key) {
            const auto it = arguments.is_object() ? arguments.find(key) : arguments.end();
            return it != arguments.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        const auto data = arguments.is_object() && arguments.contains("data") ? arguments["data"] : Json::object();
        // The arguments are held by reference, so they are read into the dialog before the wait
        // begins and not touched after it.
        const auto answer = co_await showModal(new EmdPrescriptionCreateDialog(parent, text("visitId"), text("regNo"), data));
        // Only a true answer, as left by a successful save, is returned as a value; every other
        // way of closing gives none.
        if (answer && answer->toBool()) co_return Json(true);
        co_return std::nullopt;
    });
}

} // namespace his

#include "moc_emd_prescription_create_dialog.cpp"
