/*
 * Builds the prescription order dialog: a searchable drug list beside the chosen lines, with the
 * template library and the buttons below. The state lives in PrescriptionOrderDialogProvider:
 * widgets call its methods, and its changed signal runs PrescriptionOrderDialog::render, which
 * resets the list model, rebuilds the line tiles and refreshes the library row. A click can
 * therefore replace the very widget it came from, which is why callbacks hold QPointers and old
 * widgets go through deleteLater. The Detail button of a line edits a copy in
 * PrescriptionCreateDialog and writes the answer back by position. registerPrescriptionOrderDialog
 * turns JSON arguments into Inputs and the closing result into a JSON answer.
 */
#include "ui/orders/prescription_order_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/dialogs/orders_dialogs.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/note_input_dialog.h"
#include "ui/common/screen_ports.h"
#include "ui/orders/prescription_create_dialog.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The height has to hold what DrugListDelegate::paint draws: 84 less 4 for the box inset and 12
// for the inner margins leaves 68 px for the title, a 2 px gap and three small lines. A larger
// font or a further line needs a taller tile.
constexpr int kTileHeight = 84;
// Width kept free at the right of a search row for the plus; paint uses it both to shorten the box
// and to place the glyph, so the two stay side by side.
constexpr int kPlusWidth = 40;

// Absent and non-numeric values count as 0, so a drug of unknown stock is treated as having none.
double numberOf(const std::optional<Json>& value) {
    return value && value->is_number() ? value->get<double>() : 0.0;
}

// Integers take their own branch because QString::number on a double keeps six significant digits:
// 1234567 would read 1.23457e+06. A fraction such as 2.5 stays "2.5", and a non-number reads "0".
QString numberText(const Json& value) {
    if (value.is_number_integer()) return QString::number(value.get<std::int64_t>());
    if (value.is_number()) return QString::number(value.get<double>());
    return QStringLiteral("0");
}

// The style is a pointer to a Tokens member, looked up in the current theme here. The label keeps
// that font; a later theme change does not reach it.
QLabel* text(const QString& content, const theme::TextStyle theme::Tokens::* style, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    label->setFont(theme::fontFor(theme::current(), theme::current().*style));
    return label;
}

QString routeLine(const Drug& drug) {
    return translate("Route_of_administration") + QStringLiteral(": ") + QString::fromStdString(drug.usageName.value_or(""));
}

QString typeLine(const Drug& drug) {
    return translate("Drug_type") + QStringLiteral(": ") + QString::fromStdString(drug.drugTypeName);
}

QString tradeLine(const Drug& drug) {
    return QStringLiteral("Худалдааны нэр: ") + QString::fromStdString(drug.name.value_or(""));
}

// A missing quantity, a date-time value and a non-number all give nothing, which stockShort reads
// as "not short" rather than as a quantity of 0.
std::optional<double> quantityOf(const FormValues& line) {
    const FormValue* v = line.find("quantity");
    if (!v || v->isDateTime() || !v->json().is_number()) return std::nullopt;
    return v->json().get<double>();
}

