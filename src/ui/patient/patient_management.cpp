/*
 * Builds the patient management page: a search panel above the merge-request table, both inside
 * one scroll area. In the panel the checkboxes and the text field write to a state object, and its
 * change signal leads back to render, which sets the boxes from it. The table gets its description
 * from a controller, whose delete callback opens a popup asking for a reason. Once that is
 * confirmed, the reason and then the request's id go back to the controller. The page passes
 * nothing between the two halves.
 */
#include "ui/patient/patient_management.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/orders/table_reference_sources.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/pop_ups.h"
#include "ui/common/text_controller.h"
#include "ui/common/table/app_table.h"
#include "ui/patient/patient_merge_dialogs.h"
#include "ui/theme/merge_request_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kPanelWidth = 600;
constexpr int kReasonWidth = 300;
constexpr int kReasonHeight = 50;

// Without a colour the label keeps its inherited palette. A given one is read as ARGB, so its top
// byte is the opacity.
QLabel* coloured(const QString& text, const theme::TextStyle& style, std::optional<std::uint32_t> color) {
    auto* label = new QLabel(text);
    label->setFont(theme::fontFor(theme::current(), style));
    if (color) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, QColor::fromRgba(*color));
        label->setPalette(pal);
    }
    return label;
}

// The delete popup's body: the question and the reason field.
QWidget* deleteQuestion(const MergeRequest& request, TextController* reason) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.md);
    // A request with id 42 puts " #42 " between the two translated texts; without an id only the
    // "#" stands there.
    const QString question = translate("You_delete") + QStringLiteral(" #") +
                             QString::fromStdString(request.id.value_or("")) + QLatin1Char(' ') + translate("State_reason");
    QLabel* text = coloured(question, theme::TextStyle{14, 500, 0}, theme::mergeRequest::reasonText);
    text->setObjectName(QStringLiteral("mergeDeleteQuestion"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    // The field works on the caller's controller, so the caller can read the typed text without
    // reaching into the popup's body.
    auto* field = new AppInputField({.controller = reason, .label = translate("Reason"), .width = kReasonWidth, .maxLines = 1});
    field->setObjectName(QStringLiteral("mergeDeleteReason"));
    field->setMinimumHeight(kReasonHeight);
    column->addWidget(field, 0, Qt::AlignCenter);
    return body;
}

} // namespace HIS_LOCAL
} // namespace

PatientManageSearch::PatientManageSearch(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("patientManageSearch"));
    const auto& t = theme::current();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.md);

    auto* modes = new QHBoxLayout;
    const struct { Mode mode; const char* label; const char* name; } choices[] = {
        {Mode::name, "Patient_name", "modeName"},
        {Mode::birthDate, "Patient_dob", "modeBirthDate"},
        {Mode::nationalId, "National_id", "modeNationalId"},
    };
    for (const auto& choice : choices) {
        // The mode is copied into the handler because choice refers to an entry of a local array,
        // which is gone by the time a box is clicked.
        auto* box = new AppCheckbox(state_.isTicked(choice.mode),
                                    [this, mode = choice.mode](bool ticked) { state_.tick(mode, ticked); });
        box->setObjectName(QString::fromLatin1(choice.name));
        // The enum value is the index, so the modes must stay within 0 to 2, the size of boxes_.
        boxes_[int(choice.mode)] = box;
        modes->addWidget(box);
        const bool last = choice.mode == Mode::nationalId;
        modes->addWidget(HIS_LOCAL::coloured(translate(choice.label), theme::TextStyle{12, 500, 0},
                                             last ? std::optional<std::uint32_t>(theme::mergeRequest::action) : std::nullopt));
        // Stretches go only between the pairs of box and label: three pairs get two, which puts
        // the first at the left edge and the last at the right.
        if (!last) modes->addStretch(1);
    }
    column->addLayout(modes);

    auto* search = new QHBoxLayout;
    search->setSpacing(t.space.md);
    field_ = new AppInputField({.hintText = translate("Type_here_to_search"),
                                .prefixIcon = new AppGlyph(Glyph::search, 18, &theme::Tokens::mutedText),
                                .onChanged = [this](const QString& text) { state_.setText(text); },
                                .maxLines = 1});
    field_->setObjectName(QStringLiteral("patientManageSearchField"));
    search->addWidget(field_, 1);
    auto* review = new AppSolidButton(translate("Review_merge_records"), [this]() { return PatientMergeDialog::open(this); });
    review->setObjectName(QStringLiteral("reviewMergeRecords"));
    review->setColor(QColor::fromRgba(theme::mergeRequest::action));
    review_ = review;
    search->addWidget(review);
    column->addLayout(search);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard(content, {}, nullptr, theme::margins(t.space.lg));
    card->setFixedWidth(HIS_LOCAL::kPanelWidth);
    layout->addWidget(card, 0, Qt::AlignLeft);
    // Connected after all three boxes exist, since render uses them without a null check.
    connect(&state_, &PatientManageSearchState::changed, this, &PatientManageSearch::render);
}

