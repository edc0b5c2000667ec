/*
 * Presents one laboratory catalogue as a grid with popups for adding, changing and deleting rows.
 * One class serves the different catalogues: LabCatalogue supplies columns, fetch, fields and
 * layout choices, and the small subclasses at the end only pick one. State lives in page_: opening
 * a popup prepares it there, typing writes into it through setters, and "Continue" asks it to
 * check and send. The page answers with signals that raise revision_, upon which the host builds
 * the loader or a new grid.
 */
#include "ui/lab/settings/lab_catalogue_table.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/pop_ups.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/row_button_column.h"
#include "ui/common/text_controller.h"
#include "ui/theme/lab_catalogue_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kFieldWidth = 300;

} // namespace HIS_LOCAL
} // namespace

// The analysis grid builds its edit and delete columns through this function too, so a change here
// shows in both places.
AppTableColumnMeta labCatalogueActionColumn(const char* label, const char* name, std::uint32_t color, uint icon,
                                            std::function<void(const TableRow&)> onTap) {
    return rowButtonColumn(label, name, color, icon, std::move(onTap));
}

// page_ takes over the catalogue, and the later code reads it back through page_.catalogue(). The
// constructor starts the class load, sets up the host and only then connects the signals.
LabCatalogueTable::LabCatalogueTable(LabCatalogue catalogue, AutocompleteSearch makerSearch, QWidget* parent)
    : QWidget(parent), page_(std::move(catalogue)), makerSearch_(std::move(makerSearch)) {
    setObjectName(QStringLiteral("labCatalogueTable"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    (void)page_.loadClasses();
    host_ = new RebuildHost(
        [this](QWidget* parent) -> QWidget* {
            // The builder asks the page itself whether it is busy, so a load begun before the
            // signals were connected is still seen by the first build.
            if (page_.loading()) return new AppLoadingAnimation(200, 200, parent);
            return buildGrid(parent);
        },
        revision_, this);
    column->addWidget(host_);
    // Both signals share one counter. Since it only rises, a reload and a change of the loader
    // each give the host a revision it has not had before.
    const auto rebuild = [this] { host_->setRevision(++revision_); };
    connect(&page_, &LabCataloguePage::reloadRequested, this, rebuild);
    connect(&page_, &LabCataloguePage::loadingChanged, this, rebuild);
}

// page_ is a member and would be destroyed before QWidget's destructor reaches the children,
// leaving the grid's callbacks with a dead page. Hence the explicit delete.
LabCatalogueTable::~LabCatalogueTable() {
    // The grid's callbacks reach this page: the grid goes first.
    delete host_;
}

// Null while the loader is showing, because the host's child is then no AppTable. Callers have to
// expect this during loading.
AppTable* LabCatalogueTable::table() const { return qobject_cast<AppTable*>(host_->child()); }

// Joins the catalogue's description with what the catalogues share: page size, search, paging, the
// add button and the two action columns.
QWidget* LabCatalogueTable::buildGrid(QWidget* parent) {
    const LabCatalogue& c = page_.catalogue();
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 34;
    meta->tableKey = c.tableKey;
    meta->fetch = c.fetch;
    meta->filter = page_.filter();
    meta->itemCount = 14;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = true;
    AppTableCellActionMeta add;
    add.width = 48;
    add.height = 48;
    add.iconSize = 24;
    add.icon = Glyph::plus;
    add.onTap = [this](const TableRow&) { openAdd(); };
    meta->actions = {add};
    // This is a copy of the catalogue's columns. The edit and delete columns are pushed onto the
    // copy, so repeated builds do not pile them up in the catalogue.
    meta->columns = c.columns;
    // The edit callback captures its own copy of readRow and does not refer back to the catalogue
    // through c.
    const auto readRow = c.readRow;
    meta->columns.push_back({8, labCatalogueActionColumn("Edit", "labCatalogueEdit", theme::labCatalogue::change, Glyph::smoothLine,
                                                         [this, readRow](const TableRow& row) {
                                                             // A row that readRow cannot turn into a
                                                             // LabCatalogueRow opens no popup.
                                                             if (const auto r = readRow(row)) openChange(*r);
                                                         })});
    meta->columns.push_back({9, labCatalogueActionColumn("Delete", "labCatalogueDelete", theme::labCatalogue::remove, Glyph::bin,
                                                         [this](const TableRow& row) { openDelete(row.idText()); })});
    AppTable::Options options;
    options.title = translate(QString::fromStdString(c.title));
    options.showDivider = true;
    auto* grid = new AppTable(meta, std::move(options), parent);
    grid->setObjectName(QStringLiteral("labCatalogueGrid"));
    return grid;
}

// The page is prepared first, since popupContent fills the fields from what the page holds at that
// moment. The same order applies to change and delete.
CustomSmallPopUp* LabCatalogueTable::openAdd() {
    page_.openAdd();
    return showPopup(Kind::add, {});
}

CustomSmallPopUp* LabCatalogueTable::openChange(const LabCatalogueRow& row) {
    // The page can decline the row; then no popup is shown and the caller gets null.
    if (!page_.openChange(row)) return nullptr;
    return showPopup(Kind::change, row);
}

CustomSmallPopUp* LabCatalogueTable::openDelete(const std::string& id) {
    if (!page_.openDelete(id)) return nullptr;
    return showPopup(Kind::remove, {});
}

// Builds the body of a popup: a message, then either the reason field (delete) or the maker, class
// and text fields (add and change). The box is created without a parent and is handed over through
// the popup's content option. The row is used only for the hints of a change.
QWidget* LabCatalogueTable::popupContent(Kind kind, const LabCatalogueRow& row) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    const char* messageKey = kind == Kind::add      ? "Add_the_names_you_want_to_add"
                             : kind == Kind::change ? "Add_the_names_you_want_to_change"
                                                    : "You_are_going_to_delete";
    auto* message = new QLabel(translate(messageKey), box);
    message->setObjectName(QStringLiteral("labCatalogueMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    layout->addWidget(message);
    // The popup hangs on the window, not on this table, so it can outlive page_. The QPointer
    // turns null when the page is destroyed, and late edits are then dropped.
    QPointer<LabCataloguePage> page(&page_);
    if (kind == Kind::remove) {
        auto* text = new TextController(page_.reason(), box);
        connect(text, &TextController::changed, box, [page](const QString& t) {
            if (page) page->setReason(t);
        });
        AppInputField::Options o;
        o.controller = text;
        o.hintText = translate("Reason");
        o.width = HIS_LOCAL::kFieldWidth;
        o.maxLines = 1;
        auto* field = new AppInputField(o, nullptr, box);
        field->setObjectName(QStringLiteral("labCatalogueReason"));
        layout->addWidget(field, 0, Qt::AlignHCenter);
        return box;
    }
    const bool adding = kind == Kind::add;
    if (page_.catalogue().withMaker) {
        // The maker has two ways into the page: typed text goes through setMakerText, a picked
        // suggestion through pickMaker with the whole item. The adding flag keeps the add and
        // change texts apart.
        auto* makerText = new TextController(page_.makerText(adding), box);
        connect(makerText, &TextController::changed, box, [page, adding](const QString& t) {
            if (page) page->setMakerText(adding, t);
        });
        AppAutoCompleteAsync::Options o;
        o.label = translate("Maker_name");
        o.hintText = translate("Maker_name");
        o.controller = makerText;
        o.search = makerSearch_;
        o.onSelected = [page, adding](const AutocompleteItem& item) {
            if (page) page->pickMaker(adding, item);
        };
        auto* maker = new AppAutoCompleteAsync(o, nullptr, box);
        maker->setObjectName(QStringLiteral("labCatalogueMaker"));
        layout->addWidget(maker);
    }
    const LabCatalogue& c = page_.catalogue();
    // The fields (and the class dropdown) stand c.fieldsPerRow to a row.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid);
    int cell = 0;
    // Fills the grid row by row from a running cell number. With fieldsPerRow 2, cell 3 lands in
    // row 3 / 2 = 1, column 3 % 2 = 1. fieldsPerRow must be at least 1, as it is the divisor.
    const auto place = [&](QWidget* w) {
        grid->addWidget(w, cell / c.fieldsPerRow, cell % c.fieldsPerRow, Qt::AlignHCenter | Qt::AlignTop);
        ++cell;
    };
    // Placed first, the class dropdown takes cell 0 and moves the text fields on by one. Otherwise
    // it follows the last field: after two fields at two to a row it gets cell 2, the start of row
    // 1.
    if (c.classes && c.classFirst) place(classDropdown(box));
    // The loop reads values[i] without a bounds check, so the page must hold one text for each
    // entry of c.fields.
    const std::vector<QString>& values = adding ? page_.addValues() : page_.changeValues();
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
        auto* text = new TextController(values[i], box);
        // The index i is captured by value and names the field in the page, so the order of
        // c.fields must match the order of the page's values.
        connect(text, &TextController::changed, box, [page, adding, i](const QString& t) {
            if (!page) return;
            if (adding) page->setAddValue(i, t);
            else page->setChangeValue(i, t);
        });
        AppInputField::Options o;
        o.controller = text;
        o.label = translate(QString::fromStdString(adding ? c.fields[i].addLabel : c.fields[i].changeLabel));
        o.labelGap = c.labelGap;
        // Adding shows the label as the hint. A change can show the row's present value instead
        // when changeHintsRow is set; if the row has two values, field 2 gets an empty hint rather
        // than a read past the end.
        o.hintText = adding || !c.changeHintsRow ? o.label : (i < row.values.size() ? row.values[i] : QString());
        o.width = HIS_LOCAL::kFieldWidth;
        o.maxLines = 1;
        // The holder keeps a field and its error line together in one grid cell, so the error
        // appears directly under its own field.
        auto* holder = new QWidget(box);
        auto* stack = new QVBoxLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        auto* field = new AppInputField(o, nullptr, holder);
        field->setObjectName(QStringLiteral("labCatalogueField%1").arg(i));
        stack->addWidget(field);
        if (c.fields[i].wholeNumber) {
            // Shown when "Continue" refuses the text.
            auto* why = new QLabel(translate("Seq_whole_number"), holder);
            // The index in this name is the link to showPopup, which looks the label up by the
            // field number that refusedField returns. Both name patterns must change together.
            why->setObjectName(QStringLiteral("labCatalogueNumberError%1").arg(i));
            why->setProperty("role", QStringLiteral("dangerText"));
            why->setVisible(false);
            stack->addWidget(why);
        }
        place(holder);
    }
    if (c.classes && !c.classFirst) place(classDropdown(box));
    return box;
}

// Offers the classes the page has at this moment. An empty chosenClass leaves the dropdown
// unselected, and clearing the selection is passed back to the page as an empty text.
QWidget* LabCatalogueTable::classDropdown(QWidget* parent) {
    QPointer<LabCataloguePage> page(&page_);
    AppDropdown::Options o;
    o.label = translate("Bacteria_class");
    o.required = true;
    o.labelGap = 0;
    o.width = HIS_LOCAL::kFieldWidth;
    if (!page_.chosenClass().isEmpty()) o.selectedValue = page_.chosenClass();
    auto* dropdown = new AppDropdown(
        page_.classItems(),
        [page](const std::optional<QString>& value) {
            if (page) page->chooseClass(value.value_or(QString()));
        },
        o, nullptr, parent);
    dropdown->setObjectName(QStringLiteral("labCatalogueClass"));
    return dropdown;
}

// Wraps the content in a two-button popup, shows it and returns at once without waiting for the
// answer. The result of showModal is dropped because onConfirm does the work. The returned pointer
// refers to a popup parented to the window.
CustomSmallPopUp* LabCatalogueTable::showPopup(Kind kind, const LabCatalogueRow& row) {
    CustomSmallPopUp::Options o;
    o.title = translate("Warnings");
    o.iconKind = 2;
    o.content = popupContent(kind, row);
    o.buttonLayout = 2;
    o.firstText = translate("Cancel");
    o.secondText = translate("Continue");
    // Deleting has its own button colour; adding and changing share the other one.
    o.secondColor = QColor::fromRgba(kind == Kind::remove ? theme::labCatalogue::remove : theme::labCatalogue::change);
    o.onCancel = [](ModalSurface& popup) { popup.leave(); };
    QPointer<LabCataloguePage> page(&page_);
    o.onConfirm = [page, kind](ModalSurface& popup) {
        if (!page) return;
        // Only add and change have fields to check; a delete goes straight on. refusedField gives
        // the index of the field that stopped the request, or nothing.
        if (kind != Kind::remove) {
            const std::optional<std::size_t> refused = page->refusedField(kind == Kind::add);
            if (refused) {
                // The popup stays open and says why under the field.
                if (auto* why = popup.findChild<QLabel*>(QStringLiteral("labCatalogueNumberError%1").arg(*refused)))
                    why->setVisible(true);
                return;
            }
        }
        // The popup can close before the request starts because the setters have already put its
        // texts into the page. The confirm calls take no arguments and work from that state; their
        // tasks are not awaited here.
        popup.leave(true);
        if (kind == Kind::add) (void)page->confirmAdd();
        else if (kind == Kind::change) (void)page->confirmChange();
        else (void)page->confirmDelete();
    };
    auto* popup = new CustomSmallPopUp(window(), std::move(o));
    popup->setObjectName(QStringLiteral("labCataloguePopup"));
    (void)showModal(popup);
    return popup;
}

// The subclasses add no behaviour, only a catalogue. An empty maker search suits those whose
// catalogue shows no maker field, since makerSearch_ is read only when withMaker is set.
LabTypeTable::LabTypeTable(QWidget* parent) : LabCatalogueTable(labTypeCatalogue(), {}, parent) {}
LabTubeTable::LabTubeTable(QWidget* parent) : LabCatalogueTable(labTubeCatalogue(), {}, parent) {}
LabUnitTable::LabUnitTable(QWidget* parent) : LabCatalogueTable(labUnitCatalogue(), {}, parent) {}
LabSampleTable::LabSampleTable(QWidget* parent) : LabCatalogueTable(labSampleCatalogue(), {}, parent) {}
LabMakerTable::LabMakerTable(QWidget* parent) : LabCatalogueTable(labMakerCatalogue(), {}, parent) {}
// Of these tables, this is the one that supplies a search, which popupContent hands to the maker
// field for its suggestions.
LabEquipmentTable::LabEquipmentTable(QWidget* parent)
    : LabCatalogueTable(labEquipmentCatalogue(), [](QString text) { return AutoCompleteFunctions::searchMaker(text); },
                        parent) {}

LabAntibioticTable::LabAntibioticTable(QWidget* parent) : LabCatalogueTable(labAntibioticCatalogue(), {}, parent) {}
LabBacteriaClassTable::LabBacteriaClassTable(QWidget* parent)
    : LabCatalogueTable(labBacteriaClassCatalogue(), {}, parent) {}
LabBacteriaTable::LabBacteriaTable(QWidget* parent) : LabCatalogueTable(labBacteriaCatalogue(), {}, parent) {}

} // namespace his

#include "moc_lab_catalogue_table.cpp"
