/*
 * Draws sample billing pages from fixed texts: a payment summary beside a QR placeholder, a
 * profile strip, and a detail page that joins a patient card, the strip, a day bar and a table.
 * The constructors build their widget trees once, and the table pairs one static list of rows with
 * a list of cell builders. Boxes, chips and the patient card read the theme at each paint, while
 * label fonts and layout spacing are read once during building. Chips pick their colours by
 * comparing their text with fixed words, so the words in the rows and those in the chip code must
 * stay the same.
 */
#include "ui/billing/billing_sample_screens.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QFontMetrics>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/value_label_items.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/sideways_scroll.h"
#include "ui/common/table/default_table.h"
#include "ui/theme/billing_sample_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

namespace palette = theme::billingSample;

// The sample person, invented.
const QString kPatientName = QStringLiteral("Батболд Сүхбаатар");
const QString kRegister = QStringLiteral("ШЛ90061512");
const QString kCompany = QStringLiteral("Номин Холдинг ХХК");

// The font is worked out from the theme current at the time of the call. Texts that pass no name
// of their own share the default object name, so that name does not identify a single label.
QLabel* label(const QString& text, const theme::TextStyle& style, QWidget* parent, const char* name = "billingSampleText") {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(theme::fontFor(theme::current(), style));
    return l;
}

// Returns the same label so that it can wrap a label() call in one expression. The flags are
// replaced, not added to, so mouse selection is the only interaction left.
QLabel* selectable(QLabel* l) {
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// A rounded box painted in a palette fill, or outlined in the theme's border.
class SampleBox : public QWidget {
public:
    SampleBox(std::optional<theme::ThemedArgb> fill, int radius, QWidget* parent)
        : QWidget(parent), fill_(fill), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& t = theme::current();
        // The light or dark variant of the fill is picked here and not in the constructor, so a
        // repaint after a theme switch shows the right one.
        if (fill_) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(fill_->in(t.dark)));
        } else {
            p.setPen(QPen(t.border, 1));
            p.setBrush(Qt::NoBrush);
        }
        // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole line inside
        // the widget. A box of 100 by 40 is drawn from 0.5 to 99.5 across and from 0.5 to 39.5
        // down; without the inset, half of the line would be cut off at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    std::optional<theme::ThemedArgb> fill_;
    int radius_;
};

// One line of the payment summary: the label and ":" at the left, the value at the right.
QWidget* paymentInfoItem(const QString& labelText, const QString& value, QWidget* parent,
                         std::optional<theme::ThemedArgb> valueInk = std::nullopt) {
    const auto& t = theme::current();
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, t.space.xs, 0, t.space.xs);
    row->addWidget(label(labelText + QStringLiteral(":"), t.bodyMedium, line));
    row->addStretch(1);
    QLabel* shown = label(value, t.bodyMedium, line, "paymentInfoValue");
    // Without valueInk the value keeps the label's usual colour. With it, the light or dark
    // variant is picked while the line is built, not at each paint as in SampleBox.
    if (valueInk) theme::setDataInk(shown, QColor::fromRgba(valueInk->in(t.dark)));
    row->addWidget(shown);
    return line;
}

