/*
 * Draws a board of beds grouped by room and passes the user's choices to a provider. The board
 * widget owns the provider; its changed signal runs render(), which updates the tabs and builds
 * the room blocks again for the chosen tab. A block works out its grid and fills it with bed cards
 * and placeholders. A card holds a copy of its bed and a guarded pointer to the provider, and it
 * never updates its own texts: new data reaches the screen through new cards made by render().
 */
#include "ui/inpatient/er_bed_management.h"

#include <algorithm>
#include <string>
#include <utility>

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/base/value_label_items.h"
#include "core/store/translator.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/common/context_menu_port.h"
#include "ui/common/elided_label.h"
#include "ui/common/flow_layout.h"
#include "ui/common/language_follow.h"
#include "ui/common/tinted_svg.h"
#include "ui/theme/bed_board_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kCardWidth = 148;
// Two pixels wider than a card; the grid aligns cards to the top left, so the spare width falls on
// the right.
constexpr int kCellWidth = 150;
// Shared by placeholders, cards and the frame height worked out in BedLocationSimple, so rows stay
// even when it changes.
constexpr int kCellHeight = 76;
constexpr int kCellGap = 16;
constexpr int kBlockGap = 20;

QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// An empty outlined cell of a room's grid.
class BedPlaceholder : public QWidget {
public:
    explicit BedPlaceholder(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("bedPlaceholder"));
        setFixedSize(kCellWidth, kCellHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(theme::current().border, 1, Qt::DashLine);
        p.setPen(pen);
        // The half-pixel inset puts the middle of the 1 px pen on pixel centres, which keeps the
        // whole outline inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

// A filled circle of a fixed colour.
class Dot : public QWidget {
public:
    Dot(int size, QWidget* parent) : QWidget(parent) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(theme::bedBoard::patientDot));
        p.drawEllipse(rect());
    }
};

// The amber round badge with the bed's code (as wide as the code needs, up to 64 px), cut with
// an ellipsis when longer.
class CodeBadge : public QWidget {
public:
    static constexpr int kHeight = 20;
    static constexpr int kMaxWidth = 64;

    CodeBadge(QString code, QWidget* parent) : QWidget(parent), code_(std::move(code)) {
        setObjectName(QStringLiteral("bedCodeBadge"));
        // The text width plus 14 px, held between 20 and 64: a 20 px code gives a 34 px badge, a 3
        // px code gives 20 (a full circle), and a 60 px code would need 74 and is held at 64.
        setFixedSize(std::clamp(QFontMetrics(badgeFont()).horizontalAdvance(code_) + 14, kHeight, kMaxWidth), kHeight);
        // The tooltip carries the whole code, as the painted one may be cut.
        setToolTip(code_);
    }
    const QString& code() const { return code_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(theme::bedBoard::codeBadge));
        p.drawRoundedRect(rect(), kHeight / 2.0, kHeight / 2.0);
        p.setFont(badgeFont());
        p.setPen(QColor::fromRgba(theme::bedBoard::onCodeBadge));
        // Takes 12 px off the width while the constructor added 14, so a code below the upper
        // limit fits with 2 px to spare and is not cut: a 34 px badge leaves 22 px for a 20 px
        // text.
        const QRect box = rect().adjusted(6, 0, -6, 0);
        p.drawText(box, Qt::AlignCenter, p.fontMetrics().elidedText(code_, Qt::ElideRight, box.width()));
    }

private:
    // Used for both measuring and painting; with two different fonts the fixed width would no
    // longer match the drawn text.
    static QFont badgeFont() { return theme::fontFor(theme::current(), theme::current().labelSmall); }

    QString code_;
};

std::vector<DropdownItem> tagItems(const std::vector<BedTag>& tags) {
    std::vector<DropdownItem> items;
    items.reserve(tags.size());
    // The name is the label and the id is the value, which the card's chooser later hands to
    // changeBedTag().
    for (const BedTag& tag : tags) items.emplace_back(text(tag.name), text(tag.id));
    return items;
}

// The card's line: the occupant's name on an occupied bed, otherwise the status's own label.
QString statusLine(const BedPatient& bed) {
    // The name comes from bed.patient, while the age and the dot read bed.bedPatient->patient. An
    // occupied bed without a patient record gets an empty line.
    if (bed.bedStatus() == BedStatus::Occupied) return bed.patient ? QString::fromStdString(bed.patient->fullName()) : QString();
    const char* key = bedStatusTextKey(bed.bedStatus());
    // An empty key means the status has no translated label, and its raw text is shown. The key is
    // dereferenced here, so bedStatusTextKey() must not return null.
    return *key ? translate(key) : text(bed.status);
}

