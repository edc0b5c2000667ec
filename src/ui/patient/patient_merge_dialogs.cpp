/*
 * Shows the patient merge requests in a list dialog and, for a clicked one, a details dialog with
 * two patient cards and the buttons that fit its status. A click copies the request's ids and
 * status into the details dialog, together with a callback that makes the list dialog raise its
 * revision and so build and load a fresh list. In the details dialog a controller holds the pair,
 * the status and the busy flag, and its change signal updates the cards, the icon between them,
 * the loading state and the buttons. Each card loads its own patient, and its picture follows in a
 * second asynchronous step.
 */
#include "ui/patient/patient_merge_dialogs.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/net/picture_cache.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/rebuild_host.h"
#include "ui/theme/merge_request_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace mergePalette = theme::mergeRequest;

namespace {
namespace HIS_LOCAL {

constexpr int kChipWidth = 150;
constexpr int kListHeight = 600;
constexpr int kStatusIconSize = 64;
constexpr int kPictureWidth = 140;
constexpr int kPictureHeight = 145;
constexpr int kDetailsBodyHeight = 330;  // a loaded card: its title, the picture and six lines

// The palette's numbers carry the opacity in their top byte, which QColor's plain constructor from
// a QRgb would ignore.
QColor argb(std::uint32_t value) { return QColor::fromRgba(value); }

QLabel* label(const QString& text, const theme::TextStyle& style, std::uint32_t color, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setFont(theme::fontFor(theme::current(), style));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, argb(color));
    l->setPalette(pal);
    return l;
}

QString fullName(const std::optional<Patient>& patient) {
    // Last name first: "Doe" and "Ann" give "Doe Ann". The space is added even when one part is
    // empty.
    return mergePatientLastName(patient) + QLatin1Char(' ') + mergePatientFirstName(patient);
}

// The status codes are the keys of their texts.
constexpr std::pair<MergeRequestStatus, const char*> kStatusTextKeys[] = {
    {MergeRequestStatus::Pending, "PENDING"},
    {MergeRequestStatus::Approved, "APPROVED"},
    {MergeRequestStatus::Completed, "COMPLETED"},
    {MergeRequestStatus::Rejected, "REJECTED"}};

// The status's text; a status the list lacks shows as it came.
QString statusText(MergeRequestStatus status, const std::string& code) {
    for (const auto& [known, key] : kStatusTextKeys)
        if (known == status) return translate(key);
    return QString::fromStdString(code);
}

uint statusGlyph(MergeRequestStatus status) {
    // Every status is listed and there is no default, so a compiler can warn when a new one is
    // added. Pending and Unknown leave the switch and get the clock.
    switch (status) {
    case MergeRequestStatus::Approved: return Glyph::verified;
    case MergeRequestStatus::Completed: return Glyph::badge;
    case MergeRequestStatus::Rejected: return Glyph::clear;
    case MergeRequestStatus::Pending:
    case MergeRequestStatus::Unknown: break;
    }
    return Glyph::clock;
}

// The large icon between the two cards.
std::pair<uint, std::uint32_t> detailsIcon(MergeRequestStatus status) {
    // Each glyph here goes with a single colour; refreshStatusIcon relies on that when it compares
    // only the glyph.
    switch (status) {
    case MergeRequestStatus::Approved:
    case MergeRequestStatus::Completed: return {Glyph::badge, mergePalette::mergedIcon};
    case MergeRequestStatus::Rejected: return {Glyph::clear, mergePalette::rejectedIcon};
    case MergeRequestStatus::Pending:
    case MergeRequestStatus::Unknown: break;
    }
    return {Glyph::swapTurn, mergePalette::mergedIcon};
}

// A frame with the card's rounded outline.
class OutlinedBox : public QFrame {
public:
    explicit OutlinedBox(QWidget* parent = nullptr) : QFrame(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(argb(mergePalette::cardBorder), 1));
        p.setBrush(Qt::NoBrush);
        const qreal r = theme::current().radius.lg;
        // A one-pixel pen is centred on its path, so the path is moved in by half a pixel. In a
        // box 100 wide it runs from 0.5 to 99.5 and the whole line stays inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(.5, .5, -.5, -.5), r, r);
    }
};