// Only JSON strings count: a patientId sent as the number 12 is treated as absent, while an empty
// string is returned as a present value.
std::optional<QString> optionalText(const Json& arguments, const char* key) {
    if (!arguments.is_object()) return std::nullopt;
    const auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The match is exact and case-sensitive; a missing or unknown mode falls back to create.
DialogType modeOf(const Json& arguments) {
    const QString mode = optionalText(arguments, "dialogType").value_or(QStringLiteral("create"));
    if (mode == QStringLiteral("view")) return DialogType::view;
    if (mode == QStringLiteral("edit")) return DialogType::edit;
    return DialogType::create;
}

// A prescription that is absent, not an object, or makes fromJson throw a std::exception gives
// nothing, so bad input does not stop the dialog from opening.
std::optional<Prescription> prescriptionOf(const Json& arguments) {
    if (!arguments.is_object()) return std::nullopt;
    const auto it = arguments.find("prescription");
    if (it == arguments.end() || !it->is_object()) return std::nullopt;
    try {
        return Prescription::fromJson(*it);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace HIS_LOCAL
} // namespace

// Content of the hover on a short line. The available quantity is shown even when the drug has
// none recorded, as 0, while the forecast row needs a value.
QuantityInfo::QuantityInfo(const Drug& drug, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("quantityInfo"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    column->addWidget(HIS_LOCAL::text(QStringLiteral("Үлдэгдэл хүрэлцэхгүй байна"), &theme::Tokens::titleMedium, this));
    const Json available = drug.qtyAvailable.value_or(Json(0));
    auto* qty = HIS_LOCAL::text(translate("Available_qty") + QStringLiteral(": ") + HIS_LOCAL::numberText(available),
                                &theme::Tokens::titleSmall, this);
    qty->setObjectName(QStringLiteral("quantityInfoAvailable"));
    column->addWidget(qty);
    // A null forecast means there is nothing to show, so the row is left out instead of reading 0.
    if (!drug.virtualAvailable.is_null()) {
        auto* forecast = HIS_LOCAL::text(
            translate("Virtual_qty") + QStringLiteral(": ") + HIS_LOCAL::numberText(drug.virtualAvailable),
            &theme::Tokens::titleSmall, this);
        forecast->setObjectName(QStringLiteral("quantityInfoVirtual"));
        column->addWidget(forecast);
    }
}

// Short means strictly more than the stock: 10 wanted with 6 available is short, 6 with 6 is not.
// Without a quantity the answer is false; with unknown stock any quantity above 0 is short.
bool DrugListTile::stockShort(std::optional<double> quantity, const Drug& drug) {
    return quantity && *quantity > HIS_LOCAL::numberOf(drug.qtyAvailable);
}

// short_ is worked out once, here, and drives both the warning icon and the border colour. A
// changed quantity shows up because the dialog builds new tiles, not because this one updates.
DrugListTile::DrugListTile(std::optional<double> quantity, const Drug& drug, QWidget* parent)
    : QFrame(parent), short_(stockShort(quantity, drug)) {
    setObjectName(QStringLiteral("drugListTile"));
    setProperty("stockShort", short_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    auto* name = HIS_LOCAL::text(QString::fromStdString(drug.uiName()), &theme::Tokens::titleSmall, this);
    name->setObjectName(QStringLiteral("drugListTileName"));
    name->setWordWrap(true);
    top->addWidget(name, 1);
    if (short_) {
        auto* icon = new AppGlyph(Glyph::errorOutline, 18, &theme::Tokens::danger);
        AppHover::Options o;
        o.showDelay = std::chrono::milliseconds(100);
        o.offset = QPoint(0, 10);
        hover_ = new AppHover(icon, new QuantityInfo(drug), o, this);
        hover_->setObjectName(QStringLiteral("drugListTileStock"));
        top->addWidget(hover_);
    }
    column->addLayout(top);
    column->addWidget(HIS_LOCAL::text(HIS_LOCAL::tradeLine(drug), &theme::Tokens::bodySmall, this));
    column->addWidget(HIS_LOCAL::text(HIS_LOCAL::routeLine(drug), &theme::Tokens::bodySmall, this));
    column->addWidget(HIS_LOCAL::text(HIS_LOCAL::typeLine(drug), &theme::Tokens::bodySmall, this));
}

void DrugListTile::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const auto& t = theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px pen on the pixel row, which keeps the border sharp and
    // inside the widget. The same adjustment is used for the group mark and the search rows.
    painter.setPen(QPen(short_ ? t.danger : t.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

// Tells a single tap from a double one by waiting. A release starts tap_, and onTap_ runs when it
// times out; a double click arriving before that stops the timer, so the two callbacks do not both
// run for one gesture.
PrescriptionGroupMark::PrescriptionGroupMark(std::optional<Argb> colour, std::function<void()> onTap,
                                             std::function<void()> onDoubleTap, QWidget* parent)
    : QWidget(parent), colour_(colour), onTap_(std::move(onTap)), onDoubleTap_(std::move(onDoubleTap)) {
    setObjectName(QStringLiteral("prescriptionGroupMark"));
    setFixedSize(14, 14);
    setCursor(Qt::PointingHandCursor);
    tap_.setSingleShot(true);
    connect(&tap_, &QTimer::timeout, this, [this] {
        if (onTap_) onTap_();
    });
}

void PrescriptionGroupMark::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = colour_ ? QColor::fromRgba(*colour_) : t.surface;
    const QColor edge = colour_ ? QColor::fromRgba(*colour_) : t.primaryTone;
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void PrescriptionGroupMark::mousePressEvent(QMouseEvent* event) {
    // Clears a flag left over from a double click whose release did not arrive here; otherwise the
    // next plain tap would be swallowed.
    ignoreRelease_ = false;
    event->accept();
}

void PrescriptionGroupMark::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Qt sends press, release, double click, release. This second release belongs to the double
    // click, and without the check it would start the timer again and add a single tap.
    if (ignoreRelease_) {
        ignoreRelease_ = false;
        return;
    }
    // Letting go outside the mark cancels the tap, as with an ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap_.start(QApplication::doubleClickInterval());
}

void PrescriptionGroupMark::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    tap_.stop();
    // Set before the callback, so no member is touched after it: the callback may lead to a render
    // that replaces this tile.
    ignoreRelease_ = true;
    if (onDoubleTap_) onDoubleTap_();
}

// The position must be a valid index into orderItems(), as it is used unchecked below. It is fixed
// for the life of the tile and stays right because render builds new tiles, with new positions,
// after a change.
PrescriptionDrugListTile::PrescriptionDrugListTile(PrescriptionOrderDialogProvider& holder, int position,
                                                   QWidget* parent)
    : QWidget(parent), holder_(&holder), position_(position) {
    setObjectName(QStringLiteral("prescriptionDrugListTile"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.sm);
    // The callbacks share this guarded pointer instead of a reference, since the tap timer and the
    // buttons may fire after the holder is gone.
    const QPointer<PrescriptionOrderDialogProvider> guard(&holder);
    mark_ = new PrescriptionGroupMark(
        holder.getGroupColor(position),
        [guard, position] {
            if (guard) guard->onSelectItem(position);
        },
        [guard, position] {
            if (guard) guard->removeItemFromGroup(position);
        },
        this);
    row->addWidget(mark_, 0, Qt::AlignVCenter);
    // Positions count from 0 and shown numbers from 1: position 0 reads "1.".
    auto* number = HIS_LOCAL::text(QString::number(position + 1) + QStringLiteral("."), &theme::Tokens::bodySmall, this);
    number->setObjectName(QStringLiteral("prescriptionLineNumber"));
    row->addWidget(number);
    const std::shared_ptr<const Drug> drug = holder.drugOf(position);
    const FormValues& line = holder.orderItems()[static_cast<std::size_t>(position)];
    // drugOf may give null; an empty Drug then stands in, so the line still has a tile and can be
    // deleted.
    tile_ = new DrugListTile(HIS_LOCAL::quantityOf(line), drug ? *drug : Drug(), this);
    row->addWidget(tile_, 1);
    AppIconButton::Options o;
    o.colorRole = &theme::Tokens::danger;
    o.iconSize = 18;
    o.width = o.height = 28;
    delete_ = new AppIconButton(Glyph::bin, [guard, position] {
        if (guard) guard->removeOrderItem(position);
    }, o, this);
    delete_->setObjectName(QStringLiteral("prescriptionLineDelete"));
    row->addWidget(delete_);
    const QPointer<PrescriptionDrugListTile> self(this);
    const QString detail = translate("Detail");
    // The look tells whether the required fields of the line are filled: solid when they are,
    // outlined when not. Both buttons open the same form.
    if (holder.hasFilledRequiredFields(position)) {
        auto* solid = new AppSolidButton(detail, [self]() -> QCoro::Task<void> {
            if (self) co_await self->openDetail();
        }, this);
        solid->setBox(std::nullopt, 20);
        detail_ = solid;
    } else {
        auto* outlined = new AppOutlinedButton(detail, [self] {
            // This button takes a plain callback, so the task is dropped; a QCoro task starts at
            // once and runs on after its Task object is destroyed.
            if (self) (void)self->openDetail();
        }, this);
        outlined->setFixedHeight(20);
        detail_ = outlined;
    }
    detail_->setObjectName(QStringLiteral("prescriptionLineDetail"));
    detail_->setProperty("filled", holder.hasFilledRequiredFields(position));
    row->addWidget(detail_);
}

// Edits one line in its own dialog. The tile may be destroyed while that dialog is open, because a
// change in the holder rebuilds the tiles, so what is needed after the await is copied into locals
// first and no member is used past it.
QCoro::Task<void> PrescriptionDrugListTile::openDetail() {
    if (!holder_) co_return;
    const QPointer<PrescriptionOrderDialogProvider> holder = holder_;
    const int position = position_;
    if (position < 0 || static_cast<std::size_t>(position) >= holder->orderItems().size()) co_return;
    // A copy, not a reference: the holder's list may change or reallocate during the await, and
    // showFor takes its line by reference.
    const FormValues line = holder->orderItems()[static_cast<std::size_t>(position)];
    QWidget* over = window();
    const std::optional<FormValues> answer = co_await PrescriptionCreateDialog::showFor(over, line);
    // Cancel and dismissal give no answer and leave the line as it was.
    if (!holder || !answer) co_return;
    // The range is checked again because lines may have been removed while the form was open.
    if (static_cast<std::size_t>(position) < holder->orderItems().size()) holder->updateOrderItem(position, *answer);
}

RenderPrescriptionLibrary::RenderPrescriptionLibrary(PrescriptionOrderDialogProvider& holder, QWidget* parent)
    : QWidget(parent), holder_(&holder) {
    setObjectName(QStringLiteral("prescriptionLibrary"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    const QPointer<RenderPrescriptionLibrary> self(this);
    saveAs_ = new AppOutlinedButton(translate("Save_as_template"), [self] {
        if (self) (void)self->askTemplate();
    }, this);
    saveAs_->setObjectName(QStringLiteral("prescriptionSaveAsTemplate"));
    row->addWidget(saveAs_);
    row->addStretch(1);
    render();
}

// Runs on each change of the holder, but rebuilds the dropdown only when its content differs from
// last time. shownLibrary_ holds the packages and the chosen id joined into one text as the key
// for that comparison.
void RenderPrescriptionLibrary::render() {
    if (!holder_) return;
    const auto& packages = holder_->packages();
    const std::optional<std::string> chosen = holder_->selectedPackage() ? holder_->selectedPackage()->id : std::nullopt;
    QString shown;
    // The control characters keep neighbouring fields apart. Without them id "1" with name "2A"
    // and id "12" with name "A" would both read "12A", and the change would go unnoticed.
    for (const auto& p : packages)
        shown += QString::fromStdString(p.id.value_or("") + "\x1f" + p.name.value_or("") + "\x1e");
    shown += QString::fromStdString("|" + chosen.value_or(""));
    if (shown != shownLibrary_) {
        shownLibrary_ = shown;
        if (dropdown_) {
            // Hidden at once so the layout gives its space away, and deleted later because its own
            // selection callback may have caused this render. With no packages left, no dropdown
            // replaces it.
            dropdown_->hide();
            dropdown_->deleteLater();
            dropdown_ = nullptr;
        }
        if (!packages.empty()) {
            std::vector<DropdownItem> items;
            for (const auto& p : packages)
                items.emplace_back(QString::fromStdString(p.name.value_or("")), QString::fromStdString(p.id.value_or("")));
            AppDropdown::Options o;
            o.label = translate("Library");
            o.width = 300;
            if (chosen) o.selectedValue = QString::fromStdString(*chosen);
            const QPointer<PrescriptionOrderDialogProvider> holder = holder_;
            dropdown_ = new AppDropdown(std::move(items), [holder](const std::optional<QString>& value) {
                if (!holder) return;
                std::optional<std::string> id;
                // An empty selection is passed on as no id, so loadPackage is called for a cleared
                // choice too.
                if (value) id = value->toStdString();
                (void)holder->loadPackage(id);
            }, o, nullptr, this);
            dropdown_->setObjectName(QStringLiteral("prescriptionLibraryDropdown"));
            // Index 0 puts the dropdown before the template button. The cast holds because the
            // constructor installs a QHBoxLayout; a different layout there would break it.
            static_cast<QHBoxLayout*>(layout())->insertWidget(0, dropdown_);
        }
    }
    // Saving as a template is offered while no package is selected and at least one line exists.
    saveAs_->setVisible(!holder_->selectedPackage() && !holder_->orderItems().empty());
}

// Asks for a title and description, then hands them to the holder. Nothing opens when
// preparePrescriptionDrugs() yields no drugs, even if the button is visible.
QCoro::Task<void> RenderPrescriptionLibrary::askTemplate() {
    if (!holder_) co_return;
    if (holder_->preparePrescriptionDrugs().empty()) co_return;
    const QPointer<PrescriptionOrderDialogProvider> holder = holder_;
    auto* dialog = new TitleDescInputDialog(window(), [holder](const QString& title, const QString& description) {
        if (holder) (void)holder->saveAsTemplate(title, description);
    });
    dialog->setBarrierDismissible(true);
    co_await showModal(dialog);
}

DrugListModel::DrugListModel(PrescriptionOrderDialogProvider& holder, QObject* parent)
    : QAbstractListModel(parent), holder_(&holder) {}

// The list is flat, so a valid parent has no children; Qt's model contract expects 0 here.
int DrugListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !holder_) return 0;
    return static_cast<int>(holder_->drugs().size());
}

QVariant DrugListModel::data(const QModelIndex& index, int role) const {
    // The drugs are read live from the holder, which may have shrunk before reload() told the
    // view, so a stale index gets an empty value instead of reading past the end.
    if (!holder_ || !index.isValid() || index.row() >= rowCount()) return {};
    const Drug& drug = holder_->drugs()[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case nameRole: return QString::fromStdString(drug.uiName());
    case tradeNameRole: return HIS_LOCAL::tradeLine(drug);
    case routeRole: return HIS_LOCAL::routeLine(drug);
    case typeRole: return HIS_LOCAL::typeLine(drug);
    // A drug without an id cannot be matched to a line, so it counts as having none and keeps its
    // plus.
    case hasLineRole: return drug.id && holder_->selectedDrugIds().count(*drug.id) != 0;
    case stockShortRole: return DrugListTile::stockShort(std::nullopt, drug);  // no quantity in the search list
    default: return {};
    }
}

// The model stores no rows of its own, so there is nothing to change between the two calls; the
// reset makes the views read the holder again and clears their selection.
void DrugListModel::reload() {
    beginResetModel();
    endResetModel();
}

// Draws a search row by hand: a bordered box with the name and three detail lines, each cut with
// an ellipsis to the inner width, and a plus beside it while the drug has no line. The painter is
// shared between rows, hence save and restore.
void DrugListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto& t = theme::current();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // For a row from x = 0 that is 250 wide, the box spans 2 to 209 and the plus area below spans
    // 210 to 249.
    const QRect box = option.rect.adjusted(2, 2, -HIS_LOCAL::kPlusWidth, -2);
    painter->setPen(QPen(index.data(DrugListModel::stockShortRole).toBool() ? t.danger : t.border, 1));
    painter->setBrush(t.tileFill);
    painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const QRect inner = box.adjusted(8, 6, -8, -6);
    const QFont title = theme::fontFor(t, t.titleSmall);
    const QFont small = theme::fontFor(t, t.bodySmall);
    painter->setPen(t.text);
    painter->setFont(title);
    const int titleHeight = QFontMetrics(title).height();
    const int lineHeight = QFontMetrics(small).height();
    painter->drawText(QRect(inner.left(), inner.top(), inner.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(title).elidedText(index.data(DrugListModel::nameRole).toString(), Qt::ElideRight,
                                                     inner.width()));
    painter->setFont(small);
    int y = inner.top() + titleHeight + 2;
    for (int role : {int(DrugListModel::tradeNameRole), int(DrugListModel::routeRole), int(DrugListModel::typeRole)}) {
        painter->drawText(QRect(inner.left(), y, inner.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(small).elidedText(index.data(role).toString(), Qt::ElideRight, inner.width()));
        y += lineHeight;
    }
    if (!index.data(DrugListModel::hasLineRole).toBool()) {
        // QRect::right() is left + width - 1, so the + 1 makes the area exactly kPlusWidth wide:
        // 249 - 40 + 1 = 210.
        const QRect plus(option.rect.right() - HIS_LOCAL::kPlusWidth + 1, option.rect.top(), HIS_LOCAL::kPlusWidth,
                         option.rect.height());
        Glyph::paint(*painter, QRectF(plus.center().x() - 10, plus.center().y() - 10, 20, 20), Glyph::plus,
                     t.primaryTone);
    }
    painter->restore();
}

// The height is the same for each row, which setUniformItemSizes on the list relies on.
QSize DrugListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), HIS_LOCAL::kTileHeight};
}

// The order matters: the holder comes first because the cards and the library row read it while
// being built, and render comes last because it uses the widgets made by both cards and the
// library row.
PrescriptionOrderDialog::PrescriptionOrderDialog(QWidget* parent, Inputs inputs)
    : DivavEduvAlertDialog(parent, translate("Prescription")) {
    setObjectName(QStringLiteral("prescriptionOrderDialog"));
    setBodyWidthFactor(0.8);
    holder_ = new PrescriptionOrderDialogProvider(std::move(inputs.prescription), std::move(inputs.onSaved), inputs.type,
                                                  inputs.patientId, inputs.visitId, inputs.baseType,
                                                  inputs.admissionId, this, this);
    const auto& t = theme::current();
    auto* cards = new QWidget(body());
    cards->setObjectName(QStringLiteral("prescriptionCards"));
    auto* row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.lg);
    row->addWidget(buildDrugsCard(cards), 1);
    row->addWidget(buildSelectedCard(cards), 2);
    addChild(cards);

    auto* bottom = new QWidget(body());
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, t.space.md, 0, 0);
    library_ = new RenderPrescriptionLibrary(*holder_, bottom);
    bottomRow->addWidget(library_, 1);
    // View mode gets neither button, so cancel_ and save_ are not assigned here; code that uses
    // them has to allow for that.
    if (holder_->type != DialogType::view) {
        const QPointer<PrescriptionOrderDialog> self(this);
        auto* cancel = new AppOutlinedButton(translate("Cancel"), [self] {
            if (self) self->leave();
        }, bottom);
        cancel->setObjectName(QStringLiteral("prescriptionCancel"));
        auto* save = new AppSolidButton(translate("Save"), [self]() -> QCoro::Task<void> {
            if (self) co_await self->holder_->save();
        }, bottom);
        save->setObjectName(QStringLiteral("prescriptionSave"));
        bottomRow->addWidget(cancel);
        bottomRow->addWidget(save);
        cancel_ = cancel;
        save_ = save;
    }
    addChild(bottom);
    // Connected once the widgets exist, since a changed signal before that would reach unset
    // pointers. The direct call then shows whatever state the holder already has.
    connect(holder_, &PrescriptionOrderDialogProvider::changed, this, &PrescriptionOrderDialog::render);
    render();
}

QWidget* PrescriptionOrderDialog::buildDrugsCard(QWidget* parent) {
    auto* search = new QWidget;
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(search);
    search_->setObjectName(QStringLiteral("prescriptionDrugSearch"));
    search_->setPlaceholderText(translate("search"));
    search_->setFixedWidth(250);
    search_->setText(holder_->searchText());
    // Connected after setText, so filling in the holder's own search text is not sent back to it
    // as a new search.
    connect(search_, &QLineEdit::textChanged, holder_, &PrescriptionOrderDialogProvider::setSearchText);
    searchRow->addWidget(search_);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    loading_ = new AppLoading(EnumLoading::svg, {}, nullptr, content);
    loading_->setObjectName(QStringLiteral("prescriptionDrugsLoading"));
    column->addWidget(loading_, 0, Qt::AlignHCenter);
    list_ = new QListView(content);
    list_->setObjectName(QStringLiteral("prescriptionDrugList"));
    // Neither setModel nor setItemDelegate takes ownership, so the list is made the parent of both
    // and deletes them with itself.
    model_ = new DrugListModel(*holder_, list_);
    list_->setModel(model_);
    list_->setItemDelegate(new DrugListDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    const QWidget* host = hostWindow() ? hostWindow() : parent;
    // 60 percent of the host's height, but at least 200: a 900 px window gives 540, a 300 px one
    // 200 instead of 180. buildSelectedCard uses the same formula, so both columns match.
    list_->setFixedHeight(std::max(200, int(host->height() * 0.6)));
    // A click anywhere on the row adds the drug; the plus has no hit area of its own. The row is
    // checked against the current drugs before it is used as an index.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() >= 0 && static_cast<std::size_t>(index.row()) < holder_->drugs().size())
            holder_->addMoreOrderItem(holder_->drugs()[static_cast<std::size_t>(index.row())]);
    });
    column->addWidget(list_);
    auto* card = new AppCard(content, translate("Drugs"), search, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("prescriptionDrugsCard"));
    return card;
}

