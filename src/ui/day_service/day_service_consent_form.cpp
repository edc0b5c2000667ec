/*
 * Builds the consent dialog around provider_, which holds the state. Edits in the dropdowns,
 * lists, name and doctor forms and ticks go to provider_ through callbacks, and its changed signal
 * runs render(), which brings the widgets in line with that state. Parts that hold typed text are
 * rebuilt or extended only when their count, type or contact differs from what is shown, so an
 * ordinary change leaves the fields alone. The patient's section exists only when a patient was
 * given, and the name field only when none was. Saving flushes the forms into the provider,
 * stores, and closes the dialog only after a successful write.
 */
#include "ui/day_service/day_service_consent_form.h"

#include <array>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_check_tile.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Share of the host window's width that a list's text field takes: a window 1200 wide gives fields
// of 408.
constexpr double kListFieldShare = 0.34;

// The section titles of the lists, in the order of kListKeys.
constexpr std::array<const char*, 5> kListTitleTextKeys = {
    "Санал болгож буй оношилгооны давуу тал", "Гарч болох эрсдэл", "Гарч болох хүндрэлүүд",
    "Хийгдэж болох нэмэлт ажилбарууд", "Орлуулж болох эмчилгээний бусад аргууд"};

// Installs the layout on box itself, so box owns it and widgets added to it become children of
// box. Zero margins keep nested rows and columns flush with each other, leaving the spacing as the
// only gap.
QHBoxLayout* flatRow(QWidget* box) {
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);
    return layout;
}

QVBoxLayout* flatColumn(QWidget* box) {
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);
    return layout;
}

// Word wrap lets the long consent sentences break over several lines instead of forcing the dialog
// wider.
QLabel* text(const QString& shown, QWidget* parent, bool centred = false) {
    auto* label = new QLabel(shown, parent);
    label->setWordWrap(true);
    if (centred) label->setAlignment(Qt::AlignHCenter);
    return label;
}

// A two-line field with the "Description" hint and no label; what is typed is not kept.
AppInputField* description(QWidget* parent, int lines = 2) {
    AppInputField::Options o;
    o.hintText = translate("Description");
    o.maxLines = lines;
    return new AppInputField(std::move(o), nullptr, parent);
}

// The label depends on the chosen type: "treatment" and "work" each have their own sentence, and
// any other value, an empty one included, gets the sentence that names neither.
QString anesthesiaLabel(const QString& type) {
    if (type == QLatin1String("treatment")) return translate("Санал болгож буй оношилгооны Эмчилгээ үед хийгдэж болох мэдээгүйжүүлэлт:");
    if (type == QLatin1String("work")) return translate("Санал болгож буй оношилгооны Ажилбар үед хийгдэж болох мэдээгүйжүүлэлт:");
    return QStringLiteral("Санал болгож буй оношилгооны  үед хийгдэж болох мэдээгүйжүүлэлт:");
}

} // namespace HIS_LOCAL
} // namespace

// --- the list rows

InputListTile::InputListTile(std::function<void(const QString&, int)> onChanged, std::function<void(int)> onDelete,
                             const QString& text, int index, int fieldWidth, QWidget* parent)
    : QWidget(parent) {
    // The index is fixed when the tile is built: it gives the printed number (index 0 shows "1.")
    // and is what both callbacks report. A tile is therefore valid only while its text keeps that
    // position, which is why setTexts() replaces all tiles when the number of texts changes.
    setObjectName(QStringLiteral("inputListTile"));
    auto* row = HIS_LOCAL::flatRow(this);
    row->addWidget(new QLabel(QString::number(index + 1) + QStringLiteral("."), this));
    AppInputField::Options o;
    o.controller = new TextController(text, this);  // starts with the text, reporting nothing
    o.width = fieldWidth;
    o.maxLines = 1;
    // The callback is moved into the lambda because the constructor's parameter is gone by the
    // time someone types. An empty callback is allowed and simply ignored.
    o.onChanged = [onChanged = std::move(onChanged), index](const QString& typed) {
        if (onChanged) onChanged(typed, index);
    };
    field_ = new AppInputField(std::move(o), nullptr, this);
    row->addWidget(field_);
    AppIconButton::Options red;
    red.colorRole = &theme::Tokens::danger;
    auto* remove = new AppIconButton(Glyph::bin, [onDelete = std::move(onDelete), index] {
        if (onDelete) onDelete(index);
    }, red, this);
    remove->setObjectName(QStringLiteral("inputListTileDelete"));
    row->addWidget(remove);
    // The stretch takes the spare width, so the number, field and delete button stay together on
    // the left.
    row->addStretch(1);
}

