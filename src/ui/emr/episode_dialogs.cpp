/*
 * Shows a record's episode as a bordered button and opens from it a chain of modal dialogs: the
 * episode list, then a double-tapped episode's visits or the create dialog. The episode list draws
 * everything from its state object: each change signal leads to render(), which builds the table
 * anew only when the state's table key has moved, while tick boxes write back to that state and
 * follow it. The visit list is filled once, when it is made. A separate small summary widget
 * follows its own state in the same way, showing a turning arc until the encounter is there and
 * then its text lines.
 */
#include "ui/emr/episode_dialogs.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTableView>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/emr/emr_provider.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/table/app_table.h"
#include "ui/emr/record_dialogs.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kCardRadius = 4;
// Comes to 460; tableIn() uses it both as the table's height option and as the widget's minimum
// height, so a layout cannot squeeze the table below it.
constexpr int kTableHeight = 34 * 10 + 120;

AppTable* tableIn(QWidget* parent, std::shared_ptr<AppTableMeta> meta, const char* name) {
    AppTable::Options options;
    options.height = kTableHeight;
    auto* table = new AppTable(std::move(meta), std::move(options), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setMinimumHeight(kTableHeight);
    return table;
}

// The dialog's body takes the whole table in, as far as three quarters of the window allow.
void fitTable(DivavEduvAlertDialog* dialog) { dialog->fitBodyToContent(); }

// A turning arc in the hover card's text colour.
class BusyArc : public QWidget {
public:
    // One turn takes 1000 ms and a loop count of -1 repeats it without end, so showEvent() and
    // hideEvent() are what start and stop it; a hidden arc causes no repaints. The animation is a
    // child of the widget and goes with it.
    explicit BusyArc(QWidget* parent) : QWidget(parent), turn_(new QVariantAnimation(this)) {
        setFixedSize(28, 28);
        turn_->setStartValue(0.0);
        turn_->setEndValue(360.0);
        turn_->setDuration(1000);
        turn_->setLoopCount(-1);
        connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            angle_ = v.toDouble();
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(theme::current().onHoverCard, 3);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the minus sign makes
        // the arc turn clockwise: at 90 degrees the start is -1440. The span is three quarters of
        // a circle. The inset of 3 keeps the pen, 3 wide, inside the widget.
        p.drawArc(QRectF(rect()).adjusted(3, 3, -3, -3), int(-angle_ * 16), 270 * 16);
    }
    void showEvent(QShowEvent*) override { turn_->start(); }
    void hideEvent(QHideEvent*) override { turn_->stop(); }

private:
    QVariantAnimation* turn_;
    qreal angle_ = 0;
};

} // namespace HIS_LOCAL
} // namespace

// --- the card

EmrEpisodeCard::EmrEpisodeCard(EmrProvider& record, QWidget* parent) : QAbstractButton(parent), record_(&record) {
    setObjectName(QStringLiteral("emrEpisodeCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The text is read once here, while borderColor() asks the record again at each paint.
    setText(episodeCardText(record.episode()));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The dialog gets the window as parent and its inputs by value, so nothing in it hangs on
        // this button. The discarded task keeps running by itself.
        if (!record_) return;
        // The header builds its controls again on every change: the wait outlives the card.
        (void)EpisodeListDialog::open(window(), EpisodeListInputs::of(*record_));
    });
}

// Without a record, or without a colour for its episode, the border falls back to the theme's
// primary tone. fromRgba keeps the alpha part of the value, which the plain QColor constructor
// would drop.
QColor EmrEpisodeCard::borderColor() const {
    const auto colour = episodeCardColor(record_ ? record_->episode() : std::nullopt);
    return colour ? QColor::fromRgba(*colour) : theme::current().primaryTone;
}

// Measures with the same font paintEvent() draws with; the two must stay alike or the text is cut
// off. A text 80 wide with a small space of 8 asks for 96.
QSize EmrEpisodeCard::sizeHint() const {
    const auto& t = theme::current();
    const QFontMetrics metrics(theme::fontFor(t, t.bodySmall));
    return {metrics.horizontalAdvance(text()) + 2 * t.space.sm, metrics.height() + 2 * t.space.xs};
}