QWidget* PrescriptionOrderDialog::buildSelectedCard(QWidget* parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    selectedTitle_ = HIS_LOCAL::text(QString(), &theme::Tokens::titleMedium, content);
    selectedTitle_->setObjectName(QStringLiteral("prescriptionSelectedTitle"));
    column->addWidget(selectedTitle_);
    lines_ = new QScrollArea(content);
    lines_->setObjectName(QStringLiteral("prescriptionLines"));
    lines_->setWidgetResizable(true);
    lines_->setFrameShape(QFrame::NoFrame);
    const QWidget* host = hostWindow() ? hostWindow() : parent;
    lines_->setFixedHeight(std::max(200, int(host->height() * 0.6)));
    column->addWidget(lines_);
    auto* card = new AppCard(nullptr, QString(), nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("prescriptionSelectedCard"));
    card->setChild(content);
    return card;
}

// Tiles are direct children of the box and come back in creation order, which is line order.
// Before the first render there is no box and the result is empty. The pointers are good until the
// next render.
std::vector<PrescriptionDrugListTile*> PrescriptionOrderDialog::lineTiles() const {
    std::vector<PrescriptionDrugListTile*> tiles;
    if (!linesBox_) return tiles;
    for (auto* tile : linesBox_->findChildren<PrescriptionDrugListTile*>(QString(), Qt::FindDirectChildrenOnly))
        tiles.push_back(tile);
    return tiles;
}