// onChanged and onDelete are kept as members because every rebuild of the rows hands copies to new
// tiles; onAdd is needed once, by the add button, and is moved there.
TitleWithStringList::TitleWithStringList(const QString& title, std::function<void(const QString&, int)> onChanged,
                                         std::function<void(int)> onDelete, std::function<void()> onAdd,
                                         QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)), onDelete_(std::move(onDelete)) {
    setObjectName(QStringLiteral("titleWithStringList"));
    auto* column = HIS_LOCAL::flatColumn(this);
    auto* head = new QWidget(this);
    auto* headRow = HIS_LOCAL::flatRow(head);
    headRow->addWidget(HIS_LOCAL::text(title, head), 1);
    auto* add = new AppIconButton(Glyph::plus, std::move(onAdd), head);
    add->setObjectName(QStringLiteral("titleWithStringListAdd"));
    headRow->addWidget(add);
    column->addWidget(head);
    // The rows get a widget of their own, so setTexts() can clear and refill them without touching
    // the title and add button above.
    auto* rows = new QWidget(this);
    rows_ = HIS_LOCAL::flatColumn(rows);
    column->addWidget(rows);
}

void TitleWithStringList::setTexts(const QStringList& texts, int fieldWidth) {
    // Only the count is compared. Typing changes a text but not the count, so the field being
    // edited keeps its focus and cursor; going from 3 texts to 2 rebuilds both remaining rows,
    // which renumbers them and renews their indexes.
    if (std::size_t(texts.size()) == tiles_.size()) return;
    // A delete can arrive here from inside the click handler of a tile's own button, so the tile
    // must outlive this call: deleteLater() postpones its destruction to the event loop. Hiding it
    // first keeps the old rows from showing beside the new ones until then.
    for (InputListTile* tile : tiles_) {
        tile->hide();
        tile->deleteLater();
    }
    tiles_.clear();
    for (int i = 0; i < texts.size(); ++i) {
        // rows_ is a layout and cannot be a widget's parent, so the tile is parented to the widget
        // that carries the layout.
        auto* tile = new InputListTile(onChanged_, onDelete_, texts[i], i, fieldWidth, rows_->parentWidget());
        rows_->addWidget(tile);
        tiles_.push_back(tile);
    }
}

// --- the form

