/*
 * Shows a service cart as a catalogue to pick from and a list of what was picked. Both public
 * constructors turn their arguments into a Setup and delegate to the private one, which builds the
 * widgets once. After that, clicks and typing only call the SelectServiceProvider in cart_, and
 * its changed signal redraws the catalogue and the cart lines from its state. Lines are addressed
 * by their position counted across the groups, so the drawing code and the methods that take a
 * position must count alike.
 */
#include "ui/reception/select_service_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/string_extensions.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/modal_surface.h"
#include "ui/common/service_card/reception_choose_practitioner_dialog.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// "LABORATORY" shows as "Laboratory".
QString tabTitle(const QString& key) {
    // The case is set on the translation, not on the key, so a translated title also gets one
    // capital followed by small letters.
    const QString text = translate(key);
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1).toLower();
}

// Lays the cells out in one row. Only the cell at the zero-based index stretchAt takes the spare
// width. Adding a cell to the layout makes the row its parent, so cells may be created without one
// and go away with the row.
QWidget* rowOf(QWidget* parent, const char* name, std::initializer_list<QWidget*> cells, int stretchAt) {
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (QWidget* cell : cells) layout->addWidget(cell, i++ == stretchAt ? 1 : 0);
    return row;
}

} // namespace HIS_LOCAL
} // namespace

// The picker has no patient, so getPatientId answers with an empty string. Package mode also lifts
// the patient check in addService() and leaves the save button out.
SelectServiceCard::SelectServiceCard(std::vector<LcAddedService> services, OnChanged onChanged, QWidget* parent)
    : SelectServiceCard(
          [&] {
              Setup s;
              s.settings.packageMode = true;
              s.settings.services = std::move(services);
              s.settings.onChanged = std::move(onChanged);
              s.settings.getPatientId = [] { return std::string(); };
              return s;
          }(),
          std::nullopt, parent) {}

// The order is copied into the last argument rather than moved. C++ does not fix the order in
// which arguments are evaluated, so a move could empty the order before the lambda has read it.
SelectServiceCard::SelectServiceCard(SelectServiceCardRecordOrder order, QWidget* parent)
    : SelectServiceCard(
          [&] {
              Setup s;
              s.settings.getPatientId = order.patientId;
              // An empty visit id is passed on as no value, so the cart does not get an empty
              // string as an id; the visit type below is treated the same way.
              s.settings.visitId = order.visitId.empty() ? std::nullopt : std::optional<std::string>(order.visitId);
              s.settings.specialityId = order.specialityId;
              s.settings.parentId = order.parentId;
              s.settings.fromBaseType =
                  order.visitType.empty() ? std::nullopt : std::optional<std::string>(order.visitType);
              s.settings.isOrder = true;
              s.settings.emd = order.emd;
              s.settings.packageMode = order.isPackage;
              // Keeps only a copy of the callback, not the whole order. The check is needed
              // because calling an empty std::function throws.
              s.settings.onSave = [onSaved = order.onSaved](const std::string&, const SelectServiceProvider::SavedLists&) {
                  if (onSaved) onSaved();
              };
              s.patient = order.patient;
              // Only the presence of the setting counts here, not its value, and the order must
              // have isEmr set as well.
              s.offerPaySeparate = order.isEmr && Env::get("OPTION_PAY_SEPARATE").has_value();
              return s;
          }(),
          order, parent) {}

