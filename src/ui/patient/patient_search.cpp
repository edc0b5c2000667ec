/*
 * Builds the patient list page and asks the questions that its row actions need answered. The page
 * sets a title row with the two registration buttons over PatientDataTable, which is both the
 * widget and the view that its own controller is given to call back. The controller supplies the
 * description of the table, and its refresh key tells the host when to build a new grid. The two
 * popup methods are coroutines: each shows a popup over the window and resumes with the answer, or
 * with nothing when the popup was left without one.
 */
#include "ui/patient/patient_search.h"

#include <memory>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/app_providers.h"
#include "core/app/ui_ports.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/pop_ups.h"
#include "ui/common/popup_factory.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/common/text_controller.h"
#include "ui/patient/patient_flag_cell.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kFlagHeight = 20;
constexpr int kSideMargin = 50;  // the table is as wide as the window less 100

// Gives null instead of dereferencing when no AppProviders is current; the table's controller is
// then constructed with that null.
AppProvider* currentApp() {
    AppProviders* providers = AppProviders::current();
    return providers ? &providers->app() : nullptr;
}

QLabel* popupText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("popupText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // QLabel guesses the format by default, so a message holding something like "<b>" would be
    // shown as rich text. Plain text keeps such characters as they are.
    label->setTextFormat(Qt::PlainText);
    QFont f = theme::fontFor(theme::current(), theme::current().bodyMedium);
    // The size is changed on the local font only; 14 points replace the size of the theme's body
    // style.
    f.setPointSizeF(14);
    label->setFont(f);
    return label;
}

// The message and, when asked, the reason field (300 × 50) over the shared text.
QWidget* reasonContent(const QString& message, TextController* reason) {
    const auto& t = theme::current();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    column->addWidget(popupText(message, box));
    // A null controller is how the caller asks for the message alone.
    if (reason) {
        AppInputField::Options o;
        o.controller = reason;
        o.label = translate("Reason");
        o.width = 300;
        o.maxLines = 1;
        auto* field = new AppInputField(std::move(o), nullptr, box);
        field->setObjectName(QStringLiteral("patientReasonField"));
        // The frame is looked up by its object name inside the field. If there is no such child
        // the height is left alone, so renaming the frame would lose the 50 without any error.
        if (auto* frame = field->findChild<QWidget*>(QStringLiteral("inputFrame"))) frame->setFixedHeight(50);
        column->addWidget(field, 0, Qt::AlignHCenter);
    }
    return box;
}

// One line of the merge choice: the mark button, the code and the name.
struct MergeLine {
    // Compared with the shared marked id to decide whether this line shows as chosen.
    std::string id;
    // Owned by the content widget, so it must not be used after the popup is gone.
    AppIconButton* mark = nullptr;
};

// Builds a row for each patient and records its button in lines, through which the caller's redraw
// reaches it. A click first writes the row's id into marked and then calls onMarked; the order
// matters, since the redraw reads marked.
QWidget* mergeContent(const std::vector<Patient>& patients, std::shared_ptr<std::string> marked,
                      std::shared_ptr<std::vector<MergeLine>> lines, std::function<void()> onMarked) {
    const auto& t = theme::current();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    for (const Patient& patient : patients) {
        auto* row = new QHBoxLayout;
        row->setSpacing(t.space.sm);
        // Copied into the click callback, which therefore does not depend on the patients list
        // still being there.
        const std::string id = patient.id.value_or(std::string());
        AppIconButton::Options look;
        look.colorRole = &theme::Tokens::primaryTone;
        look.iconSize = 20;
        look.width = 28;
        look.height = 28;
        auto* mark = new AppIconButton(Glyph::radioBlank, [id, marked, onMarked] {
            *marked = id;
            onMarked();
        }, look, box);
        mark->setObjectName(QStringLiteral("mergeMark"));
        row->addWidget(mark);
        auto* label = new QLabel(QString::fromStdString(patient.code.value_or(std::string()) + " " + patient.fullName()), box);
        label->setObjectName(QStringLiteral("mergeLine"));
        row->addWidget(label, 1);
        column->addLayout(row);
        lines->push_back({id, mark});
    }
    column->addWidget(popupText(translate("Choose_one_from_above"), box));
    return box;
}