void EmrEpisodeCard::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(borderColor(), 1));
    p.setBrush(Qt::NoBrush);
    // Moving the outline in by half a pixel puts the pen, 1 wide, on whole pixels and keeps it
    // from being clipped at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), HIS_LOCAL::kCardRadius, HIS_LOCAL::kCardRadius);
    p.setFont(theme::fontFor(t, t.bodySmall));
    p.setPen(t.text);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// --- the episode list

EpisodeListDialog::EpisodeListDialog(QWidget* parent, EpisodeListInputs inputs)
    : DivavEduvAlertDialog(parent, translate("Episode_list")), state_(std::move(inputs), this) {
    setObjectName(QStringLiteral("episodeListDialog"));
    setBodyWidthFactor(0.8);
    auto* slot = new QWidget(body());
    slot->setObjectName(QStringLiteral("episodeListTableSlot"));
    tableSlot_ = new QVBoxLayout(slot);
    tableSlot_->setContentsMargins(0, 0, 0, 0);
    addChild(slot);

    auto* apply = new AppSolidButton(translate("Apply"), [this]() -> QCoro::Task<void> {
        co_await state_.updateEncounterEpisode();
    });
    apply->setObjectName(QStringLiteral("episodeListApply"));
    apply_ = apply;
    auto* create = new AppSolidButton(translate("Create"), [this]() -> QCoro::Task<void> { co_await showCreateDialog(); });
    create->setObjectName(QStringLiteral("episodeListCreate"));
    setActions({apply_, create});
    connect(&state_, &EpisodeListState::changed, this, &EpisodeListDialog::render);
    // The first render() builds the table and sets the Apply button's visibility, so tableSlot_
    // and apply_ must be set before it. Fitting the body comes last, once there is a table to fit.
    render();
    HIS_LOCAL::fitTable(this);
}

// The inputs are taken by value because a coroutine keeps its parameters across suspension,
// whereas a reference could outlive what the caller passed.
QCoro::Task<void> EpisodeListDialog::open(QWidget* parent, EpisodeListInputs inputs) {
    co_await showModal(new EpisodeListDialog(parent, std::move(inputs)));
}

void EpisodeListDialog::render() {
    // A change that leaves the key alone, keeps the present table with its check boxes, which
    // update themselves through checkCell()'s connection.
    if (shownKey_ != state_.tableKey()) buildTable();
    apply_->setVisible(state_.canApply());
}

void EpisodeListDialog::buildTable() {
    shownKey_ = state_.tableKey();
    // Deleting the old table also empties table_, which stays null until the new one is complete;
    // checkCell() allows for that. On the first build there is nothing to delete.
    delete table_.data();
    std::shared_ptr<AppTableMeta> meta = state_.tableMeta();
    // Only the column numbered 1 gets the check box builder. This and the double tap handler are
    // set before the meta is handed to the table.
    for (NumberedColumn& numbered : meta->columns)
        if (numbered.number == 1)
            numbered.column.cellBuilder = [this](const TableRow& row) { return checkCell(row); };
    meta->onDoubleTap = onRow<Episode>([this](const Episode& episode) { showEncounterList(episode); });
    table_ = HIS_LOCAL::tableIn(tableSlot_->parentWidget(), std::move(meta), "episodeListTable");
    tableSlot_->addWidget(table_);
}

// The "#" cell: a check box for the row's episode while the visit has none.
QObject* EpisodeListDialog::checkCell(const TableRow& row) {
    // A row that holds no episode, or a state that offers no choice, gets no widget from this
    // builder.
    const Episode* episode = row.as<Episode>();
    if (!episode || !state_.offersChoice()) return nullptr;
    // Made inside the grid it is placed in, so it is styled once.
    auto* cell = new QWidget(table_ ? table_->view()->viewport() : nullptr);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    // A copy, since both lambdas below run long after the row reference has ended.
    const Episode shown = *episode;
    auto* box = new AppCheckbox(state_.isSelected(shown), [this, shown](bool checked) { state_.setChecked(shown, checked); },
                                {}, cell);
    box->setObjectName(QStringLiteral("episodeCheck"));
    layout->addWidget(box, 0, Qt::AlignCenter);
    // Every box reads its tick from the state again after each change, so if choosing one episode
    // drops another, the other box clears too. The box is the connection's context: when a rebuilt
    // table deletes it, the connection ends, though state_ lives on.
    connect(&state_, &EpisodeListState::changed, box, [this, box, shown] { box->setValue(state_.isSelected(shown)); });
    return cell;
}

