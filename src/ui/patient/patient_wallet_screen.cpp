/*
 * Shows a patient's wallet page and the tabbed screen that holds it. The page stacks a sub-header
 * with date and balance over a table of entries, with their texts taken from state_ while the
 * widgets are built. The "Top up" button floats over the lower right corner outside the layout, so
 * it is placed again on each resize, and pressing it awaits a popup. WalletTabScreen gives its
 * tabs factories: the first makes the registry's patient list, the later ones a wallet page.
 */
#include "ui/patient/patient_wallet_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/app/router.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/default_table.h"
#include "ui/common/tabs_widget.h"
#include "ui/common/text_controller.h"
#include "ui/frame/header.h"
#include "ui/frame/screen_registry.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The table leaves this much of the page's width free.
constexpr int kTableInset = 60;
// The badges do not grow with their text; paintEvent cuts the text to fit these sizes.
constexpr QSize kTypeBadge{81, 20};
constexpr QSize kStatusBadge{151, 20};
constexpr QSize kAmountField{241, 48};

// Lets the user mark the value with the mouse, for example to copy a phone number.
QLabel* selectable(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The text takes the stretch, so the icon keeps its own width at the left.
QWidget* iconAndText(QWidget* icon, const QString& text) {
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    row->addWidget(icon);
    row->addWidget(new QLabel(text), 1);
    return cell;
}

AppIconButton* idleButton(uint glyph, const char* name) {
    auto* button = new AppIconButton(glyph, [] {});
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QString text(const std::string& value) { return QString::fromStdString(value); }

} // namespace HIS_LOCAL
} // namespace

// ---- WalletBadge

WalletBadge::WalletBadge(const QString& text, Kind kind, QWidget* parent) : QWidget(parent), text_(text), kind_(kind) {
    // The kind settles the object name and the size here, and the colours in paintEvent.
    setObjectName(kind == Kind::paymentType ? QStringLiteral("walletPaymentType") : QStringLiteral("walletPaymentStatus"));
    setFixedSize(kind == Kind::paymentType ? HIS_LOCAL::kTypeBadge : HIS_LOCAL::kStatusBadge);
}

void WalletBadge::paintEvent(QPaintEvent*) {
    const theme::Tokens& t = theme::current();
    const theme::StatusColor& colors = kind_ == Kind::paymentType ? t.info : t.positive;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.tint);
    // Half the height as radius makes the ends round: a badge 20 high gets a radius of 10.
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const qreal dot = 6;
    const qreal inset = t.space.sm;
    p.setBrush(colors.accent);
    // Centred by height: (20 - 6) / 2 puts the dot 7 below the top.
    p.drawEllipse(QRectF(inset, (height() - dot) / 2, dot, dot));
    QFont font = theme::fontFor(t, t.labelSmall);
    // Must come before the text is cut, because p.fontMetrics() measures with the painter's
    // current font.
    p.setFont(font);
    p.setPen(kind_ == Kind::paymentStatus ? colors.accent : t.deepText);
    // Starts after the dot and ends one inset before the right edge. If sm were 8 and xs 4, a
    // badge 81 wide would have its text start at 18 and be 55 wide, ending at 73, which leaves 8.
    const QRectF textBox(inset + dot + t.space.xs, 0, width() - inset * 2 - dot - t.space.xs, height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(text_, Qt::ElideRight, int(textBox.width())));
}

// ---- PatientWalletScreen

PatientWalletScreen::PatientWalletScreen(QWidget* parent) : QWidget(parent), amount_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("patientWalletScreen"));
    const theme::Spacing& space = theme::current().space;
    auto* column = new QVBoxLayout(this);
    // Half of the inset goes to each side, 30 and 30, so the table gets the page's width less 60.
    column->setContentsMargins(HIS_LOCAL::kTableInset / 2, space.lg, HIS_LOCAL::kTableInset / 2, space.lg);
    column->setSpacing(space.md);
    column->addWidget(buildSubHeader());
    column->addWidget(new AppDivider(1, this));
    table_ = buildTable();
    column->addWidget(table_);
    column->addStretch(1);
    // Given this page as parent but not added to the column, so no layout moves it and it can lie
    // over the table.
    topUp_ = new AppSolidButton(QStringLiteral("Top up"), [this]() -> QCoro::Task<void> { co_await openTopUp(); }, this);
    topUp_->setObjectName(QStringLiteral("walletTopUp"));
    placeTopUp();
}

QWidget* PatientWalletScreen::buildSubHeader() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("walletSubHeader"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    row->addWidget(HIS_LOCAL::idleButton(Glyph::chevronLeft, "walletPreviousDay"));
    row->addWidget(HIS_LOCAL::idleButton(Glyph::chevronRight, "walletNextDay"));
    date_ = new QLabel(state_.shownDateText());
    date_->setObjectName(QStringLiteral("walletDate"));
    row->addWidget(date_);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("Balance:")));
    balance_ = new QLabel(state_.balanceText());
    balance_->setObjectName(QStringLiteral("walletBalance"));
    row->addWidget(balance_);
    row->addWidget(HIS_LOCAL::idleButton(Glyph::more, "walletBalanceMenu"));
    return bar;
}

