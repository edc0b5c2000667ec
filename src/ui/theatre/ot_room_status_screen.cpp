/*
 * Lays out the provider's theatres as fixed-size tiles that wrap inside a scroll area, and
 * rebuilds the whole set on each change the provider signals. Each tile owns a copy of its theatre
 * record. A pick in the dropdown goes to choose(), which shows the new state first, awaits the
 * callback that leads through the screen to the provider, and restores the former state on a
 * refusal. As a rebuild can delete a tile whose request is still running, the callbacks hold
 * QPointers, and choose() tests its own after the wait.
 */
#include "ui/theatre/ot_room_status_screen.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/base/notifier.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_widgets.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/flow_layout.h"
#include "ui/common/language_follow.h"
#include "ui/common/popup_factory.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kTileGap = 16;
constexpr int kBedSize = 48;

} // namespace HIS_LOCAL
} // namespace

OTRoomWidget::OTRoomWidget(OperationTheatre theatre, std::vector<DropdownItem> options, OnChanged onChanged,
                           QWidget* parent)
    : AppCard(nullptr, QString(), nullptr, QMargins(12, 12, 12, 12), parent), theatre_(std::move(theatre)),
      options_(std::move(options)), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("otRoomWidget"));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    const auto& t = theme::current();
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* name = dashboardLabel(QString::fromStdString(theatre_.name.value_or(std::string())), "otRoomName",
                                  t.titleMedium, body);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    picture_ = new QLabel(body);
    picture_->setObjectName(QStringLiteral("otRoomPicture"));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFixedHeight(kPictureHeight);
    const QPixmap room(assetPath(QStringLiteral("assets/png/operating_room.png")));
    // An image that can't be loaded gives a null pixmap; the label then stays blank but keeps its
    // fixed height, so the rows below don't move.
    if (!room.isNull()) picture_->setPixmap(room.scaledToHeight(kPictureHeight, Qt::SmoothTransformation));
    column->addWidget(picture_);
    auto* bed = new AppSvg(QStringLiteral("assets/svg/ot-bed.svg"), HIS_LOCAL::kBedSize, HIS_LOCAL::kBedSize, std::nullopt, body);
    bed->setObjectName(QStringLiteral("otRoomBed"));
    column->addWidget(bed, 0, Qt::AlignHCenter);
    column->addWidget(dashboardLabel(translate("Status"), "otRoomStatusLabel", t.bodySmall, body, &theme::Tokens::mutedText));
    AppDropdown::Options look;
    look.hideLabel = true;
    look.canClear = false;
    look.width = kSize - 48;
    QPointer<OTRoomWidget> self(this);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. A callback without a value is ignored.
    dropdown_ = new AppDropdown(options_, [self](const std::optional<QString>& value) {
        if (self && value) (void)self->choose(value->toStdString());
    }, look, nullptr, body);
    dropdown_->setObjectName(QStringLiteral("otRoomStatus"));
    column->addWidget(dropdown_);
    column->addStretch(1);
    setChild(body);
    showStatus();
}

std::string OTRoomWidget::auditPath() const { return "ot/operation-theatre-audit/entity/audit/" + theatre_.id; }

// Reads only theatre_.status, so choose() writes the record first and calls this after, both for
// the new state and for the rollback.
void OTRoomWidget::showStatus() {
    // The record's state shows, not the last pick. No selection until the options have come.
    dropdown_->reset();
    if (options_.empty() || !theatre_.status) {
        dropdown_->setSelectedValue(std::nullopt);
        return;
    }
    dropdown_->setSelectedValue(QString::fromStdString(*theatre_.status));
}