// One request of the list; a click opens its details.
class RequestTile : public QFrame {
public:
    // The request is only read here and not kept, so the tile does not depend on the provider's
    // list afterwards.
    RequestTile(const MergeRequest& request, std::function<void()> onTap, QWidget* parent = nullptr)
        : QFrame(parent), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("mergeRequestTile"));
        setCursor(Qt::PointingHandCursor);
        const auto& t = theme::current();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(t.space.sm, t.space.sm, t.space.sm, t.space.sm);
        row->setSpacing(t.space.md);
        auto* names = new QVBoxLayout;
        names->setSpacing(t.space.xs);
        // The primary patient stands out by a larger mark (24 against 20) and a heavier name (600
        // against 500).
        names->addLayout(nameLine(Glyph::circle, 24, mergePalette::primaryMark, fullName(request.primaryPatient),
                                  mergePalette::primaryName, 600, "mergePrimaryName"));
        names->addLayout(nameLine(Glyph::circle, 20, mergePalette::secondaryMark, fullName(request.secondaryPatient),
                                  mergePalette::secondaryName, 500, "mergeSecondaryName"));
        row->addLayout(names, 1);
        row->addWidget(new MergeStatusChip(request.status.value_or(""), this), 0, Qt::AlignVCenter);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release and only inside the tile, so dragging off it cancels the click. The
        // callback must leave this tile alive, because the base handler still runs on it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
        QFrame::mouseReleaseEvent(event);
    }

private:
    QHBoxLayout* nameLine(uint glyph, int size, std::uint32_t mark, const QString& name, std::uint32_t color,
                          int weight, const char* objectName) {
        auto* line = new QHBoxLayout;
        line->setSpacing(theme::current().space.sm);
        line->addWidget(new AppGlyph(glyph, size, argb(mark), this));
        QLabel* text = label(name, theme::TextStyle{14, weight, 0}, color, this);
        text->setObjectName(QString::fromLatin1(objectName));
        line->addWidget(text, 1);
        return line;
    }

    std::function<void()> onTap_;
};

} // namespace HIS_LOCAL
} // namespace

MergeStatusChip::MergeStatusChip(const std::string& status, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mergeStatusChip"));
    // The enum picks the colours and the icon, while the raw code is passed along too, so that a
    // status without a text of its own can still be shown.
    const MergeRequestStatus known = fromWire<MergeRequestStatus>(status);
    const mergePalette::Chip chip = mergePalette::chipFor(known);
    fill_ = HIS_LOCAL::argb(chip.fill);
    ink_ = HIS_LOCAL::argb(chip.text);
    setFixedWidth(HIS_LOCAL::kChipWidth);
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(t.space.sm, t.space.xs, t.space.sm, t.space.xs);
    row->setSpacing(t.space.xs);
    label_ = HIS_LOCAL::label(HIS_LOCAL::statusText(known, status), theme::TextStyle{12, 700, 0}, chip.text, this);
    label_->setObjectName(QStringLiteral("mergeStatusText"));
    row->addWidget(label_, 1, Qt::AlignCenter);
    icon_ = new AppGlyph(HIS_LOCAL::statusGlyph(known), 16, ink_, this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
}

QString MergeStatusChip::text() const { return label_->text(); }
uint MergeStatusChip::iconCode() const { return icon_->codePoint(); }

// Paints only the background; the text and the icon are child widgets and appear on top of it.
void MergeStatusChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    const qreal r = theme::current().radius.md;
    p.drawRoundedRect(QRectF(rect()), r, r);
}

MergeOvalPicture::MergeOvalPicture(const QString& fileName, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mergePatientPicture"));
    setFixedSize(HIS_LOCAL::kPictureWidth, HIS_LOCAL::kPictureHeight);
    const QUrl url = PictureCache::fileUrl(fileName);
    // With an empty URL nothing is loaded and the default picture stays.
    if (!url.isEmpty()) (void)load(url);
}