// The sample patient's card: brand blue with its texts in the colour drawn on the brand, the
// picture at the top left; painted, so a theme switch recolours it.
class PatientSampleCard : public QWidget {
public:
    explicit PatientSampleCard(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("billingPatientCard"));
        // The positions in paintEvent are set by hand for this size. The picture starts at 12 and
        // is 48 wide, so it ends at 60, and the name starts at 68, which leaves a gap of 8 px. A
        // change of size or picture means checking those numbers too.
        setFixedSize(219, 130);
        AppCircleAvatar::Options picture;
        picture.size = 48;
        auto* avatar = new AppCircleAvatar(picture, this);
        avatar->move(12, 12);
        // These labels are translated once, when the card is made, while the age line is
        // translated at each paint.
        facts_ = {{translate("Blood"), QStringLiteral("А+")},
                  {translate("Height"), QStringLiteral("173 ") + translate("см")},
                  {translate("Weight"), QStringLiteral("82 kg")}};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& t = theme::current();
        p.setPen(Qt::NoPen);
        p.setBrush(t.primaryTone);
        p.drawRoundedRect(QRectF(rect()), t.radius.lg, t.radius.lg);
        // Text is drawn with the pen, which was switched off for the background so that it got no
        // outline. The pen has to be set again before the first draw call or the texts would not
        // appear.
        p.setPen(t.onPrimary);
        // Cuts a text that is too wide and ends it with an ellipsis. The measuring font must be
        // the one the painter uses, so both come from the same `font`.
        const auto draw = [&](const QRect& box, const QString& text, const theme::TextStyle& style) {
            const QFont font = theme::fontFor(t, style);
            p.setFont(font);
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
        };
        // At a width of 219 the box is 139 wide and runs from 68 to 207, which leaves the same 12
        // px at the right as at the left of the card.
        draw(QRect(68, 14, width() - 80, 22), kPatientName, t.titleSmall);
        draw(QRect(68, 36, width() - 80, 18), translate("Sample_age"), t.labelSmall);
        // The width inside the two 12 px margins is shared equally: (219 - 24) / 3 = 65, so the
        // facts start at 12, 77 and 142. Each text box is 4 px narrower than its column, which
        // keeps neighbours apart. The division needs facts_ to be non-empty, which the constructor
        // sees to.
        const int column = (width() - 24) / int(facts_.size());
        for (std::size_t i = 0; i < facts_.size(); ++i) {
            const int x = 12 + int(i) * column;
            draw(QRect(x, 74, column - 4, 16), facts_[i].first, t.labelSmall);
            draw(QRect(x, 92, column - 4, 22), facts_[i].second, t.titleSmall);
        }
    }

private:
    std::vector<std::pair<QString, QString>> facts_;
};

// The services count in its grey rounded badge.
QWidget* servicesBadge(const QString& text) {
    // Made without a parent, like the results of the other cell helpers, so whoever calls it has
    // to put it into a parent or delete it.
    auto* badge = new SampleBox(palette::servicesBadge, 6, nullptr);
    badge->setObjectName(QStringLiteral("billingServicesBadge"));
    badge->setFixedSize(24, 24);
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* count = selectable(label(text, theme::current().bodySmall, badge));
    count->setAlignment(Qt::AlignCenter);
    layout->addWidget(count);
    return badge;
}

QWidget* dated(const QString& text) {
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.xs);
    // The glyph gets a pointer to a theme member instead of a colour, so the colour can be looked
    // up in whichever theme applies.
    row->addWidget(new AppGlyph(Glyph::calendar, 16, &theme::Tokens::mutedText, cell));
    row->addWidget(selectable(label(text, theme::current().bodySmall, cell)));
    // Takes the spare width of a wide column, so the icon and the text stay together at the left.
    row->addStretch(1);
    return cell;
}

QWidget* chipCell(SampleChip::Kind kind, const QString& text) {
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new SampleChip(kind, text, cell));
    // The chip has a fixed size; the stretch takes up the rest of the cell and holds the chip at
    // the left edge.
    row->addStretch(1);
    return cell;
}

// A missing field becomes an empty text, so the cell is still built and the columns stay in step.
QString textOf(const std::optional<QString>& text) { return text.value_or(QString()); }

// The sample rows' day and time, in the interface language's day pattern.
QString sampleDate() {
    // The time is appended here, so the translated pattern should hold the day alone. With the
    // pattern "MMM dd, yyyy" the result reads like "Mar 15, 2021 12:47".
    const DateTime at = DateTime::local(2021, 3, 15, 12, 47);
    return QString::fromStdString(
        DateTimeFormatting::formatPattern(at, translatedPattern("Date_pattern_day", "MMM dd, yyyy") + " HH:mm"));
}

// The nine values are matched to AllBilling by position, and neighbours of the same type could be
// swapped without a compile error. The two flags choose the exact words that SampleChip compares:
// sampleRow(2, false, true) gives "Энгийн" and "Төлөгдсөн", so its chips get the plain and the
// paid colours.
AllBilling sampleRow(int number, bool later, bool paid) {
    return AllBilling{QString::number(number),
                      later ? QStringLiteral("Дараа") : QStringLiteral("Энгийн"),
                      kPatientName,
                      kRegister,
                      kCompany,
                      sampleDate(),
                      QStringLiteral("3"),
                      paid ? QStringLiteral("Төлөгдсөн") : QStringLiteral("Төлөгдөөгүй"),
                      QStringLiteral("  0 / 1’550’000₮")};
}

} // namespace HIS_LOCAL
} // namespace