// packageMode_ is read in the initialiser list because the body moves setup.settings into the
// cart; after that move, the body uses packageMode_ and not the settings.
SelectServiceCard::SelectServiceCard(Setup setup, std::optional<SelectServiceCardRecordOrder> order, QWidget* parent)
    : QWidget(parent), recordOrder_(std::move(order)), patient_(std::move(setup.patient)),
      packageMode_(setup.settings.packageMode) {
    setObjectName(QStringLiteral("selectServiceCard"));
    cart_ = new SelectServiceProvider(std::move(setup.settings), this);
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);

    if (packageMode_) {
        tabKeys_ = {QStringLiteral("LABORATORY"), QStringLiteral("RADIOLOGY")};
    } else {
        tabKeys_ = {QStringLiteral("All"), QStringLiteral("OUTPATIENT"), QStringLiteral("LABORATORY"),
                    QStringLiteral("RADIOLOGY")};
        if (Env::value("CAN_CELL_PRODUCT") == "true") tabKeys_.push_back(QStringLiteral("Products"));
        tabKeys_.push_back(QString::fromLatin1(SelectServiceProvider::kPackagesTab));
    }
    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(t.space.md);
    // The buttons are stored in the order of tabKeys_, so one index serves both vectors when
    // renderCatalogue() sets the checked tab.
    for (const QString& tab : tabKeys_) {
        auto* button = new AppTextButton(HIS_LOCAL::tabTitle(tab), [this, tab] { chooseTab(tab); }, this);
        button->setObjectName(QStringLiteral("serviceCartTab:") + tab);
        button->setCheckable(true);
        tabs_.push_back(button);
        tabRow->addWidget(button);
    }
    tabRow->addStretch(1);
    if (setup.offerPaySeparate) {
        tabRow->addWidget(new QLabel(QStringLiteral("Төлбөр тусад нь авах"), this));
        paySeparate_ = new AppSwitch(this);
        paySeparate_->setObjectName(QStringLiteral("serviceCartPaySeparate"));
        connect(paySeparate_, &QAbstractButton::toggled, this, [this](bool on) { cart_->togglePaySeparate(on); });
        tabRow->addWidget(paySeparate_);
    }
    column->addLayout(tabRow);

    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(translate("Services"), this));
    header->addStretch(1);
    totalCount_ = new QLabel(this);
    totalCount_->setObjectName(QStringLiteral("serviceCartTotalCount"));
    header->addWidget(totalCount_);
    searchText_ = new TextController(QString(), this);
    AppInputField::Options o;
    o.controller = searchText_;
    o.hintText = translate("search");
    o.width = 250;
    search_ = new AppInputField(std::move(o), nullptr, this);
    search_->setObjectName(QStringLiteral("serviceCartSearch"));
    // Typing goes straight to the cart; the way back, from cart to field, is in the changed
    // handler below.
    connect(searchText_, &TextController::changed, cart_, &SelectServiceProvider::setSearchText);
    header->addWidget(search_);
    column->addLayout(header);

    catalogueScroll_ = new QScrollArea(this);
    catalogueScroll_->setObjectName(QStringLiteral("serviceCartCatalogue"));
    catalogueScroll_->setWidgetResizable(true);
    auto* catalogueBox = new QWidget(catalogueScroll_);
    catalogue_ = new QVBoxLayout(catalogueBox);
    catalogue_->setSpacing(t.space.xs);
    catalogueScroll_->setWidget(catalogueBox);
    // Reaching the bottom repeats the current search to get more results, unless such a request is
    // already running. A list that fits has a maximum of 0, and the test for a value above 0 keeps
    // it from asking. With a maximum of 600, the request goes out at 600 and not at 599.
    connect(catalogueScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value > 0 && value == catalogueScroll_->verticalScrollBar()->maximum() && !cart_->isLoadingMore())
            (void)cart_->searchServices(cart_->searchText(), true);
    });
    column->addWidget(catalogueScroll_, 1);

    auto* cartHeader = new QHBoxLayout;
    cartHeader->addWidget(new QLabel(translate("Selected_services"), this));
    cartHeader->addStretch(1);
    totalPrice_ = new QLabel(this);
    totalPrice_->setObjectName(QStringLiteral("serviceCartTotalPrice"));
    cartHeader->addWidget(totalPrice_);
    column->addLayout(cartHeader);
    lines_ = new QVBoxLayout;
    lines_->setSpacing(t.space.xs);
    column->addLayout(lines_);

    // In package mode save_ stays null, so code that uses it has to check it first.
    if (!packageMode_) {
        auto* button = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> { co_await cart_->save(); }, this);
        button->setObjectName(QStringLiteral("serviceCartSave"));
        save_ = button;
        column->addWidget(button, 0, Qt::AlignRight);
    }
    // The field is written only when its text differs from the cart's. Without that test, each
    // change caused by typing would set the text again, and the two signals could keep calling
    // each other.
    connect(cart_, &SelectServiceProvider::changed, this, [this] {
        if (searchText_->text() != cart_->searchText()) searchText_->setText(cart_->searchText());
        renderCatalogue();
        renderCart();
    });
    // The signal reports only later changes, so the starting state is drawn by hand.
    renderCatalogue();
    renderCart();
}