// The URL is taken by value: the coroutine keeps its own copy, while the constructor's local
// variable is gone once the load first waits.
QCoro::Task<void> MergeOvalPicture::load(QUrl url) {
    // The widget may be deleted during the wait, so it is checked through this pointer before any
    // member is touched.
    QPointer<MergeOvalPicture> self(this);
    const std::optional<QByteArray> bytes = co_await PictureCache::load(url);
    if (!self || !bytes) co_return;
    QPixmap picture;
    // Missing or undecodable bytes end here with pixmap_ still null, which paintEvent answers with
    // the default picture.
    if (!picture.loadFromData(*bytes)) co_return;
    pixmap_ = picture;
    update();
}

void MergeOvalPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath oval;
    oval.addEllipse(box);
    // The clip applies to both branches, so the loaded picture and the default one get the same
    // oval edge.
    p.setClipPath(oval);
    const auto& t = theme::current();
    if (!pixmap_.isNull()) {
        p.drawPixmap(rect(), pixmap_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        return;
    }
    // The default picture: a head and shoulders.
    p.fillRect(box, t.chipFill);
    p.setPen(Qt::NoPen);
    p.setBrush(t.chipMark);
    const qreal w = box.width();
    // In the 140 by 145 box the head is a circle of radius 25.2 centred 55.1 from the top, so it
    // ends at 80.3. The shoulders are an ellipse centred 7.25 below the bottom edge with a half
    // height of 43.5; only the part from 108.75 downwards shows.
    p.drawEllipse(QPointF(box.center().x(), box.top() + box.height() * .38), w * .18, w * .18);
    p.drawEllipse(QPointF(box.center().x(), box.bottom() + box.height() * .05), w * .36, box.height() * .3);
}