// Opens the registration on the top-level window of the page. The pointer is taken by value so
// that the coroutine frame holds its own guarded copy; if the page is already destroyed, the task
// ends without a popup.
QCoro::Task<void> quickRegister(QPointer<QWidget> from) {
    if (from) co_await PopupFactory::patientQuickRegister(from->window());
}

} // namespace HIS_LOCAL
} // namespace

// The button comes without an action, and the caller gives it one with setOnPressed.
AppSolidButton* quickRegistrationButton(QWidget* parent) {
    auto* button = new AppSolidButton(translate("Quick_registration"), {}, parent);
    button->setObjectName(QStringLiteral("quickRegistrationButton"));
    button->setColorRole(&theme::Tokens::statusLight);
    // The text colour belongs to the statusLight fill, so it is read from the current theme inside
    // the callback and not captured once. The font stays the button's own.
    theme::follow(button, [button] {
        button->setTextStyle(ButtonTextStyle{button->font(), theme::current().onStatusLight});
    });
    return button;
}

AppSolidButton* fullRegistrationButton(QWidget* parent) {
    auto* button = new AppSolidButton(translate("Full_registration"), {}, parent);
    button->setObjectName(QStringLiteral("fullRegistrationButton"));
    button->setColorRole(&theme::Tokens::primaryTone);
    return button;
}

// ---- PatientDataTable