DayServiceConsentForm::DayServiceConsentForm(QWidget* parent, std::optional<StoredConsentTemplate> templ,
                                             std::optional<Patient> patient, std::function<void()> onSaved)
    : DivavEduvAlertDialog(parent, translate("Day_service_consent_form")),
      provider_(std::move(templ), std::move(patient)), onSaved_(std::move(onSaved)) {
    setObjectName(QStringLiteral("dayServiceConsentForm"));
    // Runs before any field is built, because the type, names, lists and contact are read from the
    // provider below. The changed signal is connected only at the end, so nothing sent from here
    // can reach render() while its widgets are still missing.
    provider_.init();
    QWidget* page = body();
    using P = DayServiceConsentFormTemplateProvider;

    // Long labels wrap above their fields.
    addChild(HIS_LOCAL::text(translate("Санал болгож буй оношилгооны төрөл"), page));
    AppFormDropdown::Options type;
    type.items = P::typeItems();
    type.value = provider_.type();
    type.onChanged = [this](const std::optional<QString>& value) {
        // An empty selection is dropped, so the provider keeps its former type.
        if (value) provider_.onChangeDayServiceType(*value);
    };
    auto* typeField = new AppFormDropdown(std::move(type), nullptr, page);
    typeField->setObjectName(QStringLiteral("consentFormType"));
    addChild(typeField);

    // nameForm_ stays null when there is a patient, and save() checks for that.
    if (!provider_.patient()) {
        nameFields_ = {FormDescription::make({{"type", QStringLiteral("text")},
                                              {"label", translate("template_name")},
                                              {"value", provider_.templateName()}})};
        nameForm_ = new AppFormGenerator(
            nameFields_, {.onChanged = [this](const FormValueMap& values) { provider_.onChangeFormValues(values); }},
            page);
        nameForm_->setObjectName(QStringLiteral("consentFormName"));
        addChild(nameForm_);
    }

    // The same i picks the key and the title, so both arrays must keep one order and
    // kListTitleTextKeys must have an entry for every key. Each lambda holds its own copy of key,
    // since the loop variable is gone when the callbacks run.
    for (std::size_t i = 0; i < P::kListKeys.size(); ++i) {
        const QString key = QString::fromLatin1(P::kListKeys[i]);
        auto* section = new TitleWithStringList(
            translate(HIS_LOCAL::kListTitleTextKeys[i]),
            [this, key](const QString& text, int index) { provider_.onChangeListValue(text, index, key); },
            [this, key](int index) { provider_.deleteListItem(index, key); }, [this, key] { provider_.addListItem(key); },
            page);
        section->setObjectName(QStringLiteral("consentList_") + key);
        sections_.emplace_back(key, section);
        addChild(section);
    }

    // The slot holds this block's place between the lists and the doctor's fields, so
    // buildAnesthesia() can swap the content later without disturbing the order of the dialog.
    auto* anesthesiaBox = new QWidget(page);
    anesthesiaSlot_ = HIS_LOCAL::flatColumn(anesthesiaBox);
    addChild(anesthesiaBox);
    buildAnesthesia();

    // The order matters: render() reaches the contact as doctorFields_[1]. That field is disabled,
    // and its value comes from the provider rather than from typing.
    doctorFields_ = {
        FormDescription::make({{"type", QStringLiteral("autoCompleteSync")},
                               {"label", translate("Doctor")},
                               {"hint", translate("Doctor")},
                               {"fetchSuggestions", AutocompleteSearch([](QString text) {
                                    return AutoCompleteFunctions::searchPractitioner(std::move(text));
                                })},
                               {"id", P::doctorField},
                               {"value", provider_.doctorName()}}),
        FormDescription::make({{"type", QStringLiteral("text")},
                               {"label", translate("Contact")},
                               {"value", provider_.doctorContact()},
                               {"isEnabled", false}}),
    };
    // Remembers which contact the form was built with, so the first render() does not rebuild the
    // form needlessly.
    shownContact_ = provider_.doctorContact();
    doctorForm_ = new AppFormGenerator(
        doctorFields_, {.onChanged = [this](const FormValueMap& values) { provider_.onChangeDoctorValues(values); }},
        page);
    doctorForm_->setObjectName(QStringLiteral("consentFormDoctor"));
    addChild(doctorForm_);

    if (provider_.patient()) {
        patientSection_ = buildPatientSection(page);
        addChild(patientSection_);
    }

    // The co_return makes the lambda a coroutine, as its return type requires. Nothing in it
    // follows save(), which may already have closed the dialog.
    auto* saveButton = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        save();
        co_return;
    });
    saveButton->setObjectName(QStringLiteral("consentFormSave"));
    setActions({saveButton});

    // Connected last because render() uses the sections, the anesthesia slot and the doctor form
    // without null checks. The direct call then fills in the starting state, such as list rows,
    // ticks and visibility.
    connect(&provider_, &DayServiceConsentFormTemplateProvider::changed, this, &DayServiceConsentForm::render);
    render();
}

// Measures the host window and falls back to the widget's own window when there is none. The
// result reaches only tiles built afterwards, so existing rows keep their width when the window is
// resized.
int DayServiceConsentForm::listFieldWidth() const {
    const QWidget* host = hostWindow() ? hostWindow() : window();
    return int(host->width() * HIS_LOCAL::kListFieldShare);
}

// Replaces the label and dropdown together, since the label's wording depends on the type. The
// first call, from the constructor, finds no old block to remove.
void DayServiceConsentForm::buildAnesthesia() {
    if (anesthesia_) {
        anesthesia_->hide();
        anesthesia_->deleteLater();
    }
    // Records the type this block was built for; render() compares against it and rebuilds only
    // when the type has changed.
    anesthesiaForType_ = provider_.type();
    auto* box = new QWidget(anesthesiaSlot_->parentWidget());
    auto* column = HIS_LOCAL::flatColumn(box);
    column->addWidget(HIS_LOCAL::text(HIS_LOCAL::anesthesiaLabel(anesthesiaForType_), box));
    AppFormDropdown::Options o;
    for (const auto& item : DayServiceConsentFormTemplateProvider::anesthesiaItems())
        o.items.emplace_back(translate(item.label), item.value);
    o.value = provider_.anesthesia();
    o.onChanged = [this](const std::optional<QString>& value) {
        if (value) provider_.onChangeAnesthesia(*value);
    };
    auto* field = new AppFormDropdown(std::move(o), nullptr, box);
    field->setObjectName(QStringLiteral("consentFormAnesthesia"));
    column->addWidget(field);
    anesthesiaSlot_->addWidget(box);
    anesthesia_ = box;
}