// The list is built at the first call and kept until the program ends, so the returned reference
// stays valid and the dates are formatted just once. Rows 1, 3, 4 and 5 are "later" and unpaid,
// rows 2, 6 and 7 are plain and paid, and row 8 is plain and unpaid.
const std::vector<AllBilling>& sampleBillingRows() {
    static const std::vector<AllBilling> rows = {
        HIS_LOCAL::sampleRow(1, true, false), HIS_LOCAL::sampleRow(2, false, true),  HIS_LOCAL::sampleRow(3, true, false),
        HIS_LOCAL::sampleRow(4, true, false), HIS_LOCAL::sampleRow(5, true, false),  HIS_LOCAL::sampleRow(6, false, true),
        HIS_LOCAL::sampleRow(7, false, true), HIS_LOCAL::sampleRow(8, false, false),
    };
    return rows;
}

// Stacks the label over the value in a column, in spite of the name.
InfoRow::InfoRow(const QString& labelText, const QString& value, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("infoRow"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.xxs);
    column->addWidget(HIS_LOCAL::label(labelText, theme::TextStyle{12, 500, 0}, this, "infoRowLabel"));
    column->addWidget(HIS_LOCAL::label(value, t.titleSmall, this, "infoRowValue"));
}

SampleChip::SampleChip(Kind kind, const QString& text, QWidget* parent) : QWidget(parent), kind_(kind), text_(text) {
    setObjectName(kind == Kind::membership ? QStringLiteral("membershipChip") : QStringLiteral("paymentStateChip"));
    // The width depends on the kind and is not measured from the text. The text gets the width
    // less 24, so 53 px in a membership chip and 97 px in a payment chip; a longer word is cut
    // off.
    setFixedSize(kind == Kind::membership ? 77 : 121, 20);
}

// The match is exact and against an untranslated word, so a text other than "Төлөгдсөн", an empty
// one included, gets the unpaid colour. The same rule holds in dot() and ink(), and the three must
// change together.
QColor SampleChip::fill() const {
    namespace palette = theme::billingSample;
    const bool dark = theme::current().dark;
    if (kind_ == Kind::membership) return Qt::transparent;
    return QColor::fromRgba((text_ == QStringLiteral("Төлөгдсөн") ? palette::paidFill : palette::unpaidFill).in(dark));
}

// A membership chip uses its ink for the dot as well, so outline, dot and text share one colour. A
// payment chip has a palette entry for each part.
QColor SampleChip::dot() const {
    namespace palette = theme::billingSample;
    const bool dark = theme::current().dark;
    if (kind_ == Kind::membership) return ink();
    return QColor::fromRgba((text_ == QStringLiteral("Төлөгдсөн") ? palette::paidDot : palette::unpaidDot).in(dark));
}

// For a membership chip only "Дараа" gets the "later" colour, and other texts fall back to the
// plain one.
QColor SampleChip::ink() const {
    namespace palette = theme::billingSample;
    const bool dark = theme::current().dark;
    if (kind_ == Kind::membership)
        return QColor::fromRgba((text_ == QStringLiteral("Дараа") ? palette::membershipLater : palette::membershipPlain).in(dark));
    return QColor::fromRgba((text_ == QStringLiteral("Төлөгдсөн") ? palette::paidText : palette::unpaidText).in(dark));
}

void SampleChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (kind_ == Kind::membership) {
        p.setPen(QPen(ink(), 1));
        p.setBrush(Qt::NoBrush);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(fill());
    }
    p.drawRoundedRect(box, 4, 4);
    // Switches off the outline pen of a membership chip, which would otherwise draw a ring around
    // the dot and make it larger.
    p.setPen(Qt::NoPen);
    p.setBrush(dot());
    // Centred in the height: (20 - 6) / 2.0 = 7, so the dot covers 7 to 13 down and 8 to 14
    // across, 6 px before the text at 20. Dividing by 2.0 keeps the half pixel if the height ever
    // becomes odd.
    p.drawEllipse(QRectF(8, (height() - 6) / 2.0, 6, 6));
    // The pen is off after the dot, so it has to be set again for the text.
    p.setPen(ink());
    p.setFont(theme::fontFor(theme::current(), theme::current().labelSmall));
    p.drawText(QRectF(20, 0, width() - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

PaymentScreen::PaymentScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("paymentScreen"));
    const auto& t = theme::current();
    // Both scrolling screens use this helper in the same order: create it, fill its column, add
    // the stretch, then call finish() last.
    ScrollingColumn page(this, QStringLiteral("paymentScreenScroll"), t.space.md);
    QWidget* content = page.content();
    page.column()->addWidget(HIS_LOCAL::label(translate("Payment"), t.titleLarge, content));

    auto* columns = new QWidget(content);
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.xl);

    auto* info = new HIS_LOCAL::SampleBox(theme::billingSample::summaryBox, t.radius.lg, columns);
    info->setObjectName(QStringLiteral("paymentInformation"));
    auto* lines = new QVBoxLayout(info);
    lines->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    lines->addWidget(HIS_LOCAL::label(translate("Payment_order_information"), t.titleMedium, info));
    lines->addWidget(HIS_LOCAL::paymentInfoItem(translate("Amount"), QStringLiteral("50'000"), info,
                                                theme::billingSample::summaryAmount));
    lines->addWidget(HIS_LOCAL::paymentInfoItem(translate("Tax"), QStringLiteral("5'000"), info));
    lines->addWidget(HIS_LOCAL::paymentInfoItem(translate("Type"), translate("Хувь/Байгууллага"), info));
    lines->addWidget(HIS_LOCAL::paymentInfoItem(translate("Membership"), QStringLiteral("VIP"), info));
    lines->addWidget(HIS_LOCAL::paymentInfoItem(translate("Discount_percentage"), QStringLiteral("20%"), info));
    lines->addWidget(HIS_LOCAL::paymentInfoItem(translate("Discount_account"), QStringLiteral("10000"), info));
    lines->addStretch(1);
    // The stretch factors 3 and 2 divide the width: of 1000 px left after the spacing, the summary
    // gets 600 and the right side 400, as long as neither needs more. The top alignment lets each
    // side keep its own height instead of being stretched to match the taller one.
    row->addWidget(info, 3, Qt::AlignTop);

    auto* right = new QWidget(columns);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(t.space.md);
    auto* qrBox = new HIS_LOCAL::SampleBox(std::nullopt, t.radius.lg, right);
    qrBox->setObjectName(QStringLiteral("paymentQrBox"));
    auto* qrColumn = new QVBoxLayout(qrBox);
    qrColumn->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    qrColumn->setSpacing(t.space.md);
    auto* square = new HIS_LOCAL::SampleBox(std::nullopt, 0, qrBox);
    square->setObjectName(QStringLiteral("paymentQrSquare"));
    // The square does not shrink, so the right side needs at least 315 px plus the box's two side
    // margins, whatever its share of the width. It holds only a caption; no code is drawn in it.
    square->setFixedSize(315, 315);
    auto* squareLayout = new QVBoxLayout(square);
    QLabel* scan = HIS_LOCAL::label(translate("Scan_qr"), t.titleMedium, square);
    scan->setAlignment(Qt::AlignCenter);
    squareLayout->addWidget(scan);
    qrColumn->addWidget(square, 0, Qt::AlignHCenter);
    // Both buttons are samples: they do nothing, and no key is bound to F9.
    print_ = new AppSolidButton(translate("Print_document") + QStringLiteral(" - F9"), {}, qrBox);
    print_->setObjectName(QStringLiteral("paymentPrintDocument"));
    qrColumn->addWidget(print_);
    rightColumn->addWidget(qrBox);
    addService_ = new AppSolidButton(translate("Add_service"), {}, right);
    addService_->setObjectName(QStringLiteral("paymentAddService"));
    rightColumn->addWidget(addService_);
    row->addWidget(right, 2, Qt::AlignTop);

    page.column()->addWidget(columns);
    page.column()->addStretch(1);
    page.finish();
}