QString ageText(const BedPatient& bed) {
    if (!bed.bedPatient || !bed.bedPatient->patient) return {};
    const std::optional<std::int64_t> age = bed.bedPatient->patient->shownAge();
    // Tests whether an age is present, not its value, so an age of 0 is shown as "0" and an
    // unknown age as nothing.
    return age ? QString::number(*age) : QString();
}

} // namespace HIS_LOCAL
} // namespace

BedTabbarTab::BedTabbarTab(QString label, int count, QWidget* parent) : QAbstractButton(parent), count_(count) {
    setText(std::move(label));
    // Checkable so that render() can mark the chosen tab and paintEvent() can read the mark
    // through isChecked().
    setCheckable(true);
    // The same size is given by sizeHint() in the header; change both together.
    setFixedSize(140, 30);
    setCursor(Qt::PointingHandCursor);
}

void BedTabbarTab::setCount(int count) {
    count_ = count;
    // The button knows nothing of count_, so the repaint has to be asked for here.
    update();
}

void BedTabbarTab::paintEvent(QPaintEvent*) {
    const theme::Tokens& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = isChecked() ? t.tabSelected : t.tabUnselected;
    const QString number = QString::number(count_);
    // The counter is measured first, in its own font, because the label gets the width that is
    // left. fontMetrics() follows the font set last, so each setFont() must come before the
    // measuring that relies on it.
    p.setFont(theme::fontFor(t, t.titleSmall));
    // With a 12 px number the box takes its minimum of 22 px and starts at x = 140 - 22 - 6 = 112.
    // The label then starts at 6 and is 102 px wide, ending 4 px before the box. A 24 px number
    // widens the box to 34 px and leaves the label 90.
    const int boxWidth = std::max(22, p.fontMetrics().horizontalAdvance(number) + 10);
    const QRect box(width() - boxWidth - 6, 5, boxWidth, height() - 10);
    p.setFont(theme::fontFor(t, t.bodySmall));
    p.setPen(ink);
    const QRect label(6, 0, box.left() - 10, height());
    p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
    p.setFont(theme::fontFor(t, t.titleSmall));
    p.setPen(Qt::NoPen);
    p.setBrush(theme::withAlpha(t.tabSelected, 40));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, number);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.tabIndicator);
        p.drawRect(QRect(0, height() - 3, width(), 3));
    }
}

// Copies the bed, so the card does not depend on the provider's list after construction. A null
// provider is allowed: the tag chooser is then empty and choices do nothing.
BedLocationCard::BedLocationCard(const BedPatient& bed, ErBedManagementProvider* provider, QWidget* parent)
    : QFrame(parent), bed_(bed), provider_(provider) {
    // Named after the bed, as the end-to-end steps find it.
    setObjectName(QStringLiteral("bedCard:") + HIS_LOCAL::text(bed.code.value_or("")));
    setProperty("bedId", HIS_LOCAL::text(bed.id.value_or("")));
    setFixedSize(HIS_LOCAL::kCardWidth, HIS_LOCAL::kCellHeight);
    const theme::Tokens& t = theme::current();

    auto* column = new QVBoxLayout(this);
    // The top margin equals the height of the code badge, which lies at the top edge outside this
    // layout, so the contents start below it.
    column->setContentsMargins(8, 20, 8, 4);
    column->setSpacing(2);
    auto* strip = new QHBoxLayout();
    strip->setSpacing(8);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("bedPictogram"));
    picture->setPixmap(tintedSvgPixmap(QStringLiteral("assets/svg/welcome/bed.svg"), QSize(28, 28), t.icon, devicePixelRatioF()));
    strip->addWidget(picture);
    AppDropdown::Options options;
    options.hideLabel = true;
    options.canClear = false;
    options.width = 88;
    options.fontSize = 10;
    options.padding = QMargins(4, 2, 4, 2);
    // Without a tag id no selection is set, rather than an empty one.
    if (bed.bedTagId) options.selectedValue = HIS_LOCAL::text(bed.bedTagId.value_or(""));
    const std::string bedId = bed.id.value_or("");
    // The callback holds the bed id and a guarded pointer by value, so it uses neither the card
    // nor the bed reference, and does nothing once the provider is gone.
    QPointer<ErBedManagementProvider> holder(provider);
    auto* tag = new AppDropdown(HIS_LOCAL::tagItems(provider ? provider->bedTags() : std::vector<BedTag>{}),
                                [holder, bedId](const std::optional<QString>& value) {
                                    if (holder && value) (void)holder->changeBedTag(bedId, value->toStdString());
                                },
                                options, nullptr, this);
    tag->setObjectName(QStringLiteral("bedTagChooser"));
    strip->addWidget(tag);
    strip->addStretch(1);
    column->addLayout(strip);

    auto* line = new QHBoxLayout();
    line->setSpacing(4);
    // Works inside the constructor because bed_ is set in the initialiser list. Without a named
    // patient dot_ stays null.
    if (showsPatientDot()) {
        dot_ = new HIS_LOCAL::Dot(16, this);
        dot_->setObjectName(QStringLiteral("bedPatientDot"));
        line->addWidget(dot_);
    }
    // A long name is cut with an ellipsis beside the age.
    name_ = new ElidedLabel(HIS_LOCAL::statusLine(bed), this);
    name_->setObjectName(QStringLiteral("bedStatusLine"));
    name_->setFont(theme::fontFor(t, t.bodySmall));
    // The stretch gives the name all the width the dot and the age leave free.
    line->addWidget(name_, 1);
    auto* age = new QLabel(HIS_LOCAL::ageText(bed), this);
    age->setObjectName(QStringLiteral("bedPatientAge"));
    age->setFont(theme::fontFor(t, t.bodySmall));
    line->addWidget(age);
    column->addLayout(line);

    auto* badge = new HIS_LOCAL::CodeBadge(HIS_LOCAL::text(bed.code.value_or("")), this);
    // Placed by hand once, which is enough because card and badge both have fixed sizes. A 34 px
    // badge lands at x = 148 - 34 - 4 = 110.
    badge->move(width() - badge->width() - 4, 0);
    badge->raise();
}

