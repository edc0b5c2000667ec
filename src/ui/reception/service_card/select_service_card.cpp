/*
 * Shows a service catalogue beside the cart of chosen services, both drawn from one
 * SelectServiceProvider, cart_. Taps, searches, tab changes and dates are passed to cart_, and its
 * changed signal runs render(), which redraws the two sides. Each side first compares what it
 * shows with what it should show and rebuilds its widgets only on a difference, so scroll position
 * and focus survive small updates. Adding a service may first ask for a patient or for laboratory
 * details, and choosing a performer opens ReceptionChoosePractitionerDialog, whose result returns
 * to cart_. In package mode there is no save button and no patient is required.
 */
#include "ui/reception/service_card/select_service_card.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/app/app_providers.h"
#include "core/app/side_bar_provider.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/lookup/service_card_entries.h"
#include "core/store/env.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/elided_label.h"
#include "ui/common/modal_surface.h"
#include "ui/reception/service_card/reception_choose_practitioner_dialog.h"
#include "ui/reception/service_card/select_service_tiles.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr const char* kLaboratory = "LABORATORY";
constexpr int kSearchWidth = 250;
constexpr int kSearchLeastWidth = 160;
constexpr const char* kRadiology = "RADIOLOGY";

// A base type by its capitalised key in the interface language ("LABORATORY" as "Laboratory").
QString titleCase(const QString& key) { return translate(capitalizeCode(key)); }

// A catalogue row: a tap anywhere on it adds its service.
class CatalogueRow : public QFrame {
public:
    CatalogueRow(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("serviceCardResult"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && onTap_) {
            // Copied to the stack before the call, so the callback stays whole even if adding the
            // service takes this row out of the catalogue while it runs.
            const auto action = onTap_;
            action();
        }
    }

private:
    std::function<void()> onTap_;
};

// The name and its location: wrapped onto as many lines as they need.
QLabel* wrapped(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// A column of the catalogue: the least width it may shrink to, the most it takes and its share of
// the width between. The labels and the rows place their cells alike, so they line up whatever
// their texts, and a narrow card shrinks the columns instead of scrolling sideways; a label or a
// short value that does not fit is cut with an ellipsis and shows whole as its tooltip.
struct CatalogueColumn {
    int least;
    int most;
    int share;
};
// With all five columns shown, the least widths add up to 48 + 40 + 40 + 96 + 100 = 324, to which
// the 30 for the add button and the gaps are added; the row cannot shrink below that. Spare width
// goes three parts to the name for each part to the code or a type, until a column reaches its
// most.
constexpr CatalogueColumn kCodeColumn{48, 90, 1};
constexpr CatalogueColumn kServiceTypeColumn{40, 110, 1};
constexpr CatalogueColumn kTypeColumn{40, 90, 1};
constexpr CatalogueColumn kNameColumn{96, QWIDGETSIZE_MAX, 3};
constexpr CatalogueColumn kPriceColumn{100, 100, 0};  // always 100 wide
constexpr int kAddWidth = 30;

// Ignored makes the layout disregard the cell's own size hint, leaving only the column's least,
// most and share to decide the width. With the hint in play, a long text would widen its column in
// one row and not in the next, and the labels would no longer stand above their values.
QWidget* place(QHBoxLayout* row, QWidget* cell, const CatalogueColumn& column) {
    QSizePolicy policy = cell->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    cell->setSizePolicy(policy);
    cell->setMinimumWidth(column.least);
    cell->setMaximumWidth(column.most);
    row->addWidget(cell, column.share);
    return cell;
}

QLabel* placeText(QHBoxLayout* row, const QString& text, const CatalogueColumn& column, QWidget* parent) {
    auto* label = new ElidedLabel(text, parent);
    place(row, label, column);
    return label;
}

// Hidden at once because deleteLater() waits for the event loop, and until then the old widget
// would still be painted among the new ones. The deletion itself is put off since the widget's own
// handler may be what led here.
void dropLater(QWidget* widget) {
    widget->hide();
    widget->deleteLater();
}

// Each item taken out belongs to this loop and is deleted here. A stretch has no widget, so only
// its item goes.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) dropLater(w);
        delete item;
    }
}

} // namespace HIS_LOCAL
} // namespace