PatientDataTable::PatientDataTable(QWidget* parent)
    : QWidget(parent), controller_(*this, HIS_LOCAL::currentApp(), this), reason_(new TextController({}, this)) {
    setObjectName(QStringLiteral("patientDataTable"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The host starts from the controller's present key, so a later key can be told from the one
    // the first grid was built for.
    host_ = new RebuildHost([this](QWidget* parent) { return buildGrid(parent); }, controller_.refreshKey(), this);
    column->addWidget(host_);
    connect(&controller_, &PatientListController::reloadRequested, this,
            [this] { host_->setRevision(controller_.refreshKey()); });
}

// Members are destroyed before QWidget deletes its children, so without the explicit delete the
// grid would outlive controller_ for a moment. Deleting a child also removes it from its parent,
// so it is not deleted a second time.
PatientDataTable::~PatientDataTable() {
    // The grid's callbacks reach the holder: the grid goes first.
    delete host_;
}

// Asked from the host each time because a rebuild replaces the grid; do not keep the pointer
// across a reload. Null if the host's child is not an AppTable.
AppTable* PatientDataTable::table() const { return qobject_cast<AppTable*>(host_->child()); }

QWidget* PatientDataTable::buildGrid(QWidget* parent) {
    auto* grid = new AppTable(controller_.tableMeta(patientFlagCells(HIS_LOCAL::kFlagHeight)), {}, parent);
    grid->setObjectName(QStringLiteral("patientListGrid"));
    return grid;
}

// Returns nothing when the user backs out, and otherwise the text, which may be empty: an empty
// string still means Continue. With withReason false no field is shown, and Continue answers the
// reason passed in, so "x" comes back as "x".
QCoro::Task<std::optional<QString>> PatientDataTable::confirmWithReason(QString message, bool withReason,
                                                                        QString reason) {
    // Must be set on every call, also when no field is shown, because onConfirm reads the answer
    // from this controller. It replaces the text left by the previous popup.
    reason_->setText(reason);
    CustomBigPopUp::Options o;
    o.title = translate("Warnings");
    o.content = HIS_LOCAL::reasonContent(message, withReason ? reason_ : nullptr);
    o.confirmText = translate("Continue");
    o.cancelText = translate("Back");
    o.textCancel = true;
    // The popup's parent is the window, not this table, so the popup can outlive the controller
    // that the table owns.
    QPointer<TextController> text(reason_);
    o.onConfirm = [text](ModalSurface& p) { p.leave(QVariant(text ? text->text() : QString())); };
    o.onCancel = [](ModalSurface& p) { p.leave(); };
    auto* popup = new CustomBigPopUp(window(), std::move(o));
    popup->setObjectName(QStringLiteral("patientReasonPopUp"));
    // The table may be destroyed while the popup is open. After the await only the local answer is
    // read; keep it so, or guard this first.
    const std::optional<QVariant> answer = co_await showModal(popup);
    if (!answer) co_return std::nullopt;
    co_return answer->toString();
}

namespace {
namespace HIS_LOCAL {

// The popup that asks which of the patients stays; its state lives in its own callbacks.
CustomSmallPopUp* mergeChoicePopup(QWidget* parent, const std::vector<Patient>& patients) {
    // Shared, because the callbacks run after this function has returned. The lists hold pointers
    // to widgets and not the callbacks themselves, so no reference cycle forms and the state goes
    // away with the popup's callbacks.
    auto marked = std::make_shared<std::string>();
    auto lines = std::make_shared<std::vector<MergeLine>>();
    // An indirection that is filled late: redraw has to exist before the content, the content
    // before the popup, and only the popup has the Okay button.
    auto okay = std::make_shared<QPointer<AppSolidButton>>();
    const auto redraw = [marked, lines, okay] {
        // All lines are redrawn from the one marked id, which makes the choice exclusive. With ids
        // 7 and 9, marking 7 and then 9 leaves 9 checked and 7 blank.
        for (const auto& line : *lines)
            if (line.mark) line.mark->setCodePoint(line.id == *marked ? Glyph::radioChecked : Glyph::radioBlank);
        if (*okay) (*okay)->setButtonEnabled(!marked->empty());
    };
    CustomSmallPopUp::Options o;
    o.title = translate("Warnings");
    o.content = mergeContent(patients, marked, lines, redraw);
    o.buttonLayout = 1;
    o.firstText = translate("Okay");
    // Refused until a patient is marked.
    o.onConfirm = [marked](ModalSurface& p) {
        if (!marked->empty()) p.leave(QVariant(QString::fromStdString(*marked)));
    };
    auto* popup = new CustomSmallPopUp(parent, std::move(o));
    popup->setObjectName(QStringLiteral("patientMergeChoice"));
    *okay = popup->findChild<AppSolidButton*>(QStringLiteral("popupConfirm"));
    // No click has happened yet, so this first call is what disables Okay at the start.
    redraw();
    return popup;
}

} // namespace HIS_LOCAL
} // namespace

// Answers the id of the marked patient, or nothing when the popup is closed without a choice. The
// id travels as a QString because a modal answers with a QVariant.
QCoro::Task<std::optional<std::string>> PatientDataTable::chooseMergePrimary(std::vector<Patient> patients) {
    CustomSmallPopUp* popup = HIS_LOCAL::mergeChoicePopup(window(), patients);
    const std::optional<QVariant> answer = co_await showModal(popup);
    if (!answer) co_return std::nullopt;
    co_return answer->toString().toStdString();
}

// ---- PatientSearch

PatientSearch::PatientSearch(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("patientSearch"));
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("patientSearchScroll"));
    // Lets the body take the width of the viewport; otherwise it would stay at its size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll->viewport());
    body->setObjectName(QStringLiteral("patientSearchBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(HIS_LOCAL::kSideMargin, t.space.lg, HIS_LOCAL::kSideMargin, t.space.lg);
    column->setSpacing(t.space.lg);
    column->addWidget(buildTitleRow(body));
    table_ = new PatientDataTable(body);
    column->addWidget(table_, 1);
    // Comes after the layout is filled, since QScrollArea needs the widget's layout in place when
    // the widget is set.
    scroll->setWidget(body);
    outer->addWidget(scroll);
}

QWidget* PatientSearch::buildTitleRow(QWidget* parent) {
    const auto& t = theme::current();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("patientSearchTitleRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(t.space.md);
    auto* title = new QLabel(translate("Patient_list"), row);
    title->setObjectName(QStringLiteral("patientSearchTitle"));
    title->setFont(theme::fontFor(t, t.titleLarge));
    layout->addWidget(title);
    layout->addStretch(1);
    // Guarded, because the press callback hands the page to a coroutine that looks up its window.
    QPointer<QWidget> self(this);
    quick_ = quickRegistrationButton(row);
    quick_->setOnPressed([self] { return HIS_LOCAL::quickRegister(self); });
    full_ = fullRegistrationButton(row);
    // Unlike the quick registration this opens a tab, not a popup, so there is nothing to wait for
    // and the task ends at once.
    full_->setOnPressed([]() -> QCoro::Task<void> {
        Ports::tabs().addTab(translate("Register_patient").toStdString(), "/register-patient");
        co_return;
    });
    layout->addWidget(quick_);
    layout->addWidget(full_);
    return row;
}

} // namespace his

#include "moc_patient_search.cpp"