PatientMergeDetailInfo::PatientMergeDetailInfo(std::string patientId, QWidget* parent)
    : QWidget(parent), state_(std::move(patientId), this) {
    setObjectName(QStringLiteral("patientMergeDetailInfo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    loading_ = new AppLoadingAnimation(200, 200, this);
    layout->addWidget(loading_, 0, Qt::AlignCenter);
    // Connected before the load starts, so that no change it signals is missed.
    connect(&state_, &PatientMergeCardState::changed, this, &PatientMergeDetailInfo::render);
    (void)state_.load();
}

void PatientMergeDetailInfo::render() {
    loading_->setVisible(state_.loading());
    // The card is built once, at the first change that finds the loading done. Without the box_
    // check a later signal would add a second card under the first. To show another patient, a new
    // PatientMergeDetailInfo is needed.
    if (state_.loading() || box_) return;
    const auto& t = theme::current();
    auto* box = new HIS_LOCAL::OutlinedBox(this);
    box->setObjectName(QStringLiteral("mergePatientCard"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    column->setSpacing(t.space.md);
    column->addWidget(HIS_LOCAL::label(translate("Patient_details"), theme::TextStyle{16, 600, 0}, mergePalette::cardText, box));
    auto* row = new QHBoxLayout;
    row->setSpacing(t.space.lg);
    picture_ = new MergeOvalPicture(state_.imagePath(), box);
    row->addWidget(picture_, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(t.space.s);
    for (const PatientMergeCardState::Line& line : state_.lines()) {
        auto* entry = new QHBoxLayout;
        entry->setSpacing(0);
        entry->addWidget(HIS_LOCAL::label(translate(line.label), theme::TextStyle{12, 300, 0}, mergePalette::cardText, box));
        entry->addWidget(HIS_LOCAL::label(QStringLiteral(" : "), theme::TextStyle{12, 300, 0}, mergePalette::cardText, box));
        QLabel* value = HIS_LOCAL::label(line.value, theme::TextStyle{14, 600, 0}, mergePalette::cardText, box);
        // The name carries the untranslated label, so the field can be found by it in any
        // language.
        value->setObjectName(QStringLiteral("mergeCardValue:") + line.label);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        entry->addWidget(value, 1);
        lines->addLayout(entry);
        // The labels are children of the box, which stays as long as this card, so the stored
        // pointers remain valid. The key is the untranslated label, which value() must be given.
        values_.emplace_back(line.label, value);
    }
    lines->addStretch(1);
    row->addLayout(lines, 1);
    column->addLayout(row);
    layout()->addWidget(box);
    box_ = box;
}

// Answers an empty string for an unknown label, and also for every label until render has built
// the card.
QString PatientMergeDetailInfo::value(const QString& label) const {
    for (const auto& [key, shown] : values_)
        if (key == label) return shown->text();
    return {};
}

PatientMergeDetails::PatientMergeDetails(QWidget* parent, PatientMergeDetailsController::Request request,
                                         std::function<void()> onUpdate)
    : DivavEduvAlertDialog(parent, translate("Patient_merge_details")),
      controller_(std::move(request), std::move(onUpdate), this) {
    setObjectName(QStringLiteral("patientMergeDetails"));
    setBodyWidthFactor(0.8);
    // Keeps room for a loaded card from the start, as the loading animation is only 200 high and
    // the dialog would otherwise grow when the data arrives.
    scrollArea()->setMinimumHeight(HIS_LOCAL::kDetailsBodyHeight);
    // The builder reads controller_, which the initialiser list has already constructed.
    cards_ = new RebuildHost([this](QWidget* parent) { return buildCards(parent); }, controller_.revision(), body());
    addChild(cards_);
    renderActions();
    connect(&controller_, &PatientMergeDetailsController::changed, this, [this] {
        // The host gets the new revision first. refreshStatusIcon then covers a status change that
        // left the revision, and with it the cards, as they were.
        cards_->setRevision(controller_.revision());
        refreshStatusIcon();
        setLoading(controller_.busy());
        renderActions();
    });
}

QWidget* PatientMergeDetails::buildCards(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("mergeDetailsRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.lg);
    // The pair's first patient goes left and its second right. The stretches 3, 1 and 3 share the
    // width: 700 pixels without the spacing would give about 300 to each card and 100 to the icon.
    auto* left = new PatientMergeDetailInfo(controller_.pair().first, row);
    left->setObjectName(QStringLiteral("mergeLeftCard"));
    layout->addWidget(left, 3, Qt::AlignTop);
    const auto [code, color] = HIS_LOCAL::detailsIcon(controller_.status());
    statusIcon_ = new AppGlyph(code, HIS_LOCAL::kStatusIconSize, HIS_LOCAL::argb(color), row);
    statusIcon_->setObjectName(QStringLiteral("mergeStatusIcon"));
    auto* iconColumn = new QVBoxLayout;
    iconColumn->addStretch(1);
    iconColumn->addWidget(statusIcon_, 0, Qt::AlignCenter);
    iconColumn->addStretch(1);
    layout->addLayout(iconColumn, 1);
    auto* right = new PatientMergeDetailInfo(controller_.pair().second, row);
    right->setObjectName(QStringLiteral("mergeRightCard"));
    layout->addWidget(right, 3, Qt::AlignTop);
    return row;
}

void PatientMergeDetails::refreshStatusIcon() {
    const auto [code, color] = HIS_LOCAL::detailsIcon(controller_.status());
    // An unchanged glyph needs no work, which is also the case right after a rebuild, since
    // buildCards already used the current status.
    if (!statusIcon_ || statusIcon_->codePoint() == code || !cards_->child()) return;
    auto* fresh = new AppGlyph(code, HIS_LOCAL::kStatusIconSize, HIS_LOCAL::argb(color), cards_->child());
    fresh->setObjectName(QStringLiteral("mergeStatusIcon"));
    // replaceWidget also searches nested layouts, so it finds the icon in its own column. It
    // returns the old layout item, which the caller must delete; the old widget is not part of
    // that and is released separately.
    delete cards_->child()->layout()->replaceWidget(statusIcon_, fresh);
    statusIcon_->deleteLater();
    statusIcon_ = fresh;
}

void PatientMergeDetails::renderActions() {
    using Buttons = PatientMergeDetailsController::Buttons;
    const Buttons buttons = controller_.buttons();
    // The controller also signals changes that leave the buttons alone, such as the busy flag, and
    // those must not replace a button in use. actionsBuilt_ lets the first call through whatever
    // shownButtons_ holds.
    if (actionsBuilt_ && buttons == shownButtons_) return;
    actionsBuilt_ = true;
    shownButtons_ = buttons;
    // Old buttons are hidden and detached at once, so button() can no longer find them. Their
    // deletion waits for the event loop, because this may run from inside a click on one of them.
    for (const QPointer<QWidget>& old : actions_)
        if (old) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
    // Stays empty for a state other than pending or merged, so the dialog is then given no
    // buttons.
    QList<QWidget*> actions;
    if (buttons == Buttons::pending) {
        auto* remove = new AppOutlinedButton(translate("Delete_merge_request"), [this] { (void)controller_.remove(); });
        remove->setObjectName(QStringLiteral("mergeDeleteButton"));
        remove->setBorderColor(HIS_LOCAL::argb(mergePalette::deleteBorder));
        remove->setTextColor(HIS_LOCAL::argb(mergePalette::deleteText));
        auto* change = new AppOutlinedButton(translate("Change_merge_position"), [this] { (void)controller_.swap(); });
        change->setObjectName(QStringLiteral("mergeChangeButton"));
        change->setBorderColor(HIS_LOCAL::argb(mergePalette::changeBorder));
        change->setTextColor(HIS_LOCAL::argb(mergePalette::action));
        // Unlike the two buttons before it, this one returns the controller's task, so the button
        // receives it instead of it being dropped.
        auto* confirm = new AppSolidButton(translate("Confirm_merge_request"), [this] { return controller_.confirm(); });
        confirm->setObjectName(QStringLiteral("mergeConfirmButton"));
        confirm->setColor(HIS_LOCAL::argb(mergePalette::action));
        actions = {remove, change, confirm};
    } else if (buttons == Buttons::merged) {
        // Splitting has no server call yet: offered, but not to be pressed.
        auto* split = new AppSolidButton(translate("Split_patient"));
        split->setObjectName(QStringLiteral("mergeSplitButton"));
        split->setColor(HIS_LOCAL::argb(mergePalette::action));
        split->setButtonEnabled(false);
        split->setToolTip(translate("Not_available"));
        actions = {split};
    }
    actions_.clear();
    // actions_ holds guarded pointers: a button deleted elsewhere in the meantime reads as null in
    // the loop above.
    for (QWidget* action : actions) actions_.append(action);
    setActions(actions);
}

PatientMergeDetailInfo* PatientMergeDetails::leftCard() const {
    // Looked up each time instead of stored, since a rebuild replaces the whole row. Null as long
    // as the host has no child.
    return cards_->child() ? cards_->child()->findChild<PatientMergeDetailInfo*>(QStringLiteral("mergeLeftCard")) : nullptr;
}

PatientMergeDetailInfo* PatientMergeDetails::rightCard() const {
    return cards_->child() ? cards_->child()->findChild<PatientMergeDetailInfo*>(QStringLiteral("mergeRightCard")) : nullptr;
}

QWidget* PatientMergeDetails::button(const QString& name) const {
    // Finds only buttons of the current set: mergeConfirmButton, for example, exists only while
    // the request is pending.
    return actionRow() ? actionRow()->findChild<QWidget*>(name) : nullptr;
}

QCoro::Task<void> PatientMergeDetails::open(QWidget* parent, PatientMergeDetailsController::Request request,
                                            std::function<void()> onUpdate) {
    auto* dialog = new PatientMergeDetails(parent, std::move(request), std::move(onUpdate));
    co_await showModal(dialog);
}

PatientMergeDialog::PatientMergeDialog(QWidget* parent) : DivavEduvAlertDialog(parent, translate("Patient_merge_list")) {
    setObjectName(QStringLiteral("patientMergeDialog"));
    setBodyWidthFactor(0.3);
    // Leaves room for the fixed list height of 600 plus a margin.
    scrollArea()->setMinimumHeight(HIS_LOCAL::kListHeight + theme::current().space.xl);
    list_ = new RebuildHost([this](QWidget* parent) { return buildList(parent); }, listKey_, body());
    addChild(list_);
}

QWidget* PatientMergeDialog::buildList(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("mergeRequestList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(HIS_LOCAL::kListHeight);
    auto* content = new QWidget(scroll->viewport());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch stays the last item: it keeps the rows at the top, and the clearing loop below
    // stops when it alone is left.
    column->addStretch(1);
    scroll->setWidget(content);
    // The holder goes with the list it fills.
    auto* provider = new PatientMergeProvider(PatientMergeProvider::Start::loadList, scroll);
    // Points to the provider of the newest list, which is the one showPatientsRecord reads.
    provider_ = provider;
    // With content as the context, the connection ends when content is destroyed, so the captured
    // column and content are never used after that.
    connect(provider, &PatientMergeProvider::changed, content, [this, provider, column, content] {
        // The old rows stay in place while a load is running.
        if (provider->loading()) return;
        while (column->count() > 1) {
            // takeAt hands over the layout item but not its widget, so the two are released
            // separately.
            QLayoutItem* item = column->takeAt(0);
            if (QWidget* gone = item->widget()) {
                // deleteLater takes effect only in the event loop; until then the old tile is
                // still found as a child. The mark lets tiles() leave it out.
                gone->setProperty("leaving", true);
                gone->hide();
                gone->deleteLater();
            }
            delete item;
        }
        const auto& requests = provider->requests();
        for (int i = 0; i < int(requests.size()); ++i) {
            // Request i takes position 2i and its divider 2i + 1, so request 3 lands on 6 and 7,
            // and the stretch moves down behind them. The tile keeps only the index, which fits
            // because the tiles are made anew whenever the loaded list changes.
            column->insertWidget(2 * i, new HIS_LOCAL::RequestTile(requests[std::size_t(i)], [this, i] { showPatientsRecord(i); },
                                                                   content));
            column->insertWidget(2 * i + 1, new AppDivider(1, content));
        }
    });
    return scroll;
}

QList<QWidget*> PatientMergeDialog::tiles() const {
    QList<QWidget*> out;
    // Before the host has built a list there are no tiles to report.
    if (!list_->child()) return out;
    for (QWidget* tile : list_->child()->findChildren<QWidget*>(QStringLiteral("mergeRequestTile")))
        if (!tile->property("leaving").toBool()) out << tile;
    return out;
}

void PatientMergeDialog::updateData() {
    // The number has no meaning beyond being new: a changed revision makes the host call buildList
    // again, and that creates a provider which loads the requests afresh.
    ++listKey_;
    list_->setRevision(listKey_);
}

void PatientMergeDialog::showPatientsRecord(int index) {
    // The index comes from a tile and is checked against the current provider, whose list may be
    // shorter than the one the tile was made from.
    if (!provider_ || index < 0 || index >= int(provider_->requests().size())) return;
    const MergeRequest& r = provider_->requests()[std::size_t(index)];
    // The values are copied out of the provider's list, because an update during the details
    // dialog replaces that provider. Missing values become empty strings.
    PatientMergeDetailsController::Request request{r.id.value_or(""), r.status.value_or(""),
                                                   r.primaryPatientId.value_or(""), r.secondaryPatientId.value_or("")};
    // The update callback may run after the list dialog is gone; it then does nothing.
    QPointer<PatientMergeDialog> self(this);
    (void)PatientMergeDetails::open(this, std::move(request), [self] {
        if (self) self->updateData();
    });
}

QCoro::Task<void> PatientMergeDialog::open(QWidget* parent) {
    co_await showModal(new PatientMergeDialog(parent));
}

} // namespace his

#include "moc_patient_merge_dialogs.cpp"