QCoro::Task<void> OTRoomWidget::choose(std::string code) {
    // Picking the state already held sends nothing. A theatre without a state compares unequal to
    // any code, so its first pick goes through.
    if (theatre_.status == code) co_return;
    const std::optional<std::string> before = theatre_.status;
    theatre_.status = code;
    showStatus();
    // Locked while the request runs; a second pick would otherwise take the unconfirmed state as
    // its "before" and roll back to that.
    dropdown_->setDropdownEnabled(false);
    QPointer<OTRoomWidget> self(this);
    std::optional<QString> refused;
    if (onChanged_) refused = co_await onChanged_(code);
    // The tile may have been deleted during the wait, so no member may be touched before this
    // test.
    if (!self) co_return;
    dropdown_->setDropdownEnabled(true);
    if (!refused) co_return;
    theatre_.status = before;
    showStatus();
    // A refusal with an empty message still counts as one: the state is rolled back and the
    // general "Error" text shows.
    Notifier::error(refused->isEmpty() ? translate("Error") : *refused);
}

void OTRoomWidget::mousePressEvent(QMouseEvent* event) {
    const QWidget* hit = childAt(event->position().toPoint());
    // childAt() gives the deepest child, which may be a part inside the dropdown, hence the
    // ancestor test. No child at all means the bare tile, and a left press there opens the history
    // too.
    if (event->button() != Qt::LeftButton || (hit && (hit == dropdown_ || dropdown_->isAncestorOf(hit)))) {
        QFrame::mousePressEvent(event);
        return;
    }
    (void)PopupFactory::showAuditHistoryDialog(this, auditPath());
}

OTRoomStatusScreen::OTRoomStatusScreen(QWidget* parent, bool load) : QWidget(parent), provider_(nullptr, load) {
    setObjectName(QStringLiteral("otRoomStatusScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("otRoomStatusScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll->viewport());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(HIS_LOCAL::kTileGap, HIS_LOCAL::kTileGap, HIS_LOCAL::kTileGap, HIS_LOCAL::kTileGap);
    auto* card = new AppCard(nullptr, translate("Rooms"), nullptr, theme::cardPadding(), content);
    card->setObjectName(QStringLiteral("otRoomStatusCard"));
    tileArea_ = new QWidget(card);
    tileArea_->setObjectName(QStringLiteral("otRoomTiles"));
    flow_ = new FlowLayout(tileArea_, HIS_LOCAL::kTileGap, HIS_LOCAL::kTileGap);
    // The width comes from the scroll area, so the wrapping has to be worked out again whenever
    // the tile area is resized.
    tileArea_->installEventFilter(this);
    card->setChild(tileArea_);
    column->addWidget(card);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    connect(&provider_, &OtRoomStatusProvider::changed, this, &OTRoomStatusScreen::render);
    render();
}

void OTRoomStatusScreen::render() {
    for (OTRoomWidget* tile : tiles_) {
        // Taken out of the layout at once but deleted later, since this may be running below a
        // call made by the tile itself.
        flow_->removeWidget(tile);
        tile->deleteLater();
    }
    tiles_.clear();
    QPointer<OTRoomStatusScreen> self(this);
    for (const OperationTheatre& theatre : provider_.theatres()) {
        // Copied, because the reference into the provider's list need not outlive this loop, while
        // the callback does.
        const std::string id = theatre.id;
        auto* tile = new OTRoomWidget(theatre, provider_.statusOptions(), [self, id](std::string code)
                                          -> QCoro::Task<std::optional<QString>> {
            if (!self) co_return std::nullopt;
            co_return co_await self->provider_.onChangeRoomStatus(id, std::move(code));
        }, tileArea_);
        flow_->addWidget(tile);
        tiles_.push_back(tile);
    }
    fitTiles();
}

void OTRoomStatusScreen::fitTiles() {
    // The card grows with the rows the tiles wrap onto.
    tileArea_->setMinimumHeight(flow_->heightForWidth(std::max(tileArea_->width(), OTRoomWidget::kSize)));
}

bool OTRoomStatusScreen::eventFilter(QObject* watched, QEvent* event) {
    // Raising the minimum height can cause another resize, but the result depends on the width
    // alone, so it settles.
    if (watched == tileArea_ && event->type() == QEvent::Resize) fitTiles();
    return QWidget::eventFilter(watched, event);
}

} // namespace his

#include "moc_ot_room_status_screen.cpp"