// The order of the steps counts: cart_ and tabKeys_ come first because the build methods read
// them, and the signals are connected only when the widgets that render() and fitSizes() touch are
// in place. The closing render() draws the starting cart.
SelectServiceCard::SelectServiceCard(Settings settings, QWidget* parent) : QWidget(parent), settings_(std::move(settings)) {
    setObjectName(QStringLiteral("selectServiceCard"));
    SelectServiceProvider::Settings cart;
    cart.getPatientId = settings_.getPatientId;
    cart.visitId = settings_.visitId;
    cart.specialityId = settings_.specialityId;
    cart.parentId = settings_.parentId;
    cart.fromBaseType = settings_.fromBaseType;
    cart.isOrder = settings_.isOrder;
    cart.emd = settings_.emd;
    cart.packageMode = settings_.packageMode;
    cart.onChanged = settings_.onChanged;
    cart.onSave = settings_.onSave;
    // The services are moved, as only the cart works with them from here on. The clear()
    // afterwards leaves the settings' list definitely empty, which a move alone does not promise
    // for every type.
    cart.services = std::move(settings_.services);
    settings_.services.clear();
    cart.loggedPractitionerId = &storedPractitionerId;
    cart_ = new SelectServiceProvider(std::move(cart), this);

    // The position of a key in tabKeys_ is also its index in the tab bar, so keys and tabs must be
    // filled in the same order and never changed apart.
    if (settings_.packageMode) {
        tabKeys_ = {QStringLiteral("LABORATORY"), QStringLiteral("RADIOLOGY")};
    } else {
        tabKeys_ = {QStringLiteral("All"), QStringLiteral("OUTPATIENT"), QStringLiteral("LABORATORY"),
                    QStringLiteral("RADIOLOGY")};
        // Only the exact text "true" adds this tab.
        if (Env::value("CAN_CELL_PRODUCT") == "true") tabKeys_.push_back(QStringLiteral("Products"));
        tabKeys_.push_back(QString::fromLatin1(SelectServiceProvider::kPackagesTab));
    }

    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.md);
    buildTabRow(column);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(t.space.md);
    cards->addWidget(buildCatalogueCard(), 1);
    cards->addWidget(buildCartCard(), 1);
    column->addLayout(cards, 1);
    // In package mode this block is skipped and no save button or busy sign is made, which is why
    // render() tests save_ before touching either.
    if (!settings_.packageMode) {
        auto* bottom = new QHBoxLayout;
        bottom->addStretch(1);
        auto* button = new AppSolidButton(translate("Save"), [this] {
            // Told before save() is called, so the owner hears of the save ahead of any of its
            // effects.
            if (settings_.onSaveStarted) settings_.onSaveStarted();
            return cart_->save();
        }, this);
        button->setObjectName(QStringLiteral("serviceCardSave"));
        save_ = button;
        busy_ = new AppLoadingAnimation(24, 24, this);
        busy_->setObjectName(QStringLiteral("serviceCardBusy"));
        bottom->addWidget(save_);
        bottom->addWidget(busy_);
        column->addLayout(bottom);
    }
    // fitSizes() divides the window's width differently for an open and a closed side bar, so it
    // has to run again when the bar changes, even if this widget gets no resize event.
    if (AppProviders* providers = AppProviders::current())
        connect(&providers->sideBar(), &SideBarProvider::changed, this, &SelectServiceCard::fitSizes);
    connect(cart_, &SelectServiceProvider::changed, this, &SelectServiceCard::render);
    render();
}

void SelectServiceCard::buildTabRow(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setSpacing(theme::current().space.md);
    tabBar_ = new QTabBar(this);
    tabBar_->setObjectName(QStringLiteral("serviceCardTabs"));
    tabBar_->setExpanding(false);
    tabBar_->setUsesScrollButtons(true);
    tabBar_->setDrawBase(false);
    for (const QString& key : tabKeys_) tabBar_->addTab(HIS_LOCAL::titleCase(key));
    // Connected after the tabs are in: adding the first one is no tap.
    connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
        // QTabBar reports -1 when no tab is current, so the index is checked at both ends before
        // it is used on tabKeys_.
        if (index >= 0 && std::size_t(index) < tabKeys_.size()) chooseTab(tabKeys_[std::size_t(index)]);
    });
    row->addWidget(tabBar_, 0, Qt::AlignLeft);
    row->addStretch(1);
    // Here the option merely has to be present; its value is not compared, unlike the product
    // tab's setting.
    if (settings_.isOrder && Env::get("OPTION_PAY_SEPARATE").has_value()) {
        row->addWidget(new QLabel(QStringLiteral("Төлбөр тусад нь авах"), this));
        paySeparate_ = new AppSwitch(this);
        paySeparate_->setObjectName(QStringLiteral("serviceCardPaySeparate"));
        connect(paySeparate_, &QAbstractButton::toggled, this, [this](bool on) { cart_->togglePaySeparate(on); });
        row->addWidget(paySeparate_);
    }
    column->addLayout(row);
}

