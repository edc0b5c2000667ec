/*
 * Shows one visit's analysis lines in a table with ticks and sends the ticked lines to the server
 * with a new status. The lines and ticks live in selection_; a click changes selection_ first, and
 * refreshTicks then copies its state back into the check boxes. The first show event starts
 * getDetails, which empties the selection, fetches the lines, refills it and rebuilds the table
 * under a higher revision_. An accepted status change runs getDetails again. The dialog may close
 * during any wait, so the coroutines test a guarded pointer or the load ticket before they touch
 * members.
 */
#include "ui/lab/lab_confirm_detail_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/lab/lab_endpoints.h"
#include "core/lab/lab_repo.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/pop_ups.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/text_controller.h"
#include "ui/lab/lab_grouped_table.h"
#include "ui/theme/lab_result_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A missing value becomes an empty text, so its cell is still built and the columns stay in line.
QString q(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// The result in a box of the line's colour; dark text on a clear box, white on a coloured one.
QLabel* resultBox(const SpecimenDetail& line) {
    auto* box = new QLabel(q(line.result));
    box->setObjectName(QStringLiteral("labConfirmResult"));
    // The result is data: under QLabel's automatic format, a text that looks like markup would be
    // drawn as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedHeight(30);
    box->setAutoFillBackground(true);
    // Only the alpha decides between the two text colours: 0x00FFFFFF has alpha 0 and takes
    // resultOnClear, 0xFFFF0000 has alpha 255 and takes resultOnColour.
    const QColor fill = QColor::fromRgba(line.refColor());
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, fill);
    palette.setColor(QPalette::WindowText, QColor::fromRgba(fill.alpha() == 0 ? theme::labResult::resultOnClear
                                                                              : theme::labResult::resultOnColour));
    box->setPalette(palette);
    // Its own sheet keeps these colours against the application's label style.
    theme::setDataColours(box, fill, palette.color(QPalette::WindowText));
    return box;
}

// A refusal in the server's words, else the fallback key.
QCoro::Task<void> showRefusal(const ResponseHelper<ResponseBody>& reply, const char* fallback) {
    // The message is taken from the reply before the wait. The callers await this task at once, so
    // the reference is still valid when it is read.
    const QString message = replyMessageOr(reply, QString::fromLatin1(fallback));
    co_await Ports::popup().error(message);
}

} // namespace HIS_LOCAL
} // namespace

// The base class is built first and reads the title from the visit before the visit is moved into
// visit_; after that only visit_ holds the data.
LabConfirmDetailDialog::LabConfirmDetailDialog(QWidget* parent, LabVisit visit)
    : DivavEduvAlertDialog(parent, visit.patient ? QString::fromStdString(visit.patient->fullName()) : QString()),
      visit_(std::move(visit)), advice_(new TextController({}, this)) {
    setObjectName(QStringLiteral("labConfirmDetailDialog"));
    setBodyWidthFactor(0.8);

    auto* toolbar = new QWidget(body());
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    QPointer<LabConfirmDetailDialog> self(this);
    // Makes the click handler for one status, as the toolbar's three status buttons differ in
    // nothing else. The task is dropped on purpose: it runs on by itself after the click handler
    // has returned.
    const auto status = [self](SpecimenStatus wanted) {
        return [self, wanted] {
            if (self) (void)self->changeStatus(std::string(toWire(wanted)));
        };
    };
    tools->addWidget(buildIconButton(Glyph::addComment, "Add_description", "labConfirmAdvice", [self] {
        if (self) self->onAddDescription();
    }));
    tools->addWidget(buildIconButton(Glyph::playCircle, "Confirming_begin", "labConfirmBegin", status(SpecimenStatus::ConfirmBegin)));
    tools->addWidget(buildIconButton(Glyph::checkCircle, "Confirm", "labConfirmConfirm", status(SpecimenStatus::Confirmed)));
    tools->addWidget(buildIconButton(Glyph::replayCircle, "Retest", "labConfirmRetest", status(SpecimenStatus::Retested)));
    tools->addWidget(buildIconButton(Glyph::sms, "Send_sms", "labConfirmSms", [self] {
        if (self) (void)self->sendSms();
    }));
    tools->addStretch(1);
    addChild(toolbar);

    // No line is loaded yet, so a table built at this point has only its heading row and the
    // closing divider.
    table_ = new RebuildHost([this](QWidget* host) { return buildTable(host); }, revision_, body());
    table_->setObjectName(QStringLiteral("labConfirmTable"));
    addChild(table_);
}