CustomProfileWidget::CustomProfileWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("customProfileWidget"));
    // Two lines of facts share this height with the margins above and below and the gap between
    // them, so a third line would need a larger value.
    setFixedHeight(139);
    setMaximumWidth(1200);
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(t.space.lg);

    auto* first = new QHBoxLayout;
    first->setSpacing(t.space.lg);
    // The first pair has no caption: the patient's name stands in the label's place and the age in
    // the value's.
    const std::pair<QString, QString> facts[] = {
        {HIS_LOCAL::kPatientName, translate("Sample_age")},
        {translate("Hospital_id"), QStringLiteral("HN-000231")},
        {translate("Register"), HIS_LOCAL::kRegister},
        {translate("Phone"), QStringLiteral("99112233")},
    };
    for (std::size_t i = 0; i < std::size(facts); ++i) {
        // Dividers go only between facts, so four facts get three. The count comes from the array,
        // and a fact added there gets its divider without further changes.
        if (i > 0) first->addWidget(new AppVerticalDivider(0, this));
        first->addWidget(new InfoRow(facts[i].first, facts[i].second, this));
    }
    first->addStretch(1);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(t.space.lg);
    second->addWidget(new InfoRow(translate("email_address"), QStringLiteral("batbold@example.mn"), this));
    second->addWidget(new AppVerticalDivider(0, this));
    second->addWidget(new InfoRow(translate("Membership:"), QStringLiteral("VIP"), this));
    second->addWidget(new AppVerticalDivider(0, this));
    second->addWidget(HIS_LOCAL::label(translate("Currency"), t.bodyMedium, this));
    AppDropdown::Options currency;
    currency.width = 200;
    currency.hintText = translate("Select_currency");
    currency_ = new AppDropdown(
        {DropdownItem(QStringLiteral("MNT"), QStringLiteral("1")), DropdownItem(QStringLiteral("DOLLAR"), QStringLiteral("2")),
         DropdownItem(QStringLiteral("EURO"), QStringLiteral("3")), DropdownItem(QStringLiteral("POUND"), QStringLiteral("4"))},
        [this](const std::optional<QString>& value) {
            // The callback reads currency_ when it runs, not when it is made, because the member
            // is assigned only after the dropdown's constructor has returned. An empty value
            // clears the stored choice as well as the shown one.
            chosen_ = value;
            currency_->setSelectedValue(value);
        },
        std::move(currency), nullptr, this);
    currency_->setObjectName(QStringLiteral("customProfileCurrency"));
    second->addWidget(currency_);
    second->addStretch(1);
    column->addLayout(second);
}

BillingPaymentDetailUserScreen::BillingPaymentDetailUserScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("billingPaymentDetailUserScreen"));
    const auto& t = theme::current();
    ScrollingColumn page(this, QStringLiteral("billingPaymentDetailUserScroll"), t.space.md);
    QWidget* content = page.content();
    // The card gets neither title nor control, as the day bar inside its body takes the place of a
    // heading.
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), content);
    card->setObjectName(QStringLiteral("billingUserCard"));
    auto* body = new QWidget(card);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.md);

    auto* top = new QHBoxLayout;
    top->setSpacing(t.space.lg);
    // The patient card keeps its fixed size at the top, and the profile with stretch 1 takes the
    // remaining width up to its own maximum of 1200.
    top->addWidget(buildPatientCard(body), 0, Qt::AlignTop);
    profile_ = new CustomProfileWidget(body);
    top->addWidget(profile_, 1);
    column->addLayout(top);
    column->addWidget(buildSubHeader(body));
    column->addWidget(new AppDivider(1, body));
    // The table is wider than the page: it scrolls sideways in a box of its own.
    auto* tableScroll = new QScrollArea(body);
    tableScroll->setObjectName(QStringLiteral("billingUserTableScroll"));
    tableScroll->setFrameShape(QFrame::NoFrame);
    // The table widens with the page but is not squeezed below its minimum width; beyond that
    // point the sideways bar takes over.
    tableScroll->setWidgetResizable(true);
    tableScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    markScrollsSideways(tableScroll);
    table_ = buildTable(tableScroll->viewport());
    // The scroll area takes ownership of the table here. The table already holds its rows, so the
    // size hint read next covers them.
    tableScroll->setWidget(table_);
    // With the vertical bar off, a row below the edge could not be reached, so the box must be as
    // tall as the whole table. The sideways bar is always shown and takes height from the
    // viewport, so it is added: a table of 400 with a bar of 14 needs 414.
    tableScroll->setFixedHeight(table_->sizeHint().height() + tableScroll->horizontalScrollBar()->sizeHint().height());
    column->addWidget(tableScroll);
    card->setChild(body);
    page.column()->addWidget(card);
    page.column()->addStretch(1);
    page.finish();
}

// The card's class is local to this source, so the caller gets it as a plain QWidget.
QWidget* BillingPaymentDetailUserScreen::buildPatientCard(QWidget* parent) { return new HIS_LOCAL::PatientSampleCard(parent); }