// Builds the parts that stay: title, count, search field, column labels and an empty scrolling
// list. The rows come from renderCatalogue(), and the height of the list from fitSizes().
QWidget* SelectServiceCard::buildCatalogueCard() {
    const auto& t = theme::current();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("serviceCardCatalogue"));
    auto* body = new QWidget(card);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(translate("Services"), body);
    title->setFont(theme::fontFor(t, t.titleMedium));
    header->addWidget(title);
    header->addStretch(1);
    totalCount_ = new QLabel(body);
    totalCount_->setObjectName(QStringLiteral("serviceCardTotalCount"));
    header->addWidget(totalCount_);
    searchText_ = new TextController(cart_->searchText(), this);
    AppInputField::Options o;
    o.controller = searchText_;
    o.hintText = translate("search");
    search_ = new AppInputField(std::move(o), nullptr, body);
    search_->setObjectName(QStringLiteral("serviceCardSearch"));
    // 250 wide where the card has the room, narrower where it has not.
    search_->setMinimumWidth(HIS_LOCAL::kSearchLeastWidth);
    search_->setMaximumWidth(HIS_LOCAL::kSearchWidth);
    // Typed text goes to the cart as it changes. The way back is in render(), which writes the
    // cart's text into the field only when the two differ, so the pair does not keep triggering
    // itself.
    connect(searchText_, &TextController::changed, cart_, &SelectServiceProvider::setSearchText);
    header->addWidget(search_);
    column->addLayout(header);

    auto* labels = new QHBoxLayout;
    labels->setSpacing(t.space.sm);
    HIS_LOCAL::placeText(labels, translate("Code"), HIS_LOCAL::kCodeColumn, body);
    HIS_LOCAL::placeText(labels, translate("Service_type"), HIS_LOCAL::kServiceTypeColumn, body);
    typeHeader_ = HIS_LOCAL::placeText(labels, translate("Type"), HIS_LOCAL::kTypeColumn, body);
    HIS_LOCAL::placeText(labels, translate("Name"), HIS_LOCAL::kNameColumn, body);
    HIS_LOCAL::placeText(labels, translate("Price"), HIS_LOCAL::kPriceColumn, body);
    // The rows end in an add button or an equal gap. The labels have neither, so the same 30 is
    // reserved here; without it the name column would come out wider than in the rows below.
    labels->addSpacing(HIS_LOCAL::kAddWidth);
    column->addLayout(labels);

    catalogueScroll_ = new QScrollArea(body);
    catalogueScroll_->setObjectName(QStringLiteral("serviceCardResults"));
    catalogueScroll_->setWidgetResizable(true);
    catalogueScroll_->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(catalogueScroll_->viewport());
    catalogue_ = new QVBoxLayout(list);
    catalogue_->setContentsMargins(0, 0, 0, 0);
    catalogue_->setSpacing(t.space.xs);
    catalogueScroll_->setWidget(list);
    connect(catalogueScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar* bar = catalogueScroll_->verticalScrollBar();
        // More is asked for only at the very bottom: with a maximum of 900, a value of 900 passes
        // and 899 does not. A list too short to scroll has a maximum of 0, so the test for zero
        // keeps it from counting as scrolled to its end.
        if (value <= 0 || value != bar->maximum()) return;
        // Scrolling never asks for more packages, since searchServices() is called for the other
        // tabs alone.
        if (cart_->serviceBaseType() == SelectServiceProvider::kPackagesTab) return;
        // Both flags are tested so that reaching the bottom again during a running search does not
        // start a second one.
        if (!cart_->isLoadingMore() && !cart_->isLoading()) (void)cart_->searchServices(cart_->searchText(), true);
    });
    column->addWidget(catalogueScroll_, 1);
    card->setChild(body);
    return card;
}

