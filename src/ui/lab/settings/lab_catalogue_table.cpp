#include "ui/lab/settings/lab_catalogue_table.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/pop_ups.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/common/text_controller.h"
#include "ui/theme/lab_catalogue_palette.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kFieldWidth = 300;

// An edit or delete column: one button per row, disabled for a row without an id.
AppTableColumnMeta actionColumn(const char* label, const char* name, std::uint32_t color, uint icon,
                                std::function<void(const TableRow&)> onTap) {
    AppTableColumnMeta c = readOnlyColumn("", label, EnumTableColumnType::action, 65);
    c.cellBuilder = [name, color, icon, onTap = std::move(onTap)](const TableRow& row) -> QObject* {
        AppIconButton::Options look;
        look.color = QColor::fromRgba(color);
        look.width = 60;
        look.height = 30;
        look.iconSize = 15;
        auto* button = new AppIconButton(icon, [onTap, row] { onTap(row); }, look);
        button->setObjectName(QString::fromLatin1(name));
        button->setEnabled(!row.idText().empty());
        return button;
    };
    return c;
}

} // namespace HIS_LOCAL
} // namespace

LabCatalogueTable::LabCatalogueTable(LabCatalogue catalogue, AutocompleteSearch makerSearch, QWidget* parent)
    : QWidget(parent), page_(std::move(catalogue)), makerSearch_(std::move(makerSearch)) {
    setObjectName(QStringLiteral("labCatalogueTable"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    host_ = new RebuildHost([this](QWidget* parent) { return buildGrid(parent); }, page_.reloadCounter(), this);
    column->addWidget(host_);
    connect(&page_, &LabCataloguePage::reloadRequested, this, [this] { host_->setRevision(page_.reloadCounter()); });
}

LabCatalogueTable::~LabCatalogueTable() {
    // The grid's callbacks reach this page: the grid goes first.
    delete host_;
}

AppTable* LabCatalogueTable::table() const { return qobject_cast<AppTable*>(host_->child()); }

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
    meta->columns = c.columns;
    const auto readRow = c.readRow;
    meta->columns.push_back({8, HIS_LOCAL::actionColumn("Edit", "labCatalogueEdit", theme::labCatalogue::change, Glyph::smoothLine,
                                                         [this, readRow](const TableRow& row) {
                                                             if (const auto r = readRow(row)) openChange(*r);
                                                         })});
    meta->columns.push_back({9, HIS_LOCAL::actionColumn("Delete", "labCatalogueDelete", theme::labCatalogue::remove, Glyph::bin,
                                                         [this](const TableRow& row) { openDelete(row.idText()); })});
    AppTable::Options options;
    options.title = translate(QString::fromStdString(c.title));
    options.showDivider = true;
    auto* grid = new AppTable(meta, std::move(options), parent);
    grid->setObjectName(QStringLiteral("labCatalogueGrid"));
    return grid;
}

CustomSmallPopUp* LabCatalogueTable::openAdd() { return showPopup(Kind::add, {}); }

CustomSmallPopUp* LabCatalogueTable::openChange(const LabCatalogueRow& row) {
    if (!page_.openChange(row)) return nullptr;
    return showPopup(Kind::change, row);
}

CustomSmallPopUp* LabCatalogueTable::openDelete(const std::string& id) {
    if (!page_.openDelete(id)) return nullptr;
    return showPopup(Kind::remove, {});
}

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
    const auto& fields = page_.catalogue().fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QString shown = adding ? page_.addValues()[i] : page_.changeValues()[i];
        auto* text = new TextController(shown, box);
        connect(text, &TextController::changed, box, [page, adding, i](const QString& t) {
            if (!page) return;
            if (adding) page->setAddValue(i, t);
            else page->setChangeValue(i, t);
        });
        AppInputField::Options o;
        o.controller = text;
        o.label = translate(QString::fromStdString(adding ? fields[i].addLabel : fields[i].changeLabel));
        o.hintText = adding ? o.label : (i < row.values.size() ? row.values[i] : QString());
        o.width = HIS_LOCAL::kFieldWidth;
        o.maxLines = 1;
        auto* field = new AppInputField(o, nullptr, box);
        field->setObjectName(QStringLiteral("labCatalogueField%1").arg(i));
        layout->addWidget(field, 0, Qt::AlignHCenter);
    }
    return box;
}

CustomSmallPopUp* LabCatalogueTable::showPopup(Kind kind, const LabCatalogueRow& row) {
    CustomSmallPopUp::Options o;
    o.title = translate("Warnings");
    o.iconKind = 2;
    o.content = popupContent(kind, row);
    o.buttonLayout = 2;
    o.firstText = translate("Cancel");
    o.secondText = translate("Continue");
    o.secondColor = QColor::fromRgba(kind == Kind::remove ? theme::labCatalogue::remove : theme::labCatalogue::change);
    o.onCancel = [](ModalSurface& popup) { popup.leave(); };
    QPointer<LabCataloguePage> page(&page_);
    o.onConfirm = [page, kind](ModalSurface& popup) {
        popup.leave(true);
        if (!page) return;
        if (kind == Kind::add) (void)page->confirmAdd();
        else if (kind == Kind::change) (void)page->confirmChange();
        else (void)page->confirmDelete();
    };
    auto* popup = new CustomSmallPopUp(window(), std::move(o));
    popup->setObjectName(QStringLiteral("labCataloguePopup"));
    (void)showModal(popup);
    return popup;
}

LabTypeTable::LabTypeTable(QWidget* parent) : LabCatalogueTable(labTypeCatalogue(), {}, parent) {}
LabTubeTable::LabTubeTable(QWidget* parent) : LabCatalogueTable(labTubeCatalogue(), {}, parent) {}
LabUnitTable::LabUnitTable(QWidget* parent) : LabCatalogueTable(labUnitCatalogue(), {}, parent) {}
LabSampleTable::LabSampleTable(QWidget* parent) : LabCatalogueTable(labSampleCatalogue(), {}, parent) {}
LabMakerTable::LabMakerTable(QWidget* parent) : LabCatalogueTable(labMakerCatalogue(), {}, parent) {}
LabEquipmentTable::LabEquipmentTable(QWidget* parent)
    : LabCatalogueTable(labEquipmentCatalogue(), [](QString text) { return AutoCompleteFunctions::searchMaker(text); },
                        parent) {}

} // namespace his

#include "moc_lab_catalogue_table.cpp"