QString BedLocationCard::nameText() const { return name_->wholeText(); }

bool BedLocationCard::showsPatientDot() const {
    // A patient record with an empty name does not count as a patient here.
    return bed_.bedPatient && bed_.bedPatient->patient && !bed_.bedPatient->patient->name.empty();
}

void BedLocationCard::paintEvent(QPaintEvent*) {
    const theme::Tokens& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.cardBorder, 1));
    p.setBrush(t.card);
    // The frame starts under the middle of the code badge, which sits over its top right corner.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 9.5, -0.5, -0.5), 6, 6);
}

void BedLocationCard::contextMenuEvent(QContextMenuEvent* event) {
    showTableMenu(event->globalPos());
    // Accepting the event keeps it from travelling on to the parent widgets.
    event->accept();
}

void BedLocationCard::showTableMenu(QPoint globalPos) {
    std::vector<DropdownItem> items;
    for (const BedMenuItem& item : bedMenuItems(bed_.status.value_or("")))
        items.emplace_back(translate(item.labelKey), QString::fromUtf8(item.value.data(), qsizetype(item.value.size())));
    // A status that offers no choices opens no menu at all.
    if (items.empty()) return;
    // render() may delete this card while the menu is open, so the choice is delivered only if the
    // card still exists.
    const QPointer<BedLocationCard> self(this);
    ContextMenuPort::current().open(this, items, globalPos, [self](const QString& value) {
        if (self) self->chosen(value);
    });
}

void BedLocationCard::chosen(const QString& value) {
    if (!provider_) return;
    const std::string bedId = bed_.id.value_or("");
    // The admit choice is a command and not a status, so it must be caught before the other
    // values, which are passed on as the new status.
    if (value.toStdString() == kAdmitChoice) (void)provider_->admit(bedId);
    else (void)provider_->changeBedStatus(bedId, value.toStdString());
}