// Only the header is made here. groups_ stays empty until renderCart() adds one block per group,
// and the stretch below it keeps those blocks at the top.
QWidget* SelectServiceCard::buildCartCard() {
    const auto& t = theme::current();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("serviceCardCart"));
    auto* body = new QWidget(card);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    auto* header = new QHBoxLayout;
    header->setSpacing(t.space.md);
    // The title and the total wrap onto a second line before the card would scroll sideways.
    auto* title = new QLabel(translate("Selected_services"), body);
    title->setObjectName(QStringLiteral("serviceCardCartTitle"));
    title->setFont(theme::fontFor(t, t.titleMedium));
    title->setWordWrap(true);
    header->addWidget(title, 1);
    AppDatePicker::Options d;
    d.selectedDate = cart_->scheduledDate();
    d.onChange = [this](std::optional<DateTime> date) {
        // A cleared picker sends no date and the cart keeps its own. The next renderCart() finds
        // the picker empty and puts that date back.
        if (date) cart_->onChangeAllScheduledDate(*date);
    };
    date_ = new AppDatePicker(std::move(d), nullptr, body);
    date_->setObjectName(QStringLiteral("serviceCardDate"));
    date_->setFixedWidth(150);
    header->addWidget(date_);
    totalPrice_ = new QLabel(body);
    totalPrice_->setObjectName(QStringLiteral("serviceCardTotalPrice"));
    totalPrice_->setWordWrap(true);
    totalPrice_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(totalPrice_, 1);
    column->addLayout(header);
    groups_ = new QVBoxLayout;
    groups_->setSpacing(t.space.md);
    column->addLayout(groups_);
    column->addStretch(1);
    card->setChild(body);
    return card;
}

void SelectServiceCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitSizes();
}

// Both sizes follow the top window, not this card. For a window 1400 wide and 900 high, the tab
// bar gets 1400 / 2.6 = 538 with the side bar open and 1400 / 2.23 = 627 with it closed, and the
// list gets 900 - 400 = 500. Small windows stop at 120 and 160. Without providers the side bar is
// taken as open.
void SelectServiceCard::fitSizes() {
    const QWidget* top = window();
    if (!top) return;
    bool open = true;
    if (AppProviders* providers = AppProviders::current()) open = providers->sideBar().isOpen();
    const int width = int(top->width() / (open ? 2.6 : 2.23));
    tabBar_->setFixedWidth(std::max(width, 120));
    catalogueScroll_->setFixedHeight(std::max(top->height() - 400, 160));
}

// Without a getPatient callback there is no patient, and outside package mode adding a service or
// choosing a performer then ends in the error message.
std::optional<Patient> SelectServiceCard::patient() const {
    return settings_.getPatient ? settings_.getPatient() : std::nullopt;
}

// Serves both taps and calls from code. Called with "RADIOLOGY" while the full set of tabs stands
// at "All", it moves the bar from 0 to 3; the bar's signal calls it again, the index now matches,
// and the cart is told. The early return keeps the cart from being told twice. A key that has no
// tab goes straight to the cart.
void SelectServiceCard::chooseTab(const QString& tab) {
    const auto at = std::find(tabKeys_.begin(), tabKeys_.end(), tab);
    if (at != tabKeys_.end() && tabBar_->currentIndex() != int(at - tabKeys_.begin())) {
        // The bar's change comes back here.
        tabBar_->setCurrentIndex(int(at - tabKeys_.begin()));
        return;
    }
    cart_->setServiceBaseType(tab.toStdString());
}

// Starts the coroutine without waiting for it, so the service may not be in the cart yet when this
// returns.
void SelectServiceCard::addService(const Service& service) { (void)add(service); }

// Takes the service by value because the coroutine can be suspended after the caller's object is
// gone. The checks run from general to special: patient, product, direct entry, and last the
// laboratory entry, which has to be awaited.
QCoro::Task<void> SelectServiceCard::add(Service service) {
    if (!settings_.packageMode && !patient()) {
        co_await Ports::popup().error(translate("Please_select_a_patient"));
        co_return;
    }
    auto shared = std::make_shared<const Service>(service);
    // Tested before the base type, so a product goes in plainly, with no scheduled date, even if
    // its base type is LABORATORY.
    if (service.productType == std::optional<std::string>("product")) {
        cart_->addService(LcAddedService(std::move(shared)));
        co_return;
    }
    // Package mode adds laboratory services directly too. The entry starts with the current time
    // as its scheduled date.
    if (settings_.packageMode || service.baseType != std::optional<std::string>(HIS_LOCAL::kLaboratory)) {
        cart_->addService(LcAddedService(std::move(shared), FormValues{{"scheduledDate", Clock::now()}}));
        co_return;
    }
    // This widget may be destroyed while the laboratory entry is awaited. The pointer is therefore
    // checked right after the wait, before cart_ is used; an empty result adds nothing.
    const QPointer<SelectServiceCard> self(this);
    ServiceCardEntries::Place place{settings_.getPatientId ? settings_.getPatientId() : std::string(), settings_.visitId,
                                    settings_.fromBaseType};
    std::optional<LcAddedService> entry =
        co_await ServiceCardEntries::laboratoryEntry(std::move(service), std::move(place), this);
    if (!self || !entry) co_return;
    cart_->addService(std::move(*entry));
}