QWidget* BillingPaymentDetailUserScreen::buildSubHeader(QWidget* parent) {
    const auto& t = theme::current();
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("billingUserSubHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.sm);
    row->addWidget(HIS_LOCAL::label(translate("today"), t.titleSmall, header));
    // The arrows are samples: they move no day.
    auto* previous = new AppIconButton(Glyph::chevronLeft, {}, header);
    previous->setObjectName(QStringLiteral("billingUserPreviousDay"));
    row->addWidget(previous);
    auto* next = new AppIconButton(Glyph::chevronRight, {}, header);
    next->setObjectName(QStringLiteral("billingUserNextDay"));
    row->addWidget(next);
    // Read once, when the bar is built, so the shown day does not move on at midnight. The change
    // to local time matters near midnight: at UTC+8, 20:00 UTC on the 14th is already 04:00 on the
    // 15th.
    const DateTime day = Clock::now().toLocal();
    row->addWidget(HIS_LOCAL::label(QString::fromStdString(DateTimeFormatting::formatPattern(day, translate("Billing_day_pattern").toStdString())), t.bodyMedium,
                                    header, "billingUserDay"));
    // Pushes the balance and the icons to the right end, away from the day.
    row->addStretch(1);
    row->addWidget(HIS_LOCAL::label(translate("Balance") + QStringLiteral(":"), t.bodyMedium, header));
    row->addWidget(HIS_LOCAL::label(QStringLiteral("4’000’000 ₮"), t.titleSmall, header));
    row->addWidget(new AppVerticalDivider(0, header));
    row->addWidget(new AppIconButton(Glyph::more, {}, header));
    // The wallet and the plus sign are plain pictures, not buttons like the one before them.
    row->addWidget(new AppSvg(QStringLiteral("assets/svg/wallet.svg"), 20, 20, std::nullopt, header));
    row->addWidget(new AppGlyph(Glyph::plus, 20, &theme::Tokens::mutedText, header));
    return header;
}

FixedTable* BillingPaymentDetailUserScreen::buildTable(QWidget* parent) {
    using HIS_LOCAL::textOf;
    // Headings and builders are matched by position, nine of each. Adding, removing or moving a
    // column means the same change in both lists, or the cells end up under the wrong heading.
    const QStringList headings{QStringLiteral("№"),
                               translate("Membership"),
                               translate("Full_name"),
                               translate("Register"),
                               translate("Company"),
                               translate("Date"),
                               translate("Service"),
                               translate("Төлбөрийн төлөв"),
                               translate("payment")};
    const auto& t = theme::current();
    // The styles and the gap are copied into locals because the builders below capture by value.
    // They therefore hold no reference to this method's variables and can be called after it has
    // returned.
    const theme::TextStyle small = t.bodySmall;
    const theme::TextStyle bold = t.titleSmall;
    const int gap = t.space.sm;
    const auto text = [gap](const QString& value, const theme::TextStyle& style) -> QWidget* {
        QLabel* cell = HIS_LOCAL::selectable(HIS_LOCAL::label(value, style, nullptr));
        // Only the plain text cells get this side padding; the chip, date and badge cells set
        // their own margins.
        cell->setContentsMargins(gap, 0, gap, 0);
        return cell;
    };
    // Each builder makes a new parentless widget for one row. Fields pass through textOf first, so
    // a missing one gives an empty cell.
    const std::vector<CellBuilder<AllBilling>> builders = {
        [=](const AllBilling& b) { return text(textOf(b.numbers), small); },
        [](const AllBilling& b) { return HIS_LOCAL::chipCell(SampleChip::Kind::membership, textOf(b.membership)); },
        [=](const AllBilling& b) { return text(textOf(b.name), bold); },
        [=](const AllBilling& b) { return text(textOf(b.register_), bold); },
        [=](const AllBilling& b) { return text(textOf(b.company), bold); },
        [](const AllBilling& b) { return HIS_LOCAL::dated(textOf(b.date)); },
        [](const AllBilling& b) { return HIS_LOCAL::servicesBadge(textOf(b.services)); },
        [](const AllBilling& b) { return HIS_LOCAL::chipCell(SampleChip::Kind::paymentState, textOf(b.paymentState)); },
        [=](const AllBilling& b) { return text(textOf(b.payment), small); },
    };
    // The rows come from the static list, which outlives the table.
    FixedTable* table = DefaultBillingDetailTableGenerator(headings, sampleBillingRows(), builders, parent);
    table->setObjectName(QStringLiteral("billingUserTable"));
    return table;
}

} // namespace his

#include "moc_billing_sample_screens.cpp"