QCoro::Task<void> LabConfirmDetailDialog::open(QWidget* parent, LabVisit visit) {
    // The dialog goes over the caller's whole window, not just the widget that asked; a null
    // parent is passed on as null.
    QWidget* over = parent ? parent->window() : nullptr;
    (void)co_await showModal(new LabConfirmDetailDialog(over, std::move(visit)));
}

// The label is a translation key for the tooltip, while the name becomes the object name by which
// the button can be found.
AppIconButton* LabConfirmDetailDialog::buildIconButton(uint icon, const char* label, const char* name,
                                                       std::function<void()> action) {
    AppIconButton::Options look;
    look.color = QColor::fromRgba(theme::labResult::toolbarIcon);
    look.iconSize = 20;
    look.width = 40;
    look.height = 48;
    look.tooltip = translate(label);
    auto* button = new AppIconButton(icon, std::move(action), look, body());
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(look.tooltip);
    return button;
}

// Builds the table from the selection's groups and notes its boxes and rows by group and line
// index, the same indexes refreshTicks uses. The lists are emptied first because they point into
// the previous table. No tick is set here, so refreshTicks has to follow.
QWidget* LabConfirmDetailDialog::buildTable(QWidget* parent) {
    using namespace labGroupedTable;
    groupBoxes_.clear();
    lineBoxes_.clear();
    lineRows_.clear();
    auto* table = new QWidget(parent);
    auto* layout = new QVBoxLayout(table);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    all_ = new QCheckBox;
    all_->setObjectName(QStringLiteral("labConfirmAll"));
    all_->setFixedWidth(50);
    // The signal is clicked and not toggled, so a tick set by refreshTicks never comes back as a
    // choice of the user. As the box shows whether anything is ticked, a click with 2 of 5 lines
    // ticked passes false.
    connect(all_, &QCheckBox::clicked, this, [this](bool ticked) {
        selection_.setAllTicked(ticked);
        refreshTicks();
    });
    QList<QWidget*> titles;
    for (const char* key : {"Name", "Result", "Reference", "Type", "Status", "Barcode", "Specimen", "Device"})
        titles << cell(QString::fromLatin1(key), QFont::ExtraBold, nullptr);
    layout->addWidget(row(all_, titles, table));

    const LabConfirmGroups& groups = selection_.groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        auto* groupTick = new QCheckBox;
        groupTick->setObjectName(QStringLiteral("labConfirmGroup"));
        groupTick->setFixedWidth(33);
        // The index is enough here: each change of the lines is followed by a rebuild, which
        // brings new boxes with new indexes.
        connect(groupTick, &QCheckBox::clicked, this, [this, g](bool ticked) {
            selection_.setGroupTicked(g, ticked);
            refreshTicks();
        });
        groupBoxes_.push_back(groupTick);
        QFrame* groupBand = band(groupTick, QString::fromStdString(groups[g].first), table);
        groupBand->setObjectName(QStringLiteral("labConfirmBand"));
        layout->addWidget(groupBand);
        std::vector<QCheckBox*> boxes;
        std::vector<QWidget*> rows;
        for (std::size_t r = 0; r < groups[g].second.size(); ++r) {
            const SpecimenDetail& line = groups[g].second[r];
            // Dividers stand between lines, not above the first: 3 lines get 2 here, and the one
            // after the loop closes the group.
            if (r > 0) layout->addWidget(divider(table));
            auto* tick = new QCheckBox;
            tick->setObjectName(QStringLiteral("labConfirmLine"));
            tick->setFixedWidth(50);
            // The handler captures a copy of the line. The reference points into selection_, whose
            // lines are replaced by each load.
            connect(tick, &QCheckBox::clicked, this, [this, line](bool ticked) {
                selection_.setLineTicked(line, ticked);
                refreshTicks();
            });
            using HIS_LOCAL::q;
            const QList<QWidget*> cells{cell(q(line.nameMn), QFont::Normal, nullptr),
                                        HIS_LOCAL::resultBox(line),
                                        cell(q(line.reference), QFont::Normal, nullptr),
                                        cell(q(line.type), QFont::Normal, nullptr),
                                        statusChip(line.status ? q(line.status->nameMn) : QString(), nullptr),
                                        cell(q(line.barcode), QFont::Normal, nullptr),
                                        cell(q(line.specimen), QFont::Normal, nullptr),
                                        cell(q(line.deviceName), QFont::Normal, nullptr)};
            // A tap on the row carries no tick state of its own, so it flips the line; the box
            // changes only through refreshTicks.
            TappableRow* lineRow = row(tick, cells, table, [this, line] {
                selection_.flipLine(line);
                refreshTicks();
            });
            lineRow->setObjectName(QStringLiteral("labConfirmRow"));
            layout->addWidget(lineRow);
            boxes.push_back(tick);
            rows.push_back(lineRow);
        }
        // A group without lines also adds its empty list, which keeps the index the same in all
        // three lists.
        lineBoxes_.push_back(std::move(boxes));
        lineRows_.push_back(std::move(rows));
        layout->addWidget(divider(table));
    }
    layout->addWidget(divider(table));
    return table;
}