// The position counts through all groups in the cart's order. With groups of 2 and 3 entries,
// position 3 is past the first group, so at becomes 2 and the index within the second group is 3 -
// 2 = 1. A position beyond the last entry removes nothing.
void SelectServiceCard::removeService(int position) {
    int at = 0;
    for (const auto& [key, entries] : cart_->addedServices()) {
        if (position < at + int(entries.size())) {
            const int index = position - at;
            // The id and the group name are copied first, because the removal changes the very
            // container that key and entries refer to. For the same reason the method returns at
            // once and does not continue the loop.
            const std::optional<std::string> id = entries[std::size_t(index)].service->id;
            const std::string group = key;
            cart_->removeService(index, group, id);
            return;
        }
        at += int(entries.size());
    }
}

// Uses the same running position as removeService(), here over the flat list. A position outside
// it does nothing.
void SelectServiceCard::choosePerformer(int position) {
    const std::vector<LcAddedService> all = cart_->allServices();
    if (position < 0 || std::size_t(position) >= all.size()) return;
    choosePerformerFor(all[std::size_t(position)]);
}

void SelectServiceCard::choosePerformerFor(const LcAddedService& entry) {
    const std::optional<Patient> chosen = patient();
    // The dialog books for a patient: without one it opens nothing.
    if (!settings_.packageMode && !chosen) {
        (void)Ports::popup().error(translate("Please_select_a_patient"));
        return;
    }
    // The callback holds a guarded pointer to the cart and its own copy of the entry. A save that
    // comes after the cart is gone is dropped, and one that comes after a redraw does not depend
    // on the tile that opened the dialog.
    const QPointer<SelectServiceProvider> cart(cart_);
    auto onSave = [cart, entry](const Performer& performer, const FormValues& booking) {
        if (cart) cart->updatePerformer(entry, performer, booking);
    };
    // A radiology service is performed by a device, so the dialog offers equipment and no tabs.
    const bool device = entry.service->baseType == std::optional<std::string>(HIS_LOCAL::kRadiology);
    auto* dialog = new ReceptionChoosePractitionerDialog(this, entry.service, std::move(onSave), chosen, device);
    performerDialog_ = dialog;
    (void)showModal(dialog);
}

// The closing stretch has no widget and is left out. Package tiles and the loading line do count
// as rows.
QList<QWidget*> SelectServiceCard::catalogueRows() const {
    QList<QWidget*> rows;
    for (int i = 0; i < catalogue_->count(); ++i)
        if (QWidget* w = catalogue_->itemAt(i)->widget()) rows << w;
    return rows;
}

QList<ServiceEntryTile*> SelectServiceCard::tiles() const {
    QList<ServiceEntryTile*> out;
    for (ServiceEntryTile* tile : tiles_) out << tile;
    return out;
}

// Gives null for a position out of range and for a star hidden because its entry has no performer.
// isVisibleTo() asks about the star relative to this card, so the answer holds even while the card
// itself is not on screen.
QAbstractButton* SelectServiceCard::starAt(int position) const {
    if (position < 0 || std::size_t(position) >= stars_.size()) return nullptr;
    QAbstractButton* star = stars_[std::size_t(position)];
    return star->isVisibleTo(const_cast<SelectServiceCard*>(this)) ? star : nullptr;
}

void SelectServiceCard::render() {
    if (searchText_->text() != cart_->searchText()) searchText_->setText(cart_->searchText());
    renderCatalogue();
    renderCart();
    // With an empty cart both stay hidden; otherwise the button and the busy sign take turns,
    // depending on whether the cart is loading.
    if (save_) {
        const bool any = !cart_->allServices().empty();
        save_->setVisible(any && !cart_->isLoading());
        busy_->setVisible(any && cart_->isLoading());
    }
}