AppCheckbox* PatientManageSearch::modeBox(Mode mode) const { return boxes_[int(mode)]; }

void PatientManageSearch::render() {
    // Sets every box and not just the clicked one, so that whatever tick() decided about the other
    // modes shows as well.
    for (Mode mode : {Mode::name, Mode::birthDate, Mode::nationalId}) boxes_[int(mode)]->setValue(state_.isTicked(mode));
}

PatientListTable::PatientListTable(QWidget* parent)
    : QFrame(parent), controller_([this](const MergeRequest& request) { onDelete(request); }, this) {
    setObjectName(QStringLiteral("patientListTable"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // controller_ is built in the initialiser list, so its meta() is ready here.
    table_ = new AppTable(controller_.meta(), {.references = repositoryReferenceSources()});
    table_->setObjectName(QStringLiteral("mainPatientManagementTable"));
    table_->setMinimumHeight(600);
    layout->addWidget(new AppCard(table_));
}

void PatientListTable::onDelete(const MergeRequest& request) {
    // Has no parent until the popup exists, because the popup's body needs it first.
    auto* reason = new TextController;
    CustomSmallPopUp::Options options;
    options.title = translate("Warnings");
    options.content = HIS_LOCAL::deleteQuestion(request, reason);
    options.iconKind = 2;
    options.buttonLayout = 2;
    options.firstText = translate("No");
    options.secondText = translate("Yes");
    options.secondColor = QColor::fromRgba(theme::mergeRequest::deleteYes);
    options.onCancel = [](ModalSurface& popup) { popup.leave(); };
    QPointer<PatientListTable> self(this);
    // The id is copied: the popup is answered after onDelete has returned, when the request
    // reference may no longer be valid.
    options.onConfirm = [self, reason, id = request.id.value_or("")](ModalSurface& popup) {
        // Read before leave(), since the controller belongs to the popup and may go with it.
        const QString typed = reason->text();
        popup.leave(true);
        // The table may be destroyed while the popup is up or closing; then nothing is sent.
        if (!self) return;
        // The reason must be set first, as deleteRequest is given only the id.
        self->controller_.setReason(typed);
        (void)self->controller_.deleteRequest(id);
    };
    auto* popup = new CustomSmallPopUp(this, std::move(options));
    // From here the popup owns the controller and deletes it with itself.
    reason->setParent(popup);
    (void)showModal(popup);
}

PatientManagement::PatientManagement(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("patientManagement"));
    setFrameShape(QFrame::NoFrame);
    // Lets the page follow the viewport's width instead of staying at its own size hint.
    setWidgetResizable(true);
    const auto& t = theme::current();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("patientManagementPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    column->setSpacing(t.space.lg);
    search_ = new PatientManageSearch(page);
    column->addWidget(search_);
    table_ = new PatientListTable(page);
    column->addWidget(table_);
    // Takes the spare height of a tall window, so the panel and the table stay at the top.
    column->addStretch(1);
    // Comes last because QScrollArea wants the page's layout in place before it takes the page; it
    // then owns it.
    setWidget(page);
}

} // namespace his

#include "moc_patient_management.cpp"