// The tab key is itself the base type given to the cart, so a new key must be one the cart
// understands. Which button is checked is decided in renderCatalogue() from the cart's answer.
void SelectServiceCard::chooseTab(const QString& tab) { cart_->setServiceBaseType(tab.toStdString()); }

void SelectServiceCard::addService(const Service& service) {
    // Outside package mode, a missing patient function and a function that returns no patient both
    // end here with the error, and the cart stays as it was.
    if (!packageMode_ && !(patient_ && patient_())) {
        (void)Ports::popup().error(QStringLiteral("Please_select_a_patient"));
        return;
    }
    auto shared = std::make_shared<const Service>(service);
    // Products go in without booking values. Other services, including those with no product type,
    // start with the current time as their scheduled date.
    if (service.productType == std::optional<std::string>("product")) {
        cart_->addService(LcAddedService(std::move(shared)));
        return;
    }
    cart_->addService(LcAddedService(std::move(shared), FormValues{{"scheduledDate", Clock::now()}}));
}

// Turns a position in the whole list into a group and an index by adding up the group sizes. With
// groups of 2 and 3 entries, position 3 is not below 2, so at becomes 2; 3 is below 5, which gives
// index 1 of the second group. A position past the last entry removes nothing.
void SelectServiceCard::removeService(int position) {
    int at = 0;
    for (const auto& [key, entries] : cart_->addedServices()) {
        if (position < at + int(entries.size())) {
            const int index = position - at;
            // Id and group name are copied so that the call does not depend on the entry it
            // removes. The return right after it matters too, as the loop must not go on over a
            // changed list.
            const std::optional<std::string> id = entries[index].service->id;
            const std::string group = key;
            cart_->removeService(index, group, id);
            return;
        }
        at += int(entries.size());
    }
}

// Here the position indexes allServices(), while renderCart() numbers its lines through
// addedServices(); the two must list entries in the same order for a line's button to open the
// right entry. Positions outside the list are ignored.
void SelectServiceCard::choosePerformer(int position) {
    const std::vector<LcAddedService> all = cart_->allServices();
    if (position < 0 || std::size_t(position) >= all.size()) return;
    const LcAddedService entry = all[position];
    // The callback holds the entry itself, not its position, since the list may change while the
    // dialog is open. The QPointer turns null if the cart is destroyed first, and saving then does
    // nothing.
    const QPointer<SelectServiceProvider> cart(cart_);
    auto onSave = [cart, entry](const Performer& performer, const FormValues& booking) {
        if (cart) cart->updatePerformer(entry, performer, booking);
    };
    const bool device = entry.service->baseType == std::optional<std::string>("RADIOLOGY");
    auto* dialog = new ReceptionChoosePractitionerDialog(this, entry.service, std::move(onSave),
                                                         patient_ ? patient_() : std::nullopt, device);
    performerDialog_ = dialog;
    (void)showModal(dialog);
}