// Cells must be added in the order of the column labels and with the same spacing. The type cell
// appears only on the "All" tab, under the same condition by which renderCatalogue() shows its
// label; if the two differed, the later columns would shift.
QWidget* SelectServiceCard::catalogueRow(QWidget* parent, const Service& service) {
    const auto& t = theme::current();
    const bool all = cart_->serviceBaseType() == "All";
    auto* row = new HIS_LOCAL::CatalogueRow([this, service] { addService(service); }, parent);
    auto* cells = new QHBoxLayout(row);
    cells->setContentsMargins(0, t.space.xs, 0, t.space.xs);
    cells->setSpacing(t.space.sm);
    HIS_LOCAL::placeText(cells, QString::fromStdString(service.code.value_or("")), HIS_LOCAL::kCodeColumn, row);
    HIS_LOCAL::placeText(cells,
                         QString::fromStdString(service.serviceType ? service.serviceType->name.value_or("") : std::string()),
                         HIS_LOCAL::kServiceTypeColumn, row);
    if (all)
        HIS_LOCAL::placeText(cells, HIS_LOCAL::titleCase(QString::fromStdString(service.baseType.value_or(""))),
                             HIS_LOCAL::kTypeColumn, row);

    auto* name = new QWidget(row);
    name->setObjectName(QStringLiteral("serviceCardResultName"));
    name->setToolTip(QString::fromStdString(service.examCode.value_or("")));
    auto* nameColumn = new QVBoxLayout(name);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(0);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(t.space.xs);
    if (service.emd == std::optional<bool>(true)) {
        auto* shield = new AppGlyph(Glyph::healthAndSafety, 16, &theme::Tokens::primaryTone, name);
        shield->setObjectName(QStringLiteral("serviceCardInsured"));
        shield->setToolTip(QStringLiteral("Даатгалтай"));
        nameLine->addWidget(shield);
    }
    nameLine->addWidget(HIS_LOCAL::wrapped(name, QString::fromStdString(service.name.value_or(""))), 1);
    nameColumn->addLayout(nameLine);
    auto* location = HIS_LOCAL::wrapped(
        name, translate("Location") + QStringLiteral(": ") +
                  QString::fromStdString(service.location ? service.location->name.value_or("") : std::string()));
    location->setObjectName(QStringLiteral("serviceCardResultLocation"));
    location->setFont(theme::fontFor(t, t.bodySmall));
    nameColumn->addWidget(location);
    HIS_LOCAL::place(cells, name, HIS_LOCAL::kNameColumn);

    HIS_LOCAL::placeText(cells, QString::fromStdString(service.price ? service.price->text() : std::string()) + QStringLiteral("₮"),
                         HIS_LOCAL::kPriceColumn, row);
    // A service already in the cart gets a gap as wide as the button, so its price stays in line
    // with the rest. The button handles its own click, so the row beneath does not add the service
    // a second time.
    if (!cart_->isAdded(service.id)) {
        auto* add = new AppIconButton(
            Glyph::plus, [this, service] { addService(service); },
            AppIconButton::Options{.iconSize = 18, .width = HIS_LOCAL::kAddWidth, .height = HIS_LOCAL::kAddWidth}, row);
        add->setObjectName(QStringLiteral("serviceCardAdd"));
        cells->addWidget(add);
    } else {
        cells->addSpacing(HIS_LOCAL::kAddWidth);
    }
    return row;
}