BedLocationSimple::BedLocationSimple(const BedsWithLocation& room, int tab, ErBedManagementProvider* provider, QWidget* parent)
    : QWidget(parent), grid_(bedGrid(room, tab)) {
    setObjectName(QStringLiteral("bedLocationSimple"));
    setProperty("roomName", HIS_LOCAL::text(room.location.name));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* name = new QLabel(HIS_LOCAL::text(room.location.name), this);
    name->setObjectName(QStringLiteral("bedRoomName"));
    name->setFont(theme::fontFor(theme::current(), theme::current().titleSmall));
    column->addWidget(name);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("bedRoomFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* cells = new QGridLayout(frame);
    cells->setContentsMargins(8, 8, 8, 8);
    cells->setHorizontalSpacing(HIS_LOCAL::kCellGap);
    cells->setVerticalSpacing(HIS_LOCAL::kCellGap);
    for (int r = 0; r < grid_.rows; ++r) {
        for (int c = 0; c < grid_.columns; ++c) {
            // The grid gives an index into room.beds, or a negative number where no shown bed
            // sits. The index is valid only for the same room the grid was built from.
            const int bed = grid_.at(r, c);
            QWidget* cell = bed < 0 ? static_cast<QWidget*>(new HIS_LOCAL::BedPlaceholder(frame))
                                    : new BedLocationCard(room.beds[static_cast<std::size_t>(bed)], provider, frame);
            cells->addWidget(cell, r, c, Qt::AlignLeft | Qt::AlignTop);
        }
    }
    // Rows, the gaps between them and the 8 px margins at top and bottom: two rows give 2 * 76 +
    // 16 + 16 = 184. With no rows the max() keeps the gap term from going negative, and the
    // minimum block side then sets the height.
    const int height = grid_.rows * HIS_LOCAL::kCellHeight + std::max(grid_.rows - 1, 0) * HIS_LOCAL::kCellGap + 16;
    frame->setMinimumSize(grid_.blockWidth(), std::max(height, BedGrid::kMinBlockSide));
    column->addWidget(frame);
    // Takes the wider of the grid's own figure and what the frame's layout needs, so the cells are
    // not squeezed.
    setFixedWidth(std::max(grid_.blockWidth(), frame->minimumSizeHint().width()));
}

ErBedManagement::ErBedManagement(BedListType type, std::optional<Location> ward, QWidget* parent)
    : QWidget(parent), provider_(std::move(ward), type) {
    setObjectName(QStringLiteral("erBedManagement"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* tabArea = new QScrollArea(this);
    tabArea->setObjectName(QStringLiteral("bedStatusTabs"));
    tabArea->setFrameShape(QFrame::NoFrame);
    tabArea->setFixedHeight(36);
    tabArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* tabRow = new QWidget(tabArea->viewport());
    auto* tabs = new QHBoxLayout(tabRow);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    // The position i ties together the status, the text key, the count and the provider's tab
    // number, so these lists must keep the same order. Counts start at 0 and are filled by
    // render().
    for (std::size_t i = 0; i < kBedTabStatuses.size(); ++i) {
        auto* tab = new BedTabbarTab(translate(kBedTabTextKeys[i]), 0, tabRow);
        tab->setObjectName(QStringLiteral("bedStatusTab%1").arg(i));
        // A click only tells the provider; the check marks are set in render() from
        // provider_.tab().
        connect(tab, &QAbstractButton::clicked, this, [this, i] { provider_.selectTab(static_cast<int>(i)); });
        tabs->addWidget(tab);
        tabs_.push_back(tab);
    }
    tabs->addStretch(1);
    tabArea->setWidget(tabRow);
    // The row grows with the area, where the trailing stretch takes the spare width. In a narrower
    // area the fixed-size tabs keep their width and the row scrolls sideways.
    tabArea->setWidgetResizable(true);
    column->addWidget(tabArea);

    loading_ = new AppLoadingAnimation(200, 200, this);
    loading_->setObjectName(QStringLiteral("bedBoardLoading"));
    column->addWidget(loading_, 0, Qt::AlignHCenter);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("bedRooms"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    column->addWidget(scroll_, 1);

    connect(&provider_, &ErBedManagementProvider::changed, this, &ErBedManagement::render);
    // Texts are translated while the widgets are built, so a new language needs a full render().
    followLanguage(this, [this](const QString&, const QString&) { render(); });
    // Runs last because render() uses the tabs, the loader and the scroll area without null
    // checks.
    render();
}

void ErBedManagement::render() {
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        tabs_[i]->setText(translate(kBedTabTextKeys[i]));
        tabs_[i]->setCount(provider_.statusCounts()[i]);
        tabs_[i]->setChecked(static_cast<int>(i) == provider_.tab());
    }
    // The loader and the rooms swap places, so just one of them is visible at a time.
    loading_->setVisible(provider_.isLoading());
    scroll_->setVisible(!provider_.isLoading());
    // The blocks are built again (the scroll area deletes the old ones): a changed bed may leave
    // or join the chosen tab.
    rooms_ = new QWidget(scroll_->viewport());
    rooms_->setObjectName(QStringLiteral("bedRoomBlocks"));
    flow_ = new FlowLayout(rooms_, HIS_LOCAL::kBlockGap, HIS_LOCAL::kBlockGap);
    flow_->setContentsMargins(0, 0, 0, 0);
    for (const BedsWithLocation& room : provider_.roomBeds())
        flow_->addWidget(new BedLocationSimple(room, provider_.tab(), &provider_, rooms_));
    // Done after the layout is filled, since QScrollArea expects a widget's layout to be in place
    // before setWidget(). From here on, pointers kept to earlier blocks or cards are no longer
    // valid.
    scroll_->setWidget(rooms_);
}

} // namespace his

#include "moc_er_bed_management.cpp"