// Rebuilds the rows from scratch on each change, so no row has to track the cart's state itself.
void SelectServiceCard::renderCatalogue() {
    for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->setChecked(tabKeys_[i].toStdString() == cart_->serviceBaseType());
    totalCount_->setText(translate("Total") + QStringLiteral(": ") + QString::number(cart_->totalCount()));
    // takeAt() hands the item over, so it is deleted here. Its widget goes through deleteLater()
    // because the click that led to this redraw may come from a button in that very row. The
    // trailing stretch is an item without a widget, hence the check.
    while (QLayoutItem* item = catalogue_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    QWidget* box = catalogue_->parentWidget();
    if (cart_->serviceBaseType() == SelectServiceProvider::kPackagesTab) {
        for (const PractitionerPackageService& package : cart_->packages()) {
            auto* add = new AppIconButton(Glyph::plus, [this, package] { cart_->addPackage(package); });
            add->setObjectName(QStringLiteral("serviceCartAddPackage"));
            catalogue_->addWidget(HIS_LOCAL::rowOf(
                box, "serviceCartPackage", {new QLabel(QString::fromStdString(package.name.value_or(""))), add}, 0));
        }
    } else {
        for (const Service& service : cart_->services()) {
            auto* name = new QLabel(QString::fromStdString(service.name.value_or("")));
            name->setToolTip(QString::fromStdString(service.examCode.value_or("")));
            auto* price = new QLabel(QString::fromStdString(service.price.value_or(Money()).text()) + QStringLiteral("₮"));
            QWidget* row = nullptr;
            // A service already in the cart is listed without its plus button, so it cannot be
            // added a second time from here.
            if (cart_->isAdded(service.id)) {
                row = HIS_LOCAL::rowOf(box, "serviceCartResult",
                                       {new QLabel(QString::fromStdString(service.code.value_or(""))), name, price}, 1);
            } else {
                // The service is captured by value, so the button does not depend on the cart's
                // result list staying in place.
                auto* add = new AppIconButton(Glyph::plus, [this, service] { addService(service); });
                add->setObjectName(QStringLiteral("serviceCartAdd"));
                row = HIS_LOCAL::rowOf(
                    box, "serviceCartResult",
                    {new QLabel(QString::fromStdString(service.code.value_or(""))), name, price, add}, 1);
            }
            catalogue_->addWidget(row);
        }
    }
    // Keeps a short list at the top; the stretch is taken out with the rows on the next redraw.
    catalogue_->addStretch(1);
}

void SelectServiceCard::renderCart() {
    while (QLayoutItem* item = lines_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    totalPrice_->setText(translate("Total_price") + QStringLiteral(": ") +
                         QString::fromStdString(cart_->getTotal().format()));
    int position = 0;
    for (const auto& [key, entries] : cart_->addedServices()) {
        if (entries.empty()) continue;
        auto* title = new QLabel(HIS_LOCAL::tabTitle(QString::fromStdString(key)) + QStringLiteral(" (") +
                                     QString::number(entries.size()) + QStringLiteral(")"),
                                 this);
        title->setObjectName(QStringLiteral("serviceCartGroup"));
        lines_->addWidget(title);
        for (const LcAddedService& entry : entries) {
            // The number runs on across groups, and a skipped empty group adds nothing, just as in
            // removeService(). With groups of 2 and 1 the lines are 0, 1 and 2, and the last one's
            // remove button leads back to index 0 of the second group.
            const int at = position++;
            auto* name = new QLabel(QString::fromStdString(entry.service->name.value_or("")));
            auto* performer = new QLabel(QString::fromStdString(entry.performerName()));
            performer->setObjectName(QStringLiteral("serviceCartPerformer"));
            auto* remove = new AppIconButton(Glyph::clearDrawing, [this, at] { removeService(at); });
            remove->setObjectName(QStringLiteral("serviceCartRemove"));
            QWidget* line = HIS_LOCAL::rowOf(this, "serviceCartLine", {name, performer}, 0);
            // The cast holds because rowOf() gives its row a QHBoxLayout; changing the layout
            // there would break this line.
            auto* row = static_cast<QHBoxLayout*>(line->layout());
            if (entry.performer) {
                const std::optional<std::string> id = entry.service->id;
                // The id must be present, because two empty optionals compare equal and a service
                // without an id would otherwise be marked as main when none is set.
                const bool main = id && id == cart_->mainAppointmentServiceId();
                auto* star = new AppIconButton(main ? Glyph::starFilled : Glyph::starOutlined,
                                               [this, id] { cart_->updateMainAppointmentServiceId(id); });
                star->setObjectName(QStringLiteral("serviceCartStar"));
                star->setToolTip(main ? translate("Main_appointment_service") : QString());
                row->insertWidget(0, star);
            }
            // Entries in the product group get no button for choosing a performer.
            if (key != SelectServiceProvider::kProductGroup) {
                auto* choose = new AppIconButton(Glyph::personAdd, [this, at] { choosePerformer(at); });
                choose->setObjectName(QStringLiteral("serviceCartChoosePerformer"));
                row->addWidget(choose);
            }
            row->addWidget(remove);
            lines_->addWidget(line);
        }
    }
    // An empty cart hides the button, while loading leaves it in place but disabled, which stops a
    // second click during a save that the cart reports as loading.
    if (save_) {
        save_->setVisible(!cart_->allServices().empty());
        save_->setEnabled(!cart_->isLoading());
    }
}

} // namespace his

#include "moc_select_service_card.cpp"