void SelectServiceCard::renderCatalogue() {
    const std::string tab = cart_->serviceBaseType();
    for (std::size_t i = 0; i < tabKeys_.size(); ++i)
        if (tabKeys_[i].toStdString() == tab && tabBar_->currentIndex() != int(i)) {
            // The cart is already on this tab, so the bar follows silently; its signal would lead
            // through chooseTab() and set the same tab again.
            const QSignalBlocker quiet(tabBar_);
            tabBar_->setCurrentIndex(int(i));
        }
    totalCount_->setText(translate("Total") + QStringLiteral(": ") + QString::number(cart_->totalCount()));
    typeHeader_->setVisible(tab == "All");
    // Rebuilt only when what it shows changed, so the scroll position stays.
    QString shown = QString::fromStdString(tab) + (cart_->isLoadingMore() ? QStringLiteral("|more") : QString());
    if (tab == SelectServiceProvider::kPackagesTab) {
        for (const PractitionerPackageService& p : cart_->packages())
            shown += QStringLiteral("|") + QString::fromStdString(p.id.value_or("") + ":" + p.name.value_or(""));
    } else {
        for (const Service& s : cart_->services())
            shown += QStringLiteral("|") + QString::fromStdString(s.id.value_or("")) +
                     (cart_->isAdded(s.id) ? QStringLiteral("+") : QString());
    }
    // The text is a fingerprint of the list. On "All", service 5 in the cart and 8 not gives
    // "All|5+|8"; adding 8 makes it "All|5+|8+" and the rows are rebuilt, while an equal text ends
    // here. Whatever a row newly shows that can change under the same id has to go into this text,
    // or the old row stays.
    if (shown == catalogueShown_) return;
    catalogueShown_ = shown;
    HIS_LOCAL::clearLayout(catalogue_);
    QWidget* list = catalogueScroll_->widget();
    if (tab == SelectServiceProvider::kPackagesTab) {
        int index = 0;
        for (const PractitionerPackageService& package : cart_->packages()) {
            // The tile keeps a guarded pointer and its own copy of the package, so its tap relies
            // neither on the cart's list nor on the cart still being there.
            const QPointer<SelectServiceProvider> cart(cart_);
            catalogue_->addWidget(new SelectServicePackageListTile(package, index++, [cart, package] {
                if (cart) cart->addPackage(package);
            }, list));
        }
    } else {
        for (const Service& service : cart_->services()) catalogue_->addWidget(catalogueRow(list, service));
        if (cart_->isLoadingMore()) {
            auto* more = new QWidget(list);
            more->setObjectName(QStringLiteral("serviceCardLoadingMore"));
            auto* line = new QHBoxLayout(more);
            line->addStretch(1);
            line->addWidget(new AppLoadingAnimation(24, 24, more));
            line->addStretch(1);
            catalogue_->addWidget(more);
        }
    }
    // Takes up the spare height so that a few rows stay at the top. clearLayout() removes it with
    // the rows, so it is added again on each rebuild.
    catalogue_->addStretch(1);
}

// Picks the kind of tile, first by group and then by base type; a missing or other base type gets
// the general tile. The index is the place within the group, not in the whole cart.
ServiceEntryTile* SelectServiceCard::tileFor(QWidget* parent, const std::string& group, int index,
                                             const LcAddedService& entry) {
    const QPointer<SelectServiceCard> self(this);
    const std::shared_ptr<const Service> service = entry.service;
    // Looks the entry up at the moment of the tap, by the identity of its service object. The copy
    // from when the tile was built may be out of date, since renderCart() refreshes tiles without
    // making them again. An entry that has left the cart opens nothing.
    auto choose = [self, service] {
        if (!self) return;
        for (const LcAddedService& e : self->cart_->allServices())
            if (e.service == service) {
                self->choosePerformerFor(e);
                return;
            }
    };
    // A product sits in the product group whatever its base type, so its tile removes from there.
    if (group == SelectServiceProvider::kProductGroup) return new SelectServiceProductListTile(*cart_, index, entry, parent);
    const std::string base = service->baseType.value_or("");
    if (base == HIS_LOCAL::kLaboratory)
        return new SelectServiceLaboratoryPatientListTile(*cart_, index, entry, std::move(choose), parent);
    if (base == HIS_LOCAL::kRadiology) return new SelectServiceRadiologyListTile(*cart_, index, entry, std::move(choose), parent);
    if (base == "OUTPATIENT" || base == "DAYCARE")
        return new SelectServiceOutPatientListTile(*cart_, index, entry, std::move(choose), parent);
    return new SelectServiceListTile(*cart_, index, entry, std::move(choose), parent);
}