QCoro::Task<void> EpisodeListDialog::showCreateDialog() {
    // The reload callback is handed to another dialog and may be called after this one is gone;
    // the guarded pointer then turns it into a no-op.
    const QPointer<EpisodeListDialog> self(this);
    std::function<void()> reload = [self] {
        if (self) self->state_.reloadTable();
    };
    co_await EpisodeCreateDialog::open(this, state_.createInputs(), std::move(reload));
}

// Does not wait for the visit list to close. open() takes the episode by value, so its copy
// survives even if the table row behind this reference is replaced meanwhile.
void EpisodeListDialog::showEncounterList(const Episode& episode) {
    (void)EncounterListDialog::open(this, episode, state_.inputs().patientId);
}

// --- an episode's visits

EncounterListDialog::EncounterListDialog(QWidget* parent, const Episode& episode, std::string patientId)
    : DivavEduvAlertDialog(parent, translate("Encounter_list")), patientId_(std::move(patientId)) {
    setObjectName(QStringLiteral("encounterListDialog"));
    setBodyWidthFactor(0.8);
    table_ = HIS_LOCAL::tableIn(body(), encounterListTable(episode), "encounterListTable");
    addChild(table_);
    HIS_LOCAL::fitTable(this);
}

QCoro::Task<void> EncounterListDialog::open(QWidget* parent, Episode episode, std::string patientId) {
    co_await showModal(new EncounterListDialog(parent, episode, std::move(patientId)));
}

// --- the encounter summary

EncounterSmallInfo::EncounterSmallInfo(std::string id, QWidget* parent)
    : QWidget(parent), state_(new EncounterSmallInfoState(std::move(id), this)) {
    setObjectName(QStringLiteral("encounterSmallInfo"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    progress_ = new QWidget(this);
    progress_->setObjectName(QStringLiteral("encounterSmallInfoProgress"));
    progress_->setFixedSize(100, 150);
    auto* centre = new QVBoxLayout(progress_);
    centre->addWidget(new HIS_LOCAL::BusyArc(progress_), 0, Qt::AlignCenter);
    column->addWidget(progress_);
    linesBox_ = new QWidget(this);
    linesBox_->setObjectName(QStringLiteral("encounterSmallInfoLines"));
    linesLayout_ = new QVBoxLayout(linesBox_);
    linesLayout_->setContentsMargins(0, 0, 0, 0);
    linesLayout_->setSpacing(theme::current().space.xs);
    column->addWidget(linesBox_);
    connect(state_, &EncounterSmallInfoState::changed, this, &EncounterSmallInfo::render);
    // Recolours the labels that already exist when the theme changes; labels made later take their
    // colour in render().
    theme::follow(this, [this] {
        for (QLabel* line : lines_) {
            QPalette p = line->palette();
            p.setColor(QPalette::WindowText, theme::current().onHoverCard);
            line->setPalette(p);
        }
    });
    // Sets the first view without waiting for a change signal: the arc, or the lines if the
    // encounter is already there.
    render();
}

QStringList EncounterSmallInfo::lines() const {
    QStringList texts;
    for (const QLabel* line : lines_) texts << line->text();
    return texts;
}

void EncounterSmallInfo::render() {
    const auto& encounter = state_->encounter();
    progress_->setVisible(!encounter);
    linesBox_->setVisible(encounter.has_value());
    // Deleting a label also takes it out of the layout. The list must be cleared straight after,
    // as lines() and the theme callback would otherwise reach deleted labels. With no encounter
    // the list stays empty and the arc shows.
    qDeleteAll(lines_);
    lines_.clear();
    if (!encounter) return;
    for (const auto& [label, value] : encounterSummaryLines(*encounter)) {
        // Only the label is translated; the value is joined on as it comes, so "Status" and "Open"
        // give "Status: Open".
        auto* line = new QLabel(translate(label) + QStringLiteral(": ") + value, linesBox_);
        line->setObjectName(QStringLiteral("encounterSmallInfoLine"));
        QPalette p = line->palette();
        p.setColor(QPalette::WindowText, theme::current().onHoverCard);
        line->setPalette(p);
        linesLayout_->addWidget(line);
        lines_.append(line);
    }
}

AppTable* EpisodeListDialog::table() const { return table_; }
AppTable* EncounterListDialog::table() const { return table_; }

} // namespace his

#include "moc_episode_dialogs.cpp"