// Called only with a patient present, as it dereferences provider_.patient(). It also sets the
// pointers that render() uses once patientSection_ is non-null, so a widget added to render()'s
// patient part has to be created here.
QWidget* DayServiceConsentForm::buildPatientSection(QWidget* parent) {
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("consentFormPatientSection"));
    auto* column = HIS_LOCAL::flatColumn(section);
    column->addWidget(HIS_LOCAL::text(translate("Үйлчлүүлэгчийн бөглөх хэсэг"), section, true));

    QString lastName, firstName;
    // Only the first recorded name is used. A patient without names, or with a missing part,
    // leaves that part empty in the statement.
    if (!provider_.patient()->name.empty()) {
        const PersonName& name = provider_.patient()->name.front();
        lastName = QString::fromStdString(name.lastName.value_or(std::string()));
        firstName = QString::fromStdString(name.firstName.value_or(std::string()));
    }
    // Passing both names to one arg() call fills the two places in a single pass, so a percent
    // sign followed by a digit inside the last name is not taken for a placeholder.
    auto* statement = HIS_LOCAL::text(translate("Consent_statement").arg(lastName, firstName), section);
    statement->setObjectName(QStringLiteral("consentFormStatement"));
    column->addWidget(statement);
    column->addWidget(HIS_LOCAL::text(translate("Миний зүгээс уг эмчилгээ, үйлчилгээг хийлгэх гэж буй шалтгаан:"), section));
    column->addWidget(HIS_LOCAL::description(section));

    auto* questionsHead = new QWidget(section);
    auto* headRow = HIS_LOCAL::flatRow(questionsHead);
    headRow->addWidget(HIS_LOCAL::text(translate("Үйлчлүүлэгчээс тавьсан асуулт хариулт"), questionsHead), 1);
    auto* addQuestion = new AppIconButton(Glyph::plus, [this] { provider_.addQuestion(); }, questionsHead);
    addQuestion->setObjectName(QStringLiteral("consentFormAddQuestion"));
    headRow->addWidget(addQuestion);
    column->addWidget(questionsHead);
    auto* questions = new QWidget(section);
    questionRows_ = HIS_LOCAL::flatColumn(questions);
    column->addWidget(questions);

    column->addWidget(HIS_LOCAL::text(translate("Үйлчлүүлэгч эрх зүйн чадамжгүй байгаа шалтгаан:"), section));
    const auto& reasons = DayServiceConsentFormTemplateProvider::kIncapacityReasons;
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        // The handler negates the provider's value, not the box's own, so the provider stays the
        // source of truth and render() sets the box from it. The index i links the tick to the
        // same position in reasons().
        auto* tick = new AppCheckTile(QString::fromUtf8(reasons[i]), false, [this, i] {
            provider_.onChangeSelectedReason(int(i), !provider_.reasons()[i]);
        }, section);
        tick->setObjectName(QStringLiteral("consentFormReason%1").arg(i));
        reasonTicks_.push_back(tick);
        column->addWidget(tick);
    }
    otherReason_ = HIS_LOCAL::description(section);
    otherReason_->setObjectName(QStringLiteral("consentFormOtherReason"));
    column->addWidget(otherReason_);

    pregnantTick_ = new AppCheckTile(translate("Өвчтөн жирэмсэн эсэх:"), false,
                                     [this] { provider_.togglePregnant(!provider_.pregnant()); }, section);
    pregnantTick_->setObjectName(QStringLiteral("consentFormPregnant"));
    column->addWidget(pregnantTick_);
    // The starting values of these ticks are provisional: render() overwrites them and shows this
    // one only while the pregnancy tick is on.
    husbandTick_ = new AppCheckTile(
        translate("Миний эхнэрийн хийлгэхээр зөвшөөрсөн мэс заслын хагалгааг би мөн зөвшөөрч байна:"), true,
        [this] { provider_.toggleApprovedSurgery(!provider_.husbandConsents()); }, section);
    husbandTick_->setObjectName(QStringLiteral("consentFormHusbandConsents"));
    column->addWidget(husbandTick_);
    explanation_ = new QWidget(section);
    explanation_->setObjectName(QStringLiteral("consentFormExplanation"));
    auto* explanationColumn = HIS_LOCAL::flatColumn(explanation_);
    explanationColumn->addWidget(HIS_LOCAL::text(
        translate("Хэрэв нөхөр (асран хамгаалагч/харгалзан дэмжигч) нь зөвшөөрөөгүй бол тайлбарлана уу"), explanation_));
    explanationColumn->addWidget(HIS_LOCAL::description(explanation_));
    column->addWidget(explanation_);

    // The date is read once, when the section is built. Each arg() fills the lowest remaining
    // placeholder, so year, month and day go to the first, second and third, without zero padding.
    const DateTime today = Clock::today();
    auto* dateLine = HIS_LOCAL::text(
        translate("Consent_date_line").arg(today.year()).arg(today.month()).arg(today.day()), section, true);
    dateLine->setObjectName(QStringLiteral("consentFormDateLine"));
    column->addWidget(dateLine);
    return section;
}

