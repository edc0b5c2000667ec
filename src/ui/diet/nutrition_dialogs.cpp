/*
 * Runs two dialogs that each own a state object, start its read when shown and redraw on its
 * changed signal. The plan dialog shows an animation until the state has settled and then builds
 * its sections once. The log dialog cuts the loaded logs into pages itself and feeds one page at a
 * time to the grid through a shared table meta. Its add pop-up writes into the same state, and the
 * state's saved signal closes first the pop-up, then the dialog.
 */
#include "ui/diet/nutrition_dialogs.h"

#include <algorithm>
#include <memory>

#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/common/text_controller.h"
#include "ui/diet/diet_advice_sections.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Describes the log grid. The itemCount set here is the page size that
// NutritionLogDialog::render() divides by, so changing it changes the paging too. The add action
// ignores the row it is handed, as a new entry does not depend on an existing one. The patient
// column goes through a function because a log may have no patient, in which case the cell text is
// empty.
std::shared_ptr<AppTableMeta> logMeta(std::function<void()> onAdd) {
    using L = DietaryLogModel;
    using T = EnumTableColumnType;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->showSearch = false;
    meta->showSummary = false;
    meta->showPagination = true;
    meta->itemCount = 10;
    AppTableCellActionMeta add;
    add.width = 40;
    add.height = 40;
    add.iconSize = 22;
    add.icon = Glyph::plus;
    add.onTap = [onAdd = std::move(onAdd)](const TableRow&) { onAdd(); };
    meta->actions = {add};
    meta->columns = {
        {1, recordColumn<L>("dateLogged", "Date", &L::dateLogged, T::datetime)},
        {5, recordColumn<L>("patient/fullName", "Patient",
                            [](const L& l) { return l.patient ? l.patient->fullName() : std::string(); })},
        {2, recordColumn<L>("mealType", "Category", &L::mealType)},
        {3, recordColumn<L>("comments", "Comments", &L::comments)},
        {4, recordColumn<L>("satisfaction", "Satisfaction", &L::satisfaction)},
    };
    return meta;
}

QWidget* notesField(const char* label, const char* name, TextController* controller, QWidget* parent) {
    AppFormField::Options o;
    o.label = translate(label);
    o.hintText = translate(label);
    o.controller = controller;
    o.maxLines = 5;
    auto* field = new AppFormField(o, nullptr, parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

} // namespace HIS_LOCAL
} // namespace

// --- the plan

NutritionPlanDialog::NutritionPlanDialog(std::string id, QWidget* parent)
    : DivavEduvAlertDialog(parent, translate("Dietary_logs")), state_(std::move(id)) {
    setObjectName(QStringLiteral("nutritionPlanDialog"));
    loading_ = new AppLoadingAnimation(120, 120, body());
    loading_->setObjectName(QStringLiteral("nutritionPlanLoading"));
    bodyLayout()->addWidget(loading_, 0, Qt::AlignCenter);
    // Connected before the first render() and before showEvent() starts the read, so the change
    // that ends the read is not missed.
    connect(&state_, &NutritionPlanDialogState::changed, this, &NutritionPlanDialog::render);
    render();
}

void NutritionPlanDialog::showEvent(QShowEvent* event) {
    DivavEduvAlertDialog::showEvent(event);
    (void)state_.getPlan();
}

void NutritionPlanDialog::render() {
    // Only the animation until the read has ended.
    loading_->setVisible(!state_.settled());
    // The sections are built from the plan once; later changes return here as long as the widget
    // lives, which keeps a second copy out of the body.
    if (!state_.settled() || sections_) return;
    auto* sections = new QWidget(body());
    sections->setObjectName(QStringLiteral("nutritionPlanSections"));
    auto* column = new QVBoxLayout(sections);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addWidget(new DietPatientDetailsFilled(state_.plan(), sections));
    column->addWidget(new DietAdviceDetailsFilled(state_.plan(), sections));
    sections_ = sections;
    addChild(sections);
    // Once the sections are laid out, the body grows to show them whole.
    const QPointer<NutritionPlanDialog> self(this);
    // A zero timer fires only when control is back in the event loop. With the dialog as its
    // context object, it does not fire once the dialog is gone.
    QTimer::singleShot(0, this, [self] {
        if (self) self->fitBodyToContent();
    });
}

// --- the logs