// Brings the dialog in line with the holder by building new line tiles instead of updating old
// ones. Anything kept in a tile alone is lost here, so lasting state belongs in the holder.
void PrescriptionOrderDialog::render() {
    loading_->setVisible(holder_->isLoading());
    model_->reload();
    const auto& items = holder_->orderItems();
    selectedTitle_->setText(translate("Selected_drugs") + QStringLiteral(" (") + QString::number(items.size()) +
                            QStringLiteral(")"));
    // The old lines may be the sender of this change: they go after it.
    if (QWidget* old = lines_->takeWidget()) {
        // takeWidget has already released the box from the scroll area. Had it stayed there,
        // setWidget below would delete it immediately, together with a button whose handler may
        // still be running.
        old->hide();
        old->deleteLater();
    }
    auto* box = new QWidget(lines_->viewport());
    box->setObjectName(QStringLiteral("prescriptionLinesBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.sm);
    for (std::size_t i = 0; i < items.size(); ++i) column->addWidget(new PrescriptionDrugListTile(*holder_, int(i), box));
    // The box is stretched to fill the viewport, so this takes up the spare height and keeps a few
    // lines at the top at their natural size.
    column->addStretch(1);
    lines_->setWidget(box);
    linesBox_ = box;
    library_->render();
}

// The bool travels as a QVariant through leave() and is read back with toBool() in the registered
// opener.
void PrescriptionOrderDialog::closeWithResult(bool result) { leave(QVariant(result)); }

// Registers the opener under kPrescriptionOrder. Missing patientId and visitId become empty
// strings, while baseType and admissionId stay absent, so the provider can tell those two from
// empty ones.
void registerPrescriptionOrderDialog(DialogRegistry& dialogs) {
    dialogs.add(orders_dialogs::kPrescriptionOrder, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        PrescriptionOrderDialog::Inputs inputs;
        inputs.patientId = HIS_LOCAL::optionalText(arguments, "patientId").value_or(QString());
        inputs.visitId = HIS_LOCAL::optionalText(arguments, "visitId").value_or(QString());
        inputs.type = HIS_LOCAL::modeOf(arguments);
        inputs.prescription = HIS_LOCAL::prescriptionOf(arguments);
        inputs.baseType = HIS_LOCAL::optionalText(arguments, "baseType");
        inputs.admissionId = HIS_LOCAL::optionalText(arguments, "admissionId");
        // The arguments are held by reference, so they are read in full before the first
        // suspension; code after the await must not go back to them.
        auto* dialog = new PrescriptionOrderDialog(parent, std::move(inputs));
        const std::optional<QVariant> answer = co_await showModal(dialog);
        // A false result and a missing answer both come back as nothing, so a caller needs to test
        // just for a present value.
        if (answer && answer->toBool()) co_return Json(true);
        co_return std::nullopt;
    });
}

} // namespace his

#include "moc_prescription_order_dialog.cpp"