void LabConfirmDetailDialog::rebuild() {
    // The raised number tells the host that its table is out of date. It comes first, since the
    // next two calls work on the boxes and the content that stand at that moment.
    table_->setRevision(++revision_);
    refreshTicks();
    fitBody();
}

void LabConfirmDetailDialog::fitBody() {
    // The frame's scroll area keeps the height its content asked for when the dialog opened,
    // before any line had arrived: the lines get their room here.
    QScrollArea* area = scrollArea();
    // Suppose the content asks for 900, the frame is 1 wide, the window is 800 high, the margins
    // take 80 and the rest of the panel 120. Then wanted is 902 and room is 600, so the area gets
    // 600 and scrolls. Content of 300 would get its full 302.
    area->widget()->adjustSize();
    const int wanted = area->widget()->sizeHint().height() + 2 * area->frameWidth();
    int room = wanted;
    if (const QWidget* host = hostWindow()) {
        const QMargins around = layout() ? layout()->contentsMargins() : QMargins();
        // What the panel needs besides the scroll area, found by taking the area's share from the
        // panel's height.
        const int frame = std::max(0, panel()->sizeHint().height() - area->sizeHint().height());
        room = host->height() - around.top() - around.bottom() - frame;
    }
    // The inner maximum keeps the upper bound from falling below 0 in a very low window;
    // std::clamp requires bounds in order.
    area->setMinimumHeight(std::clamp(wanted, 0, std::max(0, room)));
}

// Needs boxes that match the selection's groups one to one. getDetails keeps to this by rebuilding
// straight after each change of the lines, with no wait between. Signals are blocked while the
// boxes are set.
void LabConfirmDetailDialog::refreshTicks() {
    const QSignalBlocker blockAll(all_);
    all_->setChecked(selection_.isAnyTicked());
    const LabConfirmGroups& groups = selection_.groups();
    for (std::size_t g = 0; g < groupBoxes_.size(); ++g) {
        const QSignalBlocker blockGroup(groupBoxes_[g]);
        groupBoxes_[g]->setChecked(selection_.isGroupTicked(g));
        for (std::size_t r = 0; r < lineBoxes_[g].size(); ++r) {
            const QSignalBlocker blockLine(lineBoxes_[g][r]);
            lineBoxes_[g][r]->setChecked(selection_.isTicked(groups[g].second[r]));
        }
    }
}

QCoro::Task<void> LabConfirmDetailDialog::getDetails(bool checkIsConfirmed) {
    // The lines are asked for by the visit's id, whereas sendSms uses its visitId; without an id
    // nothing is cleared or requested.
    const std::string id = visit_.id.value_or("");
    if (id.empty()) co_return;
    QPointer<LabConfirmDetailDialog> self(this);
    const LoadSlot::Ticket ticket = linesLoad_.begin();
    // The old lines leave the table before the request goes out, so none can be ticked during the
    // wait. If the reply fails, the table stays empty.
    selection_.clearLines();
    rebuild();
    const auto reply = co_await PmsApi::analyzeDetail(id);
    // A newer load or a closed dialog: this reply changes nothing.
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    selection_.setLines(reply.result->data);
    rebuild();
    // Only a reload in which every line is confirmed offers the SMS.
    if (!checkIsConfirmed || !selection_.allConfirmed()) co_return;
    // An unanswered question gives no value, which compares unequal to true just as a refusal
    // does. The dialog may have closed while the question was open, hence the test of self.
    const std::optional<bool> send = co_await Ports::popup().confirmation(QStringLiteral("Confirmation"), QStringLiteral("Send_sms"));
    if (self && send == true) co_await self->sendSms();
}