NutritionLogDialog::NutritionLogDialog(std::string patientId, QWidget* parent)
    : DivavEduvAlertDialog(parent, translate("Dietary_logs")), state_(std::move(patientId)) {
    setObjectName(QStringLiteral("nutritionLogDialog"));
    // The controllers belong to the dialog, not to the pop-up, so texts typed before the pop-up
    // was closed are there again when it is reopened. Only the comment and the satisfaction are
    // followed as text; the category reaches the state through onSelected in onAddLog().
    category_ = new TextController({}, this);
    comment_ = new TextController({}, this);
    satisfaction_ = new TextController({}, this);
    connect(comment_, &TextController::changed, this, [this](const QString& t) { state_.setComment(t); });
    connect(satisfaction_, &TextController::changed, this, [this](const QString& t) { state_.setSatisfaction(t); });
    // Wide enough for the five columns.
    setBodyWidthFactor(0.7);
    const QPointer<NutritionLogDialog> self(this);
    meta_ = HIS_LOCAL::logMeta([self] {
        if (self) self->onAddLog();
    });
    // The pages count from 0. The callback sits in a meta that the table shares, so it checks that
    // the dialog still exists before it stores the page and redraws.
    meta_->onChangePage = [self](int page) {
        if (!self) return;
        self->page_ = page;
        self->render();
    };
    AppTable::Options options;
    table_ = new AppTable(meta_, std::move(options), body());
    table_->setObjectName(QStringLiteral("nutritionLogGrid"));
    addChild(table_);
    connect(&state_, &NutritionLogState::changed, this, &NutritionLogDialog::render);
    // A stored entry closes the pop-up and the dialog; the list is read again next time.
    connect(&state_, &NutritionLogState::saved, this, [self] {
        if (!self) return;
        // The pop-up is closed before the dialog it was opened from. The true passed on afterwards
        // is the dialog's own result.
        if (self->popup_) self->popup_->leave();
        self->leave(QVariant(true));
    });
}

// Deletes the grid while meta_ and state_ still exist; left to QWidget's cleanup of children, it
// would go only after these members. The guarded pointer is null if the grid went earlier, and
// deleting null does nothing.
NutritionLogDialog::~NutritionLogDialog() { delete table_.data(); }

AppTable* NutritionLogDialog::table() const { return table_; }
CustomSmallPopUp* NutritionLogDialog::addPopup() const { return popup_; }

void NutritionLogDialog::showEvent(QShowEvent* event) {
    DivavEduvAlertDialog::showEvent(event);
    // A widget can get more than one show event, for instance when it is hidden and shown again;
    // the flag keeps the logs to one read per dialog.
    if (asked_) return;
    asked_ = true;
    (void)state_.getLogs();
}

// Works out the page and hands its rows to the grid. With 23 logs and ten a page, (23 + 9) / 10
// gives 3 pages, and page 2 holds the logs 20 to 22. With no logs the count is still 1 page, so
// the clamp has a valid range and page_ is 0 with no rows. The clamp also brings page_ back when
// the list has become shorter.
void NutritionLogDialog::render() {
    if (!table_) return;
    const int count = static_cast<int>(state_.logs().size());
    const int perPage = meta_->itemCount > 0 ? meta_->itemCount : 10;
    const int pages = std::max(1, (count + perPage - 1) / perPage);
    page_ = std::clamp(page_, 0, pages - 1);
    meta_->page = page_;
    meta_->totalCount = count;
    meta_->totalPage = pages;
    TableRows rows;
    for (int i = page_ * perPage; i < std::min(count, (page_ + 1) * perPage); ++i)
        rows.push_back(TableRow::of(state_.logs()[static_cast<std::size_t>(i)]));
    table_->setRows(std::move(rows));
    // The pager follows the grid's own notices only; these totals are the dialog's.
    if (TablePagination* pager = table_->pagination()) pager->refresh();
    // The button is found by its object name, so a renamed button would simply stay enabled while
    // an entry is being sent.
    if (popup_)
        if (auto* okay = popup_->findChild<AppSolidButton*>(QStringLiteral("popupConfirm")))
            okay->setButtonEnabled(!state_.saving());
}

void NutritionLogDialog::onAddLog() {
    // One add pop-up at a time; popup_ turns null by itself when the pop-up is destroyed, which
    // lets the next call through.
    if (popup_) return;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QPointer<NutritionLogDialog> self(this);
    AppAutoCompleteAsync::Options category;
    category.label = translate("Meal_category");
    category.hintText = translate("Meal_category");
    category.controller = category_;
    category.search = [](QString text) { return AutoCompleteFunctions::searchDietCategory(std::move(text)); };
    // The clear control reports an empty choice: the meal type becomes empty.
    category.onSelected = [self](const AutocompleteItem& item) {
        if (self) self->state_.onCategory(item);
    };
    auto* categoryField = new AppAutoCompleteAsync(category, nullptr, content);
    categoryField->setObjectName(QStringLiteral("nutritionLogCategory"));
    column->addWidget(categoryField);
    column->addWidget(HIS_LOCAL::notesField("Comment", "nutritionLogComment", comment_, content));
    column->addWidget(HIS_LOCAL::notesField("Satisfaction", "nutritionLogSatisfaction", satisfaction_, content));
    content->setMinimumWidth(360);

    CustomSmallPopUp::Options o;
    o.title = translate("Add_log");
    o.content = content;
    o.buttonLayout = 1;
    o.firstText = translate("Okay");
    // The pop-up stays while the entry is sent ("Okay" disabled), so its texts are in sight
    // when the server refuses it.
    o.onConfirm = [self](ModalSurface&) {
        // The result is dropped here: success comes back through the saved signal, and render()
        // follows saving() to switch the button.
        if (self) (void)self->state_.addLog();
    };
    auto* popup = new CustomSmallPopUp(this, std::move(o));
    popup->setObjectName(QStringLiteral("nutritionLogAdd"));
    // Stored before the pop-up is shown, so that render() and the saved handler can reach it from
    // the start.
    popup_ = popup;
    (void)showModal(popup);
}

} // namespace his

#include "moc_nutrition_dialogs.cpp"