// Only appends: shownQuestions_ counts the rows already built, and these are left alone because
// their typed text lives only in the fields. With 1 row shown and 2 questions in the provider, a
// single row is added, numbered "2.".
void DayServiceConsentForm::renderQuestions() {
    const auto& questions = provider_.questions();
    for (; shownQuestions_ < questions.size(); ++shownQuestions_) {
        auto* pair = new QWidget(questionRows_->parentWidget());
        pair->setObjectName(QStringLiteral("consentFormQuestion"));
        auto* row = HIS_LOCAL::flatRow(pair);
        row->addWidget(new QLabel(QString::number(shownQuestions_ + 1) + QStringLiteral("."), pair));
        for (const char* labelKey : {"Question", "Answer"}) {
            AppInputField::Options o;
            o.label = translate(labelKey);
            o.maxLines = questions[shownQuestions_].lines;
            row->addWidget(new AppInputField(std::move(o), nullptr, pair), 1);
        }
        questionRows_->addWidget(pair);
    }
}

// Runs after each change in the provider, so the costly or disruptive rebuilds are guarded by
// comparisons, while ticks and visibility are simply set again.
void DayServiceConsentForm::render() {
    for (const auto& [key, section] : sections_) section->setTexts(provider_.list(key), listFieldWidth());
    if (anesthesiaForType_ != provider_.type()) buildAnesthesia();
    // Rebuilding the doctor form replaces its content, so it is done only when the contact really
    // differs. The new value goes into the field description first, because the rebuild works from
    // the descriptions.
    if (shownContact_ != provider_.doctorContact()) {
        shownContact_ = provider_.doctorContact();
        doctorFields_[1]->set(QStringLiteral("value"), shownContact_);
        doctorForm_->rebuild();
    }
    // Without a patient the widgets used below were never created and their pointers are null.
    if (!patientSection_) return;
    renderQuestions();
    for (std::size_t i = 0; i < reasonTicks_.size(); ++i) reasonTicks_[i]->box()->setValue(provider_.reasons()[i]);
    // The free-text field belongs to the last reason in the list, so a reason added after it would
    // take over this link.
    otherReason_->setVisible(provider_.reasons().back());
    pregnantTick_->box()->setValue(provider_.pregnant());
    husbandTick_->box()->setValue(provider_.husbandConsents());
    husbandTick_->setVisible(provider_.pregnant());
    explanation_->setVisible(provider_.showsExplanation());
}

// Returns null for a key that has no section, so callers must check the result.
TitleWithStringList* DayServiceConsentForm::section(const QString& listKey) const {
    for (const auto& [key, section] : sections_)
        if (key == listKey) return section;
    return nullptr;
}

void DayServiceConsentForm::save() {
    // Flushing comes before provider_.save() so that the forms' latest input reaches the provider
    // before it writes.
    if (nameForm_) nameForm_->flush();
    doctorForm_->flush();
    if (provider_.save() != DayServiceConsentTemplateStore::Write::written) return;  // the popup told why
    // Copied to a local so that the callback no longer depends on this dialog once leave() has
    // closed it. The callback runs last, and only after a successful write.
    const auto onSaved = onSaved_;
    leave(QVariant(true));
    if (onSaved) onSaved();
}

QCoro::Task<std::optional<bool>> DayServiceConsentForm::showFormDialog(QWidget* parent,
                                                                       std::optional<StoredConsentTemplate> templ,
                                                                       std::optional<Patient> patient,
                                                                       std::function<void()> onSaved) {
    return showModalBool(new DayServiceConsentForm(parent, std::move(templ), std::move(patient), std::move(onSaved)));
}

} // namespace his

#include "moc_day_service_consent_form.cpp"