FixedTable* PatientWalletScreen::buildTable() {
    using HIS_LOCAL::text;
    const int count = int(state_.entries().size());
    // The builders follow the order of the table headings, so a column added or moved in one must
    // be changed in the other too.
    std::vector<CellBuilder<TableWallet>> builders{
        [count](const TableWallet&) -> QWidget* { return new QLabel(QString::number(count)); },
        [](const TableWallet& e) -> QWidget* {
            return HIS_LOCAL::iconAndText(new AppCircleAvatar({.size = 24}), text(e.name));
        },
        [](const TableWallet& e) -> QWidget* { return HIS_LOCAL::selectable(text(e.register_)); },
        [](const TableWallet& e) -> QWidget* { return HIS_LOCAL::selectable(text(e.phone)); },
        [](const TableWallet& e) -> QWidget* {
            return HIS_LOCAL::iconAndText(new AppGlyph(Glyph::calendar, 16, &theme::Tokens::mutedText), text(e.date));
        },
        [](const TableWallet& e) -> QWidget* {
            return HIS_LOCAL::iconAndText(new AppSvg(QStringLiteral("assets/svg/wallet.svg"), 20, 20), text(e.services));
        },
        [](const TableWallet& e) -> QWidget* { return new WalletBadge(text(e.paymentType), WalletBadge::Kind::paymentType); },
        [](const TableWallet& e) -> QWidget* {
            return new WalletBadge(text(e.paymentStatus), WalletBadge::Kind::paymentStatus);
        },
        [](const TableWallet& e) -> QWidget* { return HIS_LOCAL::selectable(PatientWalletState::amountLabel(e)); },
    };
    FixedTable* table = DefaultWalletTableGenerator<TableWallet>(PatientWalletState::tableHeadings(), state_.entries(), builders);
    table->setObjectName(QStringLiteral("walletTable"));
    return table;
}

// Null before the first opening and again once the popup is destroyed, because the guarded pointer
// clears itself.
ModalSurface* PatientWalletScreen::topUpDialog() const { return dialog_.data(); }

QCoro::Task<void> PatientWalletScreen::openTopUp() {
    // A further press while the popup still exists does nothing, so there is at most one at a
    // time.
    if (dialog_) co_return;
    AppInputField::Options field;
    // The controller belongs to the page and not to the field, which is why the text outlives the
    // popup.
    field.controller = amount_;
    field.hintText = QStringLiteral("Цэнэглэх дүн");
    field.width = HIS_LOCAL::kAmountField.width();
    auto* amount = new AppInputField(std::move(field));
    amount->setObjectName(QStringLiteral("walletTopUpAmount"));
    amount->setFixedHeight(HIS_LOCAL::kAmountField.height());
    // Nothing is sent or kept yet: both buttons only close, the typed amount stays for next time.
    PopupAction close = [](ModalSurface& popup) { popup.leave(); };
    CustomBigRowPopUp::Options options;
    options.title = QStringLiteral("Хэтэвч цэнэглэх");
    options.content = amount;
    options.cancelText = QStringLiteral("Болих");
    options.confirmText = QStringLiteral("Цэнэглэх");
    options.onCancel = close;
    options.onConfirm = close;
    auto* popup = new CustomBigRowPopUp(this, std::move(options));
    popup->setObjectName(QStringLiteral("walletTopUpDialog"));
    // Must be set before the await: the coroutine is suspended there while the popup is open, and
    // the check at the top relies on it.
    dialog_ = popup;
    co_await showModal(popup);
}

void PatientWalletScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The button has no layout to move it, so without this call it would stay where the old size
    // had put it.
    placeTopUp();
}

void PatientWalletScreen::placeTopUp() {
    // Covers a call made before the button exists.
    if (!topUp_) return;
    const int margin = theme::current().space.xl;
    // The button takes its final size first, since the move subtracts it. On a page of 1000 × 700
    // with a margin of 24, a button of 100 × 40 goes to 876, 636.
    topUp_->adjustSize();
    topUp_->move(width() - topUp_->width() - margin, height() - topUp_->height() - margin);
    // Keeps the button above its siblings, which would otherwise be able to cover it.
    topUp_->raise();
}

// ---- WalletTabScreen

WalletTabScreen::WalletTabScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("walletTabScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Header(this));
    std::vector<TabPage> pages;
    for (const QString& title : PatientWalletState::tabTitles()) {
        // Read before the push, so it is true for the first title only.
        const bool first = pages.empty();
        // Both branches are converted to TabPageFactory because the function pointer and the
        // lambda, which returns another pointer type, have no common type for the conditional.
        pages.push_back({title, first ? TabPageFactory(&WalletTabScreen::makePatientList)
                                      : TabPageFactory([](QWidget* parent) { return new PatientWalletScreen(parent); })});
    }
    // Created empty, because the tabs need the card as their parent; setChild puts them in
    // afterwards.
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("walletTabCard"));
    tabs_ = new TabsWidget(std::move(pages), card);
    tabs_->setObjectName(QStringLiteral("walletTabs"));
    card->setChild(tabs_);
    auto* body = new QVBoxLayout;
    const int gap = theme::current().space.lg;
    body->setContentsMargins(gap, gap, gap, gap);
    body->addWidget(card);
    // The stretch gives the card the height that the header leaves.
    column->addLayout(body, 1);
}

// The patient list of the registry; its placeholder page while no screen of that name exists.
QWidget* WalletTabScreen::makePatientList(QWidget* parent) {
    PageSpec spec;
    spec.screen = kPatientListScreen;
    RouterState state;
    // The tab is not reached through the router, so the state a route would bring is made by hand,
    // with the same path in all three fields.
    state.uri = state.path = state.matchedPath = QString::fromLatin1(kPatientListPath);
    return ScreenRegistry::instance().create(spec, state, parent);
}

} // namespace his

#include "moc_patient_wallet_screen.cpp"
