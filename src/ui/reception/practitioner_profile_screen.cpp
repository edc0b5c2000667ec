/*
 * Shows one practitioner's profile as a stack of three pages (loading, not found, scrollable
 * profile), chosen from what state_ holds. A change in state_ emits changed(), which leads to
 * render(); that switches the page and gives the RebuildHost a new revision, so buildCards() makes
 * the five cards again from the current state. The cards' buttons call back into state_ instead of
 * altering widgets, so new data comes back by the same path. LocalConfig sits beside the rebuilt
 * cards and keeps its widget through these rebuilds. The accessors look widgets up by object name,
 * which ties them to the names given while the cards are built.
 */
#include "ui/reception/practitioner_profile_screen.h"

#include <memory>
#include <string>
#include <utility>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/erp/drug.h"
#include "core/net/picture_cache.h"
#include "core/store/app_enums.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/flow_layout.h"
#include "ui/common/picture_views.h"
#include "ui/common/platform_choosers.h"
#include "ui/common/profile_image_upload.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/status_card.h"
#include "ui/reception/local_config.h"
#include "ui/reception/practitioner_package_dialog.h"
#include "ui/theme/practitioner_profile_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

namespace palette = theme::practitionerProfile;

// Leaves room around the 40-wide button that buttonColumn() puts in its cells.
constexpr int kActionWidth = 70;
// Serves as both the fixed height of the signature box and the height asked of the picture, so the
// two stay in step.
constexpr int kSignatureHeight = 200;

// Wraps the records in their given order; an empty list gives no rows. The record type must be the
// one the columns and cell builders ask for with row.as<R>(), since a builder that gets null from
// it draws an empty cell.
template <class R> TableRows rowsOf(const std::vector<R>& records) {
    TableRows rows;
    rows.reserve(records.size());
    for (const R& record : records) rows.push_back(TableRow::of(record));
    return rows;
}

// Settings shared by the three tables on this page, which show a list already at hand: no search,
// paging, summary or toolbar. No fetch is set here, as the rows travel separately through the
// options in table(). Columns and row height are what differ between the callers.
std::shared_ptr<AppTableMeta> localTable(TableColumns columns, double rowHeight) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->columns = std::move(columns);
    meta->showSearch = false;
    meta->showPagination = false;
    meta->showSummary = false;
    meta->hideToolbar = true;
    meta->itemCount = 100;
    meta->rowHeight = rowHeight;
    return meta;
}

// The name becomes the object name that servicesTable(), packagesTable() and prescriptionsTable()
// search for, so a name changed at the call must be changed in the accessor too. It is read as
// Latin-1.
AppTable* table(std::shared_ptr<AppTableMeta> meta, TableRows rows, const char* name, QWidget* parent) {
    AppTable::Options options;
    options.rows = std::move(rows);
    auto* grid = new AppTable(std::move(meta), std::move(options), parent);
    grid->setObjectName(QString::fromLatin1(name));
    return grid;
}

// A small chip with the text on a light tint of the name colour.
QLabel* chip(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("profileChip"));
    label->setContentsMargins(6, 2, 6, 2);
    label->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
    return label;
}

// Makes a column whose cells are icon buttons; the column key is empty because the cell comes from
// the builder and not from a record field. The name pointer is kept and read again for each cell,
// so it must outlive the table, as a string literal does. The enabled test runs while a cell is
// being built, so a later change in its answer shows once the cell is built again.
AppTableColumnMeta buttonColumn(std::string label, const char* name, uint icon, std::uint32_t color,
                                std::function<void(const TableRow&)> onTap,
                                std::function<bool(const TableRow&)> enabled = {}) {
    AppTableColumnMeta c = readOnlyColumn("", std::move(label), EnumTableColumnType::action, kActionWidth);
    c.cellBuilder = [name, icon, color, onTap = std::move(onTap), enabled = std::move(enabled)](const TableRow& row) -> QObject* {
        AppIconButton::Options look;
        look.color = QColor::fromRgba(color);
        look.width = 40;
        look.height = 30;
        look.iconSize = 18;
        // The row is captured by value, so a tap long after the build does not depend on the
        // reference the builder was given.
        auto* button = new AppIconButton(icon, [onTap, row] { onTap(row); }, look);
        button->setObjectName(QString::fromLatin1(name));
        // No predicate means enabled. The emptiness test has to come first, because calling an
        // empty std::function throws.
        button->setEnabled(!enabled || enabled(row));
        return button;
    };
    return c;
}

} // namespace HIS_LOCAL
} // namespace