// The status is taken by value because the coroutine still reads it after its waits, when the
// caller's string may be gone.
QCoro::Task<void> LabConfirmDetailDialog::changeStatus(std::string statusId) {
    if (selection_.isEmpty()) {
        co_await Ports::popup().error(QStringLiteral("Please_choose_analysis"));
        co_return;
    }
    QPointer<LabConfirmDetailDialog> self(this);
    // The request is put together before the wait, so ticks changed while it runs do not alter it.
    const CreateBodyConfirmResult body = selection_.body(statusId);
    // Only a retest has its own request; confirmation begun and confirmed share the other one and
    // differ by the status in the body.
    const bool retest = fromWire<SpecimenStatus>(statusId) == SpecimenStatus::Retested;
    ResponseHelper<ResponseBody> reply;
    if (retest) reply = co_await PmsApi::retestLabResult(body);
    else reply = co_await PmsApi::confirmLabResult(body);
    if (!self) co_return;
    if (!reply.isSuccess) {
        co_await HIS_LOCAL::showRefusal(reply, "Failed");
        co_return;
    }
    co_await Ports::popup().success(QStringLiteral("Successful"));
    // The popup was another wait, so self is tested again. Only the confirmed status lets the
    // reload offer the SMS: if 3 of 5 lines were confirmed and the other 2 are now too, the reload
    // finds all 5 and asks.
    if (self) co_await self->getDetails(fromWire<SpecimenStatus>(statusId) == SpecimenStatus::Confirmed);
}

QCoro::Task<void> LabConfirmDetailDialog::sendSms() {
    const std::string visitId = visit_.visitId.value_or("");
    if (visitId.empty()) co_return;
    QPointer<LabConfirmDetailDialog> self(this);
    const ResponseHelper<ResponseBody> reply = co_await LabRepoImpl::instance().sendSms(visitId);
    if (!self) co_return;
    if (reply.isSuccess) co_await Ports::popup().success(QStringLiteral("Sms_sent"));
    else co_await HIS_LOCAL::showRefusal(reply, "Failed_to_send_sms");
}

void LabConfirmDetailDialog::onAddDescription() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    AppAutoCompleteAsync::Options pick;
    pick.label = translate("Advice_number");
    pick.search = [](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text)); };
    // The advice and its practitioner go nowhere: no request of the server carries them.
    auto* practitioner = new AppAutoCompleteAsync(std::move(pick), nullptr, content);
    practitioner->setObjectName(QStringLiteral("labAdvicePractitioner"));
    column->addWidget(practitioner);
    AppInputField::Options text;
    // The controller is a child of the dialog, not of the popup, so the typed text is there again
    // when the popup is reopened.
    text.controller = advice_;
    text.label = translate("Add_advice");
    text.width = 300;
    text.maxLines = 5;
    auto* field = new AppInputField(std::move(text), nullptr, content);
    field->setObjectName(QStringLiteral("labAdviceText"));
    field->editor()->setFixedHeight(100);
    column->addWidget(field);

    CustomSmallPopUp::Options o;
    o.title = translate("Add_advice");
    o.content = content;
    o.iconKind = 1;
    o.buttonLayout = 2;
    o.firstText = translate("Cancel");
    o.secondText = translate("Continue");
    o.secondColor = QColor::fromRgba(theme::labResult::adviceContinue);
    o.onCancel = [](ModalSurface& popup) { popup.leave(); };
    auto* popup = new CustomSmallPopUp(this, std::move(o));
    popup->setObjectName(QStringLiteral("labAdvicePopup"));
    // The popup builds this button itself, so it is found by its object name, and a popup without
    // it is left as it is.
    if (auto* confirm = popup->findChild<QWidget*>(QStringLiteral("popupConfirm"))) {
        confirm->setEnabled(false);
        confirm->setToolTip(translate("Not_available"));
    }
    (void)showModal(popup);
}

void LabConfirmDetailDialog::showEvent(QShowEvent* event) {
    DivavEduvAlertDialog::showEvent(event);
    // A widget gets a show event each time it is shown again; the flag keeps the load to the first
    // one.
    if (loaded_) return;
    loaded_ = true;
    QPointer<LabConfirmDetailDialog> self(this);
    // The zero timer lets the show event finish before the load starts.
    QTimer::singleShot(0, this, [self] {
        if (self) (void)self->getDetails();
    });
}

} // namespace his

#include "moc_lab_confirm_detail_dialog.cpp"