void SelectServiceCard::renderCart() {
    totalPrice_->setText(translate("Total_price") + QStringLiteral(": ") + QString::fromStdString(cart_->getTotal().format()));
    // A picker left empty counts as different, so the cart's date is restored there; an equal date
    // is not set again.
    if (!date_->selectedDate() || !(*date_->selectedDate() == cart_->scheduledDate()))
        date_->setSelectedDate(cart_->scheduledDate());
    // Records which entries stand in which group and in what order, not what they hold. A new
    // quantity or performer leaves the shape equal and the tiles in place; adding, removing or
    // moving an entry changes it. The addresses serve for comparison only.
    std::vector<std::pair<std::string, const Service*>> shape;
    for (const auto& [key, entries] : cart_->addedServices())
        for (const LcAddedService& e : entries) shape.emplace_back(key, e.service.get());
    // The id must exist before it is compared: an entry without one would otherwise equal an unset
    // main service and be starred. The cast holds because stars_ is filled only with the
    // AppIconButtons made below. Entries without a performer show no star.
    const auto starOf = [this](QAbstractButton* star, const LcAddedService& entry) {
        const std::optional<std::string> id = entry.service->id;
        const bool main = id && id == cart_->mainAppointmentServiceId();
        static_cast<AppIconButton*>(star)->setCodePoint(main ? Glyph::starFilled : Glyph::starOutlined);
        star->setToolTip(main ? translate("Main_appointment_service") : QString());
        star->setVisible(entry.performer.has_value());
    };
    // Exams that arrive later need the split lines built again.
    if (shape == cartShown_ && examsShown_ == cart_->emdHicsExams().size()) {
        // The same entries: each row shows its entry afresh, the typed quantity keeps its focus.
        std::size_t at = 0;
        for (const auto& [key, entries] : cart_->addedServices())
            for (const LcAddedService& e : entries) {
                // One counter serves both lists because the rebuild below adds a star and a tile
                // per entry in this same order. An equal shape guarantees that the counts still
                // match.
                tiles_[at]->render(e);
                starOf(stars_[at], e);
                ++at;
            }
        // The box exists only while the cart has a laboratory group.
        if (labAll_) labAll_->setValue(cart_->labAllAsap());
        return;
    }
    cartShown_ = std::move(shape);
    examsShown_ = cart_->emdHicsExams().size();
    // The old blocks are only hidden and scheduled for deletion here, so the lists and labAll_ are
    // emptied with them. labAll_ in particular would be left pointing at the old box if no
    // laboratory group followed.
    HIS_LOCAL::clearLayout(groups_);
    tiles_.clear();
    stars_.clear();
    groupTitles_.clear();
    labAll_ = nullptr;
    const auto& t = theme::current();
    // groups_ is a nested layout, so its parent widget is the body of the cart card; the new
    // blocks become children of that.
    QWidget* host = groups_->parentWidget();
    for (const auto& [key, entries] : cart_->addedServices()) {
        // A group with no entries gets no title. It adds nothing to tiles_ either, so the refresh
        // loop above still counts correctly.
        if (entries.empty()) continue;
        auto* block = new QWidget(host);
        block->setObjectName(QStringLiteral("serviceCardGroup"));
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(t.space.sm);
        auto* header = new QHBoxLayout;
        QString name = translate(QString::fromStdString(key));
        if (!name.isEmpty()) name = name.left(1).toUpper() + name.mid(1);
        auto* title = new QLabel(name + QStringLiteral(" (") + QString::number(entries.size()) + QStringLiteral(")"), block);
        title->setObjectName(QStringLiteral("serviceCardGroupTitle"));
        title->setFont(theme::fontFor(t, t.titleMedium));
        groupTitles_.push_back(title);
        header->addWidget(title);
        header->addStretch(1);
        if (key == HIS_LOCAL::kLaboratory) {
            header->addWidget(new QLabel(translate("Check_all") + QStringLiteral(" (") + translate("ASAP") + QStringLiteral(")"),
                                         block));
            // Made with the cart's value, and a change by the user goes to the whole laboratory
            // group through the cart.
            labAll_ = new AppCheckbox(cart_->labAllAsap(), [this](bool value) { cart_->labAllAsapChange(value); }, {}, block);
            labAll_->setObjectName(QStringLiteral("serviceCardLabAll"));
            header->addWidget(labAll_);
        }
        column->addLayout(header);
        int index = 0;
        for (const LcAddedService& entry : entries) {
            auto* line = new QWidget(block);
            line->setObjectName(QStringLiteral("serviceCardEntry"));
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(t.space.xs);
            const std::optional<std::string> id = entry.service->id;
            // Captures the id alone, so the click does not depend on the entry, which belongs to
            // the cart and may have changed by then.
            auto* star = new AppIconButton(Glyph::starOutlined, [this, id] { cart_->updateMainAppointmentServiceId(id); },
                                           AppIconButton::Options{.iconSize = 20, .width = 28, .height = 28,
                                                                  .colorRole = &theme::Tokens::warning},
                                           line);
            star->setObjectName(QStringLiteral("serviceCardStar"));
            // Its place is kept while hidden, so the tiles line up.
            QSizePolicy keep = star->sizePolicy();
            keep.setRetainSizeWhenHidden(true);
            star->setSizePolicy(keep);
            starOf(star, entry);
            stars_.push_back(star);
            row->addWidget(star, 0, Qt::AlignTop);
            ServiceEntryTile* tile = tileFor(line, key, index++, entry);
            // Star and tile are appended in the same turn of the loop. Skipping one of them for
            // some entry would shift the rows that the refresh above and starAt() look up by
            // position.
            tiles_.push_back(tile);
            row->addWidget(tile, 1);
            column->addWidget(line);
        }
        groups_->addWidget(block);
    }
}

} // namespace his

#include "moc_select_service_card.cpp"