// Builds all three pages before listening to state_, since render() touches each of them. The
// cards are left to the RebuildHost, while the pages around them are made once and live as long as
// the screen.
PractitionerProfileScreen::PractitionerProfileScreen(SharedPref& pref, SideBarProvider* sideBar, QWidget* parent)
    : QWidget(parent), state_(this, this) {
    setObjectName(QStringLiteral("practitionerProfileScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_);

    loading_ = new QWidget(pages_);
    loading_->setObjectName(QStringLiteral("profileLoading"));
    auto* centred = new QVBoxLayout(loading_);
    centred->addStretch(1);
    centred->addWidget(new AppLoadingAnimation(200, 200, loading_), 0, Qt::AlignCenter);
    centred->addStretch(1);
    pages_->addWidget(loading_);

    notFound_ = new AppNotfound(translate("No_practitioner_found"), pages_);
    notFound_->setObjectName(QStringLiteral("profileNotFound"));
    pages_->addWidget(notFound_);

    scroll_ = new QScrollArea(pages_);
    scroll_->setObjectName(QStringLiteral("profileScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("profileContent"));
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(8, 8, 8, 8);
    cards->setSpacing(16);
    // The host keeps the builder and calls it for a new set of cards. buildCards() copes with a
    // practitioner that is not there yet, so it does not matter if the builder runs before the
    // data has come.
    cards_ = new RebuildHost([this](QWidget* parent) { return buildCards(parent); }, revision_, content);
    cards->addWidget(cards_);
    // Built once: its edits live until they are saved or the screen closes.
    config_ = new LocalConfig(pref, sideBar, content);
    cards->addWidget(config_);
    cards->addStretch(1);
    scroll_->setWidget(content);
    pages_->addWidget(scroll_);

    // Connected before start(), so a change emitted while starting is not lost. The direct
    // render() afterwards picks the first page even when start() emits nothing.
    connect(&state_, &PractitionerProfileState::changed, this, [this] { render(); });
    state_.start();
    render();
}

// Deleting pages_ here matters because members are destroyed before the QWidget base deletes its
// children: left to the base, the cards would still exist when state_ was already gone. The upload
// button, for one, holds a plain this pointer.
PractitionerProfileScreen::~PractitionerProfileScreen() {
    // The cards' callbacks reach the holder: they go first.
    delete pages_;
}

// Picks the page by priority: no logged user wins over everything, then a missing practitioner
// means loading, and otherwise the profile is shown. The first two cases return early and leave
// the cards as they were.
void PractitionerProfileScreen::render() {
    if (state_.noLoggedUser()) {
        pages_->setCurrentWidget(notFound_);
        return;
    }
    if (!state_.practitioner()) {
        pages_->setCurrentWidget(loading_);
        return;
    }
    // Incremented before use, so the host gets 1 on the first call, then 2, and so on, and does
    // not see its starting 0 again. The cards are refreshed before their page is brought to the
    // front.
    cards_->setRevision(++revision_);
    pages_->setCurrentWidget(scroll_);
}

// Searches the host's current child and everything below it, and gives null when there is no
// child, no such name, or a widget of another type. The result belongs to the present set of
// cards, so look it up again after a render instead of keeping it.
template <class T> T* PractitionerProfileScreen::find(const char* name) const {
    QWidget* cards = cards_->child();
    return cards ? cards->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// headerCard() does not set this name, so the lookup relies on the upload widget bearing it. The
// names in the accessors below are set by the card builders in this file.
ProfileImageUpload* PractitionerProfileScreen::photo() const { return find<ProfileImageUpload>("profileImageUpload"); }
QLabel* PractitionerProfileScreen::nameLabel() const { return find<QLabel>("profileName"); }
QLabel* PractitionerProfileScreen::specialitiesLabel() const { return find<QLabel>("profileSpecialities"); }
QLabel* PractitionerProfileScreen::codeLabel() const { return find<QLabel>("profileCode"); }
AppTable* PractitionerProfileScreen::servicesTable() const { return find<AppTable>("profileServices"); }
AppTable* PractitionerProfileScreen::packagesTable() const { return find<AppTable>("profileServicePackages"); }
AppTable* PractitionerProfileScreen::prescriptionsTable() const { return find<AppTable>("profilePrescriptionPackages"); }
QAbstractButton* PractitionerProfileScreen::addPackageButton() const { return find<QAbstractButton>("profileAddPackage"); }
QAbstractButton* PractitionerProfileScreen::uploadButton() const { return find<QAbstractButton>("profileUploadSignature"); }
// The picture is found from the moment it is created, even while it is still loading. When loading
// fails, signatureCard() renames it, so the first lookup misses and the placeholder is returned.
QWidget* PractitionerProfileScreen::signatureView() const {
    if (auto* picture = find<QWidget>("profileSignature")) return picture;
    return find<QWidget>("profileSignaturePlaceholder");
}

// Without a practitioner the result is an empty but valid widget, so the host has something to
// hold. The package and prescription cards take no practitioner, because they read their lists
// from state_.
QWidget* PractitionerProfileScreen::buildCards(QWidget* parent) {
    auto* cards = new QWidget(parent);
    cards->setObjectName(QStringLiteral("profileCards"));
    auto* column = new QVBoxLayout(cards);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const std::optional<Practitioner>& practitioner = state_.practitioner();
    if (!practitioner) return cards;
    column->addWidget(headerCard(*practitioner, cards));
    column->addWidget(servicesCard(*practitioner, cards));
    column->addWidget(packagesCard(cards));
    column->addWidget(prescriptionsCard(cards));
    column->addWidget(signatureCard(*practitioner, cards));
    return cards;
}

// Photo on the left, texts on the right taking the spare width. The body has no parent at first
// because it is passed to the AppCard at the end; the card has neither title nor action widget.
QWidget* PractitionerProfileScreen::headerCard(const Practitioner& practitioner, QWidget* parent) {
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    ProfileImageUpload::Options photo;
    // A missing path becomes an empty file name, as the option is a plain string and cannot
    // express absence.
    photo.fileName = QString::fromStdString(practitioner.imagePath.value_or(std::string()));
    photo.size = 60;
    photo.editable = true;
    photo.camera = false;
    // A guarded pointer instead of this: should the callback run after the screen is gone, it does
    // nothing.
    const QPointer<PractitionerProfileScreen> self(this);
    photo.onUploaded = [self](const std::string& name) {
        if (self) (void)self->state_.setImagePath(name);
    };
    row->addWidget(new ProfileImageUpload(std::move(photo), body), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new QLabel(QString::fromStdString(practitioner.fullName()), body);
    name->setObjectName(QStringLiteral("profileName"));
    QFont bold = theme::fontFor(theme::current(), theme::current().titleLarge);
    bold.setWeight(QFont::ExtraBold);
    name->setFont(bold);
    QPalette tone = name->palette();
    tone.setColor(QPalette::WindowText, QColor::fromRgba(HIS_LOCAL::palette::name));
    name->setPalette(tone);
    texts->addWidget(name);
    auto* specialities = new QLabel(QString::fromStdString(practitioner.getSpecialityNames()), body);
    specialities->setObjectName(QStringLiteral("profileSpecialities"));
    texts->addWidget(specialities);
    // The dash stands for a missing code alone: code "P12" is shown as P12 after the label, no
    // code as a dash, and a code that is present but empty leaves nothing after the colon.
    const QString shownCode = practitioner.code ? QString::fromStdString(*practitioner.code) : QStringLiteral("—");
    auto* code = new QLabel(translate("Code") + QStringLiteral(": ") + shownCode, body);
    code->setObjectName(QStringLiteral("profileCode"));
    texts->addWidget(code);
    row->addLayout(texts, 1);
    auto* card = new AppCard(body, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("profileHeaderCard"));
    return card;
}

// The type column is built apart from the list because it needs its colour table set before it is
// moved in. The other columns read their field straight from the Service record.
QWidget* PractitionerProfileScreen::servicesCard(const Practitioner& practitioner, QWidget* parent) {
    AppTableColumnMeta type = recordColumn<Service>("baseType", "Type", &Service::baseType, EnumTableColumnType::status);
    type.colors = serviceBaseTypeColor();
    TableColumns columns{
        {0, recordColumn<Service>("name", "Name", &Service::name)},
        {1, recordColumn<Service>("description", "Description", &Service::description)},
        {2, std::move(type)},
        {3, recordColumn<Service>("code", "Code", &Service::code)},
    };
    auto* grid = HIS_LOCAL::table(HIS_LOCAL::localTable(std::move(columns), 34), HIS_LOCAL::rowsOf(practitioner.services),
                                  "profileServices", nullptr);
    auto* card = new AppCard(grid, translate("Services"), nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("profileServicesCard"));
    return card;
}

// Lists the packages from state_ with their services as chips, plus edit and delete buttons. The
// add button in the card's corner goes through the same state_ method as edit, but without a
// package.
QWidget* PractitionerProfileScreen::packagesCard(QWidget* parent) {
    AppTableColumnMeta services = readOnlyColumn("services", "Services");
    services.cellBuilder = [](const TableRow& row) -> QObject* {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("profilePackageChips"));
        auto* flow = new FlowLayout(box, 4, 4);
        // A row of another type leaves the box empty. Otherwise there is one chip per service, so
        // a package with three services gets three; a service without a name still gets a chip,
        // with no text.
        if (const auto* package = row.as<PractitionerPackageService>())
            for (const Service& service : package->services)
                flow->addWidget(HIS_LOCAL::chip(QString::fromStdString(service.name.value_or(std::string())), box));
        return box;
    };
    const QPointer<PractitionerProfileScreen> self(this);
    TableColumns columns{
        {0, recordColumn<PractitionerPackageService>("name", "Name", &PractitionerPackageService::name,
                                                     EnumTableColumnType::string, 120)},
        {1, std::move(services)},
        {3, HIS_LOCAL::buttonColumn("Edit", "profileEditPackage", Glyph::editNote, HIS_LOCAL::palette::upload,
                                    [self](const TableRow& row) {
                                        // Editing passes the whole record, since the dialog starts
                                        // from its contents, while deleting needs just the row's
                                        // id.
                                        if (!self) return;
                                        if (const auto* p = row.as<PractitionerPackageService>())
                                            (void)self->state_.showServicePackageDialog(*p);
                                    })},
        {2, HIS_LOCAL::buttonColumn("Delete", "profileDeletePackage", Glyph::bin, HIS_LOCAL::palette::remove,
                                    [self](const TableRow& row) {
                                        if (self) (void)self->state_.deleteServicePackage(row.idText());
                                    })},
    };
    auto* grid = HIS_LOCAL::table(HIS_LOCAL::localTable(std::move(columns), 48),
                                  HIS_LOCAL::rowsOf(state_.servicePackages()), "profileServicePackages", nullptr);
    AppIconButton::Options look;
    look.color = QColor::fromRgba(HIS_LOCAL::palette::upload);
    look.tooltip = translate("Add");
    // nullopt means there is no package to edit; openPackageDialog() turns an absent package into
    // its create mode.
    auto* add = new AppIconButton(Glyph::plus, [self] {
        if (self) (void)self->state_.showServicePackageDialog(std::nullopt);
    }, look);
    add->setObjectName(QStringLiteral("profileAddPackage"));
    auto* card = new AppCard(grid, translate("Service_packages"), add, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("profilePackagesCard"));
    return card;
}

// The details column takes 70% of the window's width as it is during the build: 840 for a window
// 1200 wide. Resizing the window does not change it until the cards are built again.
QWidget* PractitionerProfileScreen::prescriptionsCard(QWidget* parent) {
    const QWidget* top = window();
    const double detailsWidth = 0.7 * double(top ? top->width() : width());
    AppTableColumnMeta details = readOnlyColumn("details", "Details", EnumTableColumnType::string, detailsWidth);
    // The chips stand in a single line here, unlike the flowing ones of the service packages; the
    // stretch at the end keeps them to the left.
    details.cellBuilder = [](const TableRow& row) -> QObject* {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("profilePrescriptionChips"));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        // The details are optional as well, so both the record and its list are checked before the
        // loop. If either is missing, the cell holds nothing but the stretch.
        if (const auto* package = row.as<PrescriptionPackage>(); package && package->details)
            for (const PrescriptionDetails& detail : *package->details) {
                // Either the drug or its name may be missing. The chip is still added, with empty
                // text, so the number of chips matches the number of details.
                const std::string drug = detail.drug && detail.drug->name ? *detail.drug->name : std::string();
                line->addWidget(HIS_LOCAL::chip(QString::fromStdString(drug), box));
            }
        line->addStretch(1);
        return box;
    };
    const QPointer<PractitionerProfileScreen> self(this);
    TableColumns columns{
        {0, recordColumn<PrescriptionPackage>("name", "Name", &PrescriptionPackage::name)},
        {3, recordColumn<PrescriptionPackage>("description", "Description", &PrescriptionPackage::description)},
        {1, std::move(details)},
        {2, HIS_LOCAL::buttonColumn(
                "Delete", "profileDeletePrescriptionPackage", Glyph::bin, HIS_LOCAL::palette::remove,
                [self](const TableRow& row) {
                    if (self) (void)self->state_.deletePrescriptionPackage(row.idText());
                },
                [self](const TableRow& row) {
                    // The button stays visible but disabled when canDelete() refuses, when the row
                    // holds no such package, or when the screen is gone.
                    const auto* p = row.as<PrescriptionPackage>();
                    return self && p && self->state_.canDelete(*p);
                })},
    };
    auto* grid = HIS_LOCAL::table(HIS_LOCAL::localTable(std::move(columns), 40),
                                  HIS_LOCAL::rowsOf(state_.prescriptionPackages()), "profilePrescriptionPackages", nullptr);
    auto* card = new AppCard(grid, translate("Prescription_packages"), nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("profilePrescriptionsCard"));
    return card;
}

// Stacks the placeholder and, when there is an address, the picture over it. The placeholder is
// built in both cases so that a failed load has something to fall back to.
QWidget* PractitionerProfileScreen::signatureCard(const Practitioner& practitioner, QWidget* parent) {
    auto* body = new QStackedWidget;
    body->setObjectName(QStringLiteral("profileSignatureBox"));
    body->setFixedHeight(HIS_LOCAL::kSignatureHeight);
    auto* placeholder = new QWidget(body);
    placeholder->setObjectName(QStringLiteral("profileSignaturePlaceholder"));
    auto* centred = new QVBoxLayout(placeholder);
    centred->addWidget(new AppGlyph(Glyph::smoothLine, 100, QColor::fromRgba(HIS_LOCAL::palette::placeholder), placeholder),
                       0, Qt::AlignCenter);
    body->addWidget(placeholder);
    const QUrl address = PictureCache::fileUrl(QString::fromStdString(practitioner.signatureImage.value_or(std::string())));
    // An empty address means no picture widget is created, so signatureView() finds the
    // placeholder.
    if (!address.isEmpty()) {
        auto* picture = new NetworkPicture(address, 400, HIS_LOCAL::kSignatureHeight, body);
        picture->setObjectName(QStringLiteral("profileSignature"));
        body->addWidget(picture);
        body->setCurrentWidget(picture);
        const QPointer<QStackedWidget> box(body);
        // Any outcome but failure leaves the picture showing. On failure the placeholder comes
        // forward and the picture is renamed, not deleted, which keeps it out of signatureView()
        // while it stays in the stack. Using body as the context ends the connection with the
        // card.
        connect(picture, &NetworkPicture::settled, body, [box, picture, placeholder] {
            if (!box || picture->phase() != NetworkPicture::Phase::failed) return;
            box->setCurrentWidget(placeholder);
            picture->setObjectName(QStringLiteral("profileSignatureFailed"));
        });
    } else {
        body->setCurrentWidget(placeholder);
    }
    // Returns the coroutine's task to the button, where the callbacks of the other cards drop
    // their results.
    auto* upload = new AppSolidButton(translate("Upload"), [this] { return chooseFile(); });
    upload->setObjectName(QStringLiteral("profileUploadSignature"));
    upload->setColor(QColor::fromRgba(HIS_LOCAL::palette::upload));
    auto* card = new AppCard(body, translate("Signature"), upload, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("profileSignatureCard"));
    return card;
}

// The screen may be closed while the file picker is open, so the guard is checked on resuming and
// before state_ is touched. Nothing uses the screen after the last co_await, so one check is
// enough.
QCoro::Task<void> PractitionerProfileScreen::chooseFile() {
    const QPointer<PractitionerProfileScreen> self(this);
    const FilePick pick = co_await filePicker().pickFiles(this, false);
    if (!self) co_return;
    // An empty pick is still passed on, as nullopt, which leaves that case to uploadSignature().
    // If several files come back, the first is taken.
    std::optional<PickedFile> file;
    if (!pick.files.isEmpty()) file = pick.files.front();
    co_await state_.uploadSignature(std::move(file));
}

// The mode is settled before the package is moved into the call: a package gives edit, nullopt
// gives create. The dialog's own task is returned, so the caller awaits its answer directly.
QCoro::Task<std::optional<bool>> PractitionerProfileScreen::openPackageDialog(std::optional<PractitionerPackageService> package) {
    const DialogType type = package ? DialogType::edit : DialogType::create;
    return showPractitionerPackage(this, type, std::move(package));
}

} // namespace his

#include "moc_practitioner_profile_screen.cpp"
