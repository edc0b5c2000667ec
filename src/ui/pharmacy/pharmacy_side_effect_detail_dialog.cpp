/*
 * Builds the side-effect report sheet as a modal dialog. The constructor stacks the sections made
 * by the build methods, and nearly all inputs write their value into holder_ through a callback as
 * soon as it changes. The holder's changed signal runs render(), which writes back the derived
 * labels, the radio choices, the level, the dates and the grid of concomitant drugs; typed texts
 * and search fields are not written back. save() first validates the text fields through form_,
 * then awaits the holder's save and closes the dialog with true when it succeeds.
 */
#include "ui/pharmacy/pharmacy_side_effect_detail_dialog.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/pharmacy/side_effect_sheet_parts.h"
#include "ui/theme/side_effect_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {


constexpr int kCheckSize = 13;

// Has no margins of its own, so nested columns do not add up to an indent. Callers add their
// widgets through layout().
QWidget* column(QWidget* parent, int spacing = 0) {
    auto* w = new QWidget(parent);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return w;
}

// A label cell's input carried into a SheetRow; a null input leaves the cell with its label only.
void cell(SheetRow* row, const QString& label, QWidget* input = nullptr, int stretch = 1) {
    row->addCell(label, input, stretch);
}

// A cell whose input (a row of options) takes the rest of its width.
void wideCell(SheetRow* row, const QString& label, QWidget* input) { row->addCell(label, input, 1, true); }

// The mark of an input whose value the server has no key for yet.
QLabel* notRecorded(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("(%1)").arg(translate("Not_recorded")), parent);
    label->setObjectName(QStringLiteral("sideEffectNotRecorded"));
    return label;
}

} // namespace HIS_LOCAL
} // namespace

// The order matters: windowWidth_ and sheet_ must be set before the build methods run, since these
// size radio options from the one and parent their widgets to the other.
PharmacySideEffectDetailDialog::PharmacySideEffectDetailDialog(QWidget* parent, DialogType type)
    : DivavEduvAlertDialog(parent, translate("Side_effect")) {
    (void)type;
    setObjectName(QStringLiteral("pharmacySideEffectDetailDialog"));
    setBodyWidthFactor(0.8);
    // Measured once, so option widths do not follow a later resize. A parent window 500 wide
    // counts as 640, one 1600 wide as 1600; without a parent the member keeps its initial value.
    if (parent && parent->window()) windowWidth_ = std::max(640, parent->window()->width());
    const theme::Tokens& t = theme::current();

    auto* sheet = new QFrame(body());
    sheet->setObjectName(QStringLiteral("sideEffectSheet"));
    sheet_ = sheet;
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addSpacing(24);
    auto* title = sheetText(QStringLiteral("ГАЖ НӨЛӨӨГ МЭДЭЭЛЭХ ХУУДАС"), sheet, true);
    title->setObjectName(QStringLiteral("sideEffectSheetTitle"));
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addSpacing(t.space.sm);
    layout->addWidget(buildInstructions());
    layout->addSpacing(24);
    layout->addWidget(sectionTitle(QStringLiteral("I.ЭМЧЛҮҮЛЭГЧИЙН МЭДЭЭЛЭЛ"), sheet));
    layout->addWidget(buildPatientSection());
    layout->addWidget(sectionTitle(QStringLiteral("II. ГАЖНӨЛӨӨ ҮЗҮҮЛСЭН ЭМИЙН МЭДЭЭЛЭЛ"), sheet));
    layout->addWidget(buildDrugSection());
    layout->addWidget(sectionTitle(QStringLiteral("III. ГАЖНӨЛӨӨНИЙ МЭДЭЭЛЭЛ"), sheet));
    layout->addWidget(buildReactionSection());
    // The last argument is the divisor for the option width: at a window width of 1280, 8 gives
    // 160 pixels for each option, and the 6 used further down gives 213.
    layout->addWidget(buildChoiceBox(QStringLiteral("Гаж нөлөө илэрсэн үед авсан арга хэмжээ:"), side_effect_keys::kAction,
                                     PharmacySideEffectDetailProvider::actions(), 8));
    layout->addWidget(buildChoiceBox(QStringLiteral("Гаж нөлөө илэрсэн эмийн хэрэглээг зогсооход гарсан өөрчлөлт:"),
                                     side_effect_keys::kChanges, PharmacySideEffectDetailProvider::changes(), 6));
    layout->addWidget(
        buildChoiceBox(QStringLiteral("Гаж нөлөөний төгсгөл:"), side_effect_keys::kOutcome, PharmacySideEffectDetailProvider::outcomes(), 6));
    layout->addWidget(buildConcomitantDrugs());
    layout->addWidget(buildReporter());
    addChild(sheet);

    bodyLayout()->addSpacing(16);
    // Added to the dialog body after the sheet, so the button is not part of the sheet itself.
    save_ = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> { co_await save(); }, body());
    save_->setObjectName(QStringLiteral("sideEffectSave"));
    bodyLayout()->addWidget(save_, 0, Qt::AlignRight);
    bodyLayout()->addSpacing(30);

    connect(&holder_, &PharmacySideEffectDetailProvider::changed, this, &PharmacySideEffectDetailDialog::render);
    // render() uses the labels, level and date pickers without a null test, so it may run only
    // after all sections are built.
    render();
    // A zero timer runs once control is back in the event loop, after this constructor has
    // finished. Passing this as context cancels the call if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] { growBodyWithContent(0.85); });
}

QWidget* PharmacySideEffectDetailDialog::buildHeader() {
    auto* row = new QWidget(sheet_);
    row->setObjectName(QStringLiteral("sideEffectSheetHeader"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the free width and pushes the annex text to the right edge.
    layout->addStretch(1);
    auto* annex = sheetText(QStringLiteral("Эрүүл мэндийн сайдын\n2023 оны 02 сарын 27-ны өдрийн\nА/67 дугаар "
                                           "тушаалын\nхоёрдугаар хавсралт"),
                            row);
    annex->setObjectName(QStringLiteral("sideEffectAnnex"));
    // The text carries its own line breaks; without wrapping it keeps exactly those four lines.
    annex->setWordWrap(false);
    annex->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(annex);
    return row;
}

// The box takes a single child, so the heading and the instruction lines are first gathered in one
// column.
QWidget* PharmacySideEffectDetailDialog::buildInstructions() {
    auto* box = new YellowBox(sheet_);
    QWidget* lines = HIS_LOCAL::column(box, theme::current().space.xs);
    lines->layout()->addWidget(sheetText(QStringLiteral("Гаж нөлөөний хуудас бөглөх, мэдээлэх заавар:"), lines, true));
    for (const QString& instruction : PharmacySideEffectDetailProvider::instructions()) {
        auto* line = new QWidget(lines);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(theme::current().space.sm);
        auto* mark = new AppGlyph(Glyph::check, HIS_LOCAL::kCheckSize, QColor::fromRgba(theme::sideEffect::onAmber), line);
        mark->setObjectName(QStringLiteral("sideEffectInstructionMark"));
        // Aligned to the top, so the mark stays beside the first line when a long instruction
        // wraps.
        row->addWidget(mark, 0, Qt::AlignTop);
        auto* text = sheetText(instruction, line);
        text->setObjectName(QStringLiteral("sideEffectInstruction"));
        row->addWidget(text, 1);
        lines->layout()->addWidget(line);
    }
    box->setChild(lines);
    return box;
}

// Returns an empty frame for the caller to fill through layout(). The sheetSection property is the
// same on all such frames, while the object name tells them apart. The parent is the sheet, which
// a caller may change afterwards.
QWidget* PharmacySideEffectDetailDialog::section(const char* name) {
    auto* frame = new QFrame(sheet_);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setProperty("sheetSection", true);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 0, 1, 0);
    layout->setSpacing(0);
    return frame;
}

// Creates one group of options tied to a holder key. The option width is an integer division, so
// 1280 with a share of 14 gives 91 pixels; cellShare must not be zero.
RadioGroupRow* PharmacySideEffectDetailDialog::radioRow(const char* key, const QStringList& options, int cellShare,
                                                        bool bordered, QWidget* parent) {
    // The callback outlives this call, so it keeps its own copy of the key instead of the pointer.
    const std::string name(key);
    auto* row = new RadioGroupRow(
        options, windowWidth_ / cellShare, bordered,
        [this, name](const QString& option) { holder_.onChangeValues(name, option.toStdString()); }, parent);
    row->setObjectName(QStringLiteral("sideEffectChoice:") + QString::fromLatin1(key));
    // render() walks this list to set the chosen option, so a row left out of it would not follow
    // the holder.
    radios_.emplace_back(name, row);
    return row;
}

// Creates a text input that writes each change to the holder under its key. With no width given,
// the layout decides the size.
AppFormField* PharmacySideEffectDetailDialog::textField(const char* key, int maxLines, std::optional<int> width,
                                                        QWidget* parent, bool number) {
    const std::string name(key);
    AppFormField::Options o;
    o.maxLines = maxLines;
    // Runs on each change and before any validation, so the holder can hold a text that is not a
    // number; save() is where such a text is stopped.
    o.onChanged = [this, name](const QString& text) { holder_.onChangeValues(name, text.toStdString()); };
    if (number)
        o.validators = {[](const std::optional<QString>& text) -> std::optional<QString> {
            // Returning nullopt means the text is accepted, anything else is the message to show.
            // A missing text is checked as an empty one, and isDecimalText() decides whether that
            // passes.
            if (PharmacySideEffectDetailProvider::isDecimalText(text.value_or(QString()))) return std::nullopt;
            return translate("Must_be_a_number");
        }};
    // Being given form_ is what makes the field part of the check in save(). The pickers, dropdown
    // and search fields in this dialog are created without it.
    auto* field = new AppFormField(std::move(o), &form_, parent);
    field->setObjectName(QStringLiteral("sideEffectField:") + QString::fromLatin1(key));
    if (width) field->setFixedWidth(*width);
    return field;
}

// Searches drugs and stores the chosen item under the given key, so the same field serves the
// suspected drug and the one that caused a reaction earlier.
AppAutoCompleteAsync* PharmacySideEffectDetailDialog::drugField(const char* key, int width, QWidget* parent) {
    const std::string name(key);
    AppAutoCompleteAsync::Options o;
    o.search = [](QString text) { return AutoCompleteFunctions::searchDrug(std::move(text)); };
    o.onSelected = [this, name](const AutocompleteItem& item) { holder_.chooseDrug(name, item); };
    // Clearing goes through the same call with a default item, so the holder has one place where
    // the drug of a key changes.
    o.onClear = [this, name] { holder_.chooseDrug(name, AutocompleteItem{}); };
    auto* field = new AppAutoCompleteAsync(std::move(o), nullptr, parent);
    field->setObjectName(QStringLiteral("sideEffectField:") + QString::fromLatin1(key));
    field->setFixedWidth(width);
    return field;
}

// Starts empty; render() fills the text from the holder, and the user cannot type in it.
QLabel* PharmacySideEffectDetailDialog::shownValue(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The first three rows pair an input with a value the holder works out: birth date, age and
// gender. Those labels are kept as members because render() has to reach them.
QWidget* PharmacySideEffectDetailDialog::buildPatientSection() {
    QWidget* frame = section("sideEffectPatientSection");
    auto* layout = frame->layout();

    AppAutoCompleteAsync::Options patient;
    patient.search = [](QString text) { return AutoCompleteFunctions::searchPatient(std::move(text)); };
    patient.onSelected = [this](const AutocompleteItem& item) { holder_.setPatient(item); };
    // An empty item stands for "no patient", so clearing the field takes the same path as choosing
    // someone.
    patient.onClear = [this] { holder_.setPatient(AutocompleteItem{}); };
    auto* patientField = new AppAutoCompleteAsync(std::move(patient), nullptr, frame);
    patientField->setObjectName(QStringLiteral("sideEffectField:patient"));
    patientField->setFixedWidth(200);

    auto* first = new SheetRow(frame);
    HIS_LOCAL::cell(first, QStringLiteral("Эмчлүүлэгчийн овог, нэр:"), patientField);
    birthDate_ = shownValue("sideEffectBirthDate", frame);
    HIS_LOCAL::cell(first, QStringLiteral("Төрсөн он, сар, өдөр: "), birthDate_);
    layout->addWidget(first);

    auto* second = new SheetRow(frame);
    // Weight here and height below ask for the number check; the other text fields on the sheet do
    // not.
    HIS_LOCAL::cell(second, QStringLiteral("Биеийн жин:"), textField(side_effect_keys::kWeight, 2, 100, frame, true));
    age_ = shownValue("sideEffectAge", frame);
    HIS_LOCAL::cell(second, QStringLiteral("Нас: "), age_);
    layout->addWidget(second);

    auto* third = new SheetRow(frame);
    HIS_LOCAL::cell(third, QStringLiteral("Өндөр:"), textField(side_effect_keys::kHeight, 2, 100, frame, true));
    gender_ = shownValue("sideEffectGender", frame);
    HIS_LOCAL::cell(third, QStringLiteral("  Хүйс: "), gender_);
    layout->addWidget(third);

    // Chosen and kept on the sheet; the report body has no key for it, as the mark says.
    auto* fourth = new SheetRow(frame);
    // A cell takes one input widget, so the options and the mark below them are stacked in a
    // column first.
    QWidget* characteristic = HIS_LOCAL::column(frame);
    characteristic->layout()->addWidget(radioRow(side_effect_keys::kPatientCharacter,
                                                 PharmacySideEffectDetailProvider::patientCharacteristics(), 8, false,
                                                 characteristic));
    characteristic->layout()->addWidget(HIS_LOCAL::notRecorded(characteristic));
    HIS_LOCAL::wideCell(fourth, QStringLiteral("Өвчтөний онцлог:"), characteristic);
    layout->addWidget(fourth);

    auto* fifth = new SheetRow(frame);
    HIS_LOCAL::cell(fifth, QStringLiteral("Урьд өмнө гаж нөлөө илэрч байсан эмийн нэр:"),
                    drugField(side_effect_keys::kPreviousDrug, 300, frame));
    layout->addWidget(fifth);
    return frame;
}

// Collects the suspected drug, its form, the dates of use, the diagnosis and the doses. Only the
// inputs write to the holder; the block of drug facts is printed labels.
QWidget* PharmacySideEffectDetailDialog::buildDrugSection() {
    QWidget* frame = section("sideEffectDrugSection");
    auto* layout = frame->layout();

    auto* drug = new SheetRow(frame);
    HIS_LOCAL::cell(drug, QStringLiteral("Гаж нөлөө үзүүлсэн эмийн олон улсын нэршил:"), drugField(side_effect_keys::kDrug, 200, frame));
    layout->addWidget(drug);

    // Label cells only, in three columns of two (3 : 3 : 2).
    auto* facts = new QWidget(frame);
    auto* factColumns = new QHBoxLayout(facts);
    factColumns->setContentsMargins(0, 0, 0, 0);
    factColumns->setSpacing(0);
    // Each pair is one column, upper label first, so the first column reads trade name over
    // manufacturer.
    const std::pair<const char*, const char*> pairs[] = {{"Худалдааны нэршил: ", "Эм үйлдвэрлэгчийн нэр:"},
                                                         {"Савлалтын тун: ", "Цувралын дугаар:"},
                                                         {"Хүчинтэй хугацаа: ", "Улс:"}};
    const int shares[] = {3, 3, 2};
    // The bound must match the length of both arrays above. With stretch 3, 3 and 2, a width of
    // 800 is shared out as roughly 300, 300 and 200.
    for (int i = 0; i < 3; ++i) {
        QWidget* col = HIS_LOCAL::column(facts);
        for (const char* label : {pairs[i].first, pairs[i].second}) {
            auto* row = new SheetRow(col);
            HIS_LOCAL::cell(row, QString::fromUtf8(label));
            col->layout()->addWidget(row);
        }
        factColumns->addWidget(col, shares[i]);
    }
    layout->addWidget(facts);

    auto* form = new SheetRow(frame);
    // Uses the largest divisor on the sheet, 14, and so the narrowest options: 1280 gives 91
    // pixels for each.
    HIS_LOCAL::wideCell(form, QStringLiteral("Эмийн хэлбэр:"), radioRow(side_effect_keys::kDrugType, PharmacySideEffectDetailProvider::drugForms(), 14, false, frame));
    layout->addWidget(form);

    auto* dates = new SheetRow(frame);
    AppDateTimePicker::Options start;
    // The picker passes an optional date, so an emptied picker reaches the holder as nullopt. The
    // end date and the other pickers work the same way.
    start.onChange = [this](std::optional<DateTime> d) { holder_.setDrugStartTime(d); };
    drugStart_ = new AppDateTimePicker(std::move(start), nullptr, frame);
    drugStart_->setObjectName(QStringLiteral("sideEffectDrugStart"));
    HIS_LOCAL::cell(dates, QStringLiteral("Эм хэрэглэж эхэлсэн огноо: "), drugStart_);
    AppDateTimePicker::Options end;
    end.onChange = [this](std::optional<DateTime> d) { holder_.setDrugEndTime(d); };
    drugEnd_ = new AppDateTimePicker(std::move(end), nullptr, frame);
    drugEnd_->setObjectName(QStringLiteral("sideEffectDrugEnd"));
    HIS_LOCAL::cell(dates, QStringLiteral("Эм хэрэглэхийг зогсоосон огноо:"), drugEnd_);
    layout->addWidget(dates);

    AppAutoCompleteAsync::Options icd;
    icd.search = [](QString text) { return AutoCompleteFunctions::searchICD10(std::move(text)); };
    // The diagnosis has its own setter in the holder instead of the keyed one used for drugs;
    // clearing again sends an empty item.
    icd.onSelected = [this](const AutocompleteItem& item) { holder_.chooseDiagnosis(item); };
    icd.onClear = [this] { holder_.chooseDiagnosis(AutocompleteItem{}); };
    auto* diagnosis = new AppAutoCompleteAsync(std::move(icd), nullptr, frame);
    diagnosis->setObjectName(QStringLiteral("sideEffectField:diagnosesId"));
    diagnosis->setFixedWidth(340);
    auto* indication = new SheetRow(frame);
    HIS_LOCAL::cell(indication, QStringLiteral("Эм хэрэглэсэн заалт /онош/:"), diagnosis);
    layout->addWidget(indication);

    auto* doses = new SheetRow(frame);
    // Doses are free text with no number check requested, so an entry with a unit such as "5 mg"
    // does not stop the save.
    HIS_LOCAL::cell(doses, QStringLiteral("Нэг удаа хэрэглэсэн тун: "), textField(side_effect_keys::kSingleDose, 2, 100, frame));
    HIS_LOCAL::cell(doses, QStringLiteral("Хоногт хэрэглэсэн тун:"), textField(side_effect_keys::kDailyDose, 2, 100, frame));
    layout->addWidget(doses);
    return frame;
}

// Holds the onset date, the severity level and the description of the symptoms. The level and the
// date are set again by render(), while the description only flows from the field to the holder.
QWidget* PharmacySideEffectDetailDialog::buildReactionSection() {
    QWidget* frame = section("sideEffectReactionSection");
    auto* layout = frame->layout();

    auto* onset = new SheetRow(frame);
    AppDateTimePicker::Options start;
    start.onChange = [this](std::optional<DateTime> d) { holder_.setStartTime(d); };
    reactionStart_ = new AppDateTimePicker(std::move(start), nullptr, frame);
    reactionStart_->setObjectName(QStringLiteral("sideEffectReactionStart"));
    reactionStart_->setFixedWidth(160);
    HIS_LOCAL::cell(onset, QStringLiteral("Гаж нөлөө эхэлсэн огноо: "), reactionStart_);
    AppDropdown::Options levelOptions;
    levelOptions.hideLabel = true;
    level_ = new AppDropdown(
        PharmacySideEffectDetailProvider::levels(),
        [this](const std::optional<QString>& value) {
            // A cleared level is stored as JSON null, not as an empty string. Both branches are
            // wrapped in FormValue because the conditional operator needs one common type.
            holder_.onChangeValues(side_effect_keys::kLevel, value ? FormValue(value->toStdString()) : FormValue(Json()));
        },
        std::move(levelOptions), nullptr, frame);
    level_->setObjectName(QStringLiteral("sideEffectLevel"));
    HIS_LOCAL::cell(onset, QStringLiteral("Гаж нөлөөний түвшин: "), level_);
    layout->addWidget(onset);

    auto* symptom = new SheetRow(frame);
    // The question and its text field go one above the other, which a normal cell does not offer,
    // so an empty cell is created and filled by hand.
    QFrame* symptomCell = symptom->addCell(QString());
    // Relies on SheetRow giving its cells a horizontal layout; a change of layout type there would
    // make this cast return null.
    auto* symptomColumn = qobject_cast<QHBoxLayout*>(symptomCell->layout());
    QWidget* stack = HIS_LOCAL::column(symptomCell, theme::current().space.xs);
    stack->layout()->addWidget(
        sheetText(QStringLiteral("Илэрсэн гаж нөлөөний шинж тэмдгийг дэлгэрэнгүй бичнэ үү!: "), stack));
    stack->layout()->addWidget(textField(side_effect_keys::kSymptom, 6, std::nullopt, stack));
    // Index 1 puts the stack after the cell's first item, and the stretch lets it take the
    // remaining width.
    symptomColumn->insertWidget(1, stack, 1);
    layout->addWidget(symptom);
    return frame;
}

// One key serves three purposes: the name of the block, the name of the radio row and the entry in
// the holder that a choice changes.
QWidget* PharmacySideEffectDetailDialog::buildChoiceBox(const QString& heading, const char* key,
                                                        const QStringList& options, int cellShare) {
    QWidget* block = HIS_LOCAL::column(sheet_);
    block->setObjectName(QStringLiteral("sideEffectBox:") + QString::fromLatin1(key));
    block->layout()->addWidget(sectionTitle(heading, block));
    block->layout()->addWidget(radioRow(key, options, cellShare, true, block));
    return block;
}

// The holder owns the list of drugs. The grid's create, update and delete handlers change it
// there, and render() then sets the grid's rows from it, so the grid has no list of its own to
// keep in step.
QWidget* PharmacySideEffectDetailDialog::buildConcomitantDrugs() {
    QWidget* block = HIS_LOCAL::column(sheet_);
    block->setObjectName(QStringLiteral("sideEffectConcomitantDrugs"));
    block->layout()->addWidget(sectionTitle(QStringLiteral("IY. Хамт хэрэглэсэн эмийн мэдээлэл"), block));
    // Rows are typed in place, edited from the row menu and deleted; they stay on the sheet (the
    // report has no key for them, as the mark says).
    QWidget* frame = section("sideEffectConcomitantTable");
    // section() parents its frame to the sheet, but this one belongs inside the titled block.
    frame->setParent(block);
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->showSummary = true;
    meta->editable = true;
    meta->itemCount = 100;
    TableColumns columns{{0, readOnlyColumn("", "№", EnumTableColumnType::rowIndex, 40)}};
    const std::vector<std::string>& keys = PharmacySideEffectDetailProvider::concomitantKeys();
    const char* heads[] = {"Худалдааны нэр", "Олон улсын нэр", "Хэлбэр", "Савлалтын\nтун", "Нэг удаагийн\nтун",
                           "Хэрэглэсэн\nхугацаа"};
    // Keys and headings are matched by position, so there must be a heading for each key. Column 0
    // is the row number, which is why key 0 gets column 1 and key 5 column 6.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        AppTableColumnMeta column = readOnlyColumn(keys[i], heads[i]);
        // readOnlyColumn() is used for its plain shape only; this flag turns typing on for the
        // data columns and leaves the row number fixed.
        column.editable = true;
        columns.push_back({int(i) + 1, std::move(column)});
    }
    meta->columns = std::move(columns);
    // The grid stores these handlers, so each one tests that the dialog still exists before using
    // the holder.
    const QPointer<PharmacySideEffectDetailDialog> self(this);
    meta->onCreate = [self](const Json& values) {
        if (self) self->holder_.addConcomitantDrug(values);
    };
    meta->onUpdate = [self](const std::string& id, const Json& values) {
        if (self) self->holder_.updateConcomitantDrug(id, values);
    };
    meta->rowActions = [self](const TableRow&) {
        AppTableCellActionMeta remove;
        remove.label = "Delete";
        remove.icon = Glyph::bin;
        remove.onTap = [self](const TableRow& row) {
            // The row is found by its id text, the same kind of key that the update handler
            // receives, not by its position.
            if (self) self->holder_.removeConcomitantDrug(row.idText());
        };
        return std::vector<AppTableCellActionMeta>{remove};
    };
    AppTable::Options options;
    // The row for new entries starts as an empty JSON object, so none of its cells is prefilled.
    options.newRow = TableRow(Json::object());
    concomitant_ = new AppTable(meta, std::move(options), frame);
    concomitant_->setObjectName(QStringLiteral("sideEffectConcomitantGrid"));
    frame->layout()->addWidget(concomitant_);
    auto* note = new SheetRow(frame);
    HIS_LOCAL::cell(note, QString(), HIS_LOCAL::notRecorded(frame));
    frame->layout()->addWidget(note);
    block->layout()->addWidget(frame);
    return block;
}

// Collects who reports and when. The phone and the roles come from the holder and are shown
// through render(); the cells for e-mail and ward are labels without an input.
QWidget* PharmacySideEffectDetailDialog::buildReporter() {
    auto* box = new YellowBox(sheet_);
    // Removes the box's own margins so the rows reach its edges; this must be done on the box's
    // layout, not on the inner column.
    box->layout()->setContentsMargins(0, 0, 0, 0);
    QWidget* rows = HIS_LOCAL::column(box);

    AppAutoCompleteAsync::Options reporter;
    reporter.search = [](QString text) { return AutoCompleteFunctions::searchPractitionerNoRole(std::move(text)); };
    reporter.onSelected = [this](const AutocompleteItem& item) { holder_.setReporter(item); };
    reporter.onClear = [this] { holder_.setReporter(AutocompleteItem{}); };
    auto* reporterField = new AppAutoCompleteAsync(std::move(reporter), nullptr, rows);
    reporterField->setObjectName(QStringLiteral("sideEffectField:reporter"));
    reporterField->setFixedWidth(200);

    auto* first = new SheetRow(rows);
    HIS_LOCAL::cell(first, QStringLiteral("Мэдээлсэн хүний нэр:"), reporterField);
    phone_ = shownValue("sideEffectReporterPhone", rows);
    HIS_LOCAL::cell(first, QStringLiteral("Утас: "), phone_);
    HIS_LOCAL::cell(first, QStringLiteral("И-мэйл хаяг:"));
    rows->layout()->addWidget(first);

    auto* second = new SheetRow(rows);
    HIS_LOCAL::cell(second, QStringLiteral("Эмнэлэг, тасаг:"));
    roles_ = shownValue("sideEffectReporterRoles", rows);
    HIS_LOCAL::cell(second, QStringLiteral("Мэргэжил: "), roles_);
    AppDateTimePicker::Options date;
    date.onChange = [this](std::optional<DateTime> d) { holder_.setReportDate(d); };
    reportDate_ = new AppDateTimePicker(std::move(date), nullptr, rows);
    reportDate_->setObjectName(QStringLiteral("sideEffectReportDate"));
    HIS_LOCAL::cell(second, QStringLiteral("Мэдээлсэн огноо:"), reportDate_);
    rows->layout()->addWidget(second);
    box->setChild(rows);
    return box;
}

// Copies the holder's state into the widgets, once from the constructor and then at each changed
// signal. Text fields are left out, so a signal raised while someone types does not overwrite the
// field.
void PharmacySideEffectDetailDialog::render() {
    if (concomitant_) {
        TableRows rows;
        for (const Json& row : holder_.concomitantDrugs()) rows.push_back(TableRow(row));
        // Replaces the whole set of rows, so an added, edited or removed drug is shown without
        // tracking which row changed.
        concomitant_->setRows(std::move(rows));
    }
    birthDate_->setText(holder_.birthDateText());
    age_->setText(holder_.ageText());
    gender_->setText(holder_.genderText());
    phone_->setText(holder_.reporterPhone());
    roles_->setText(holder_.reporterRoles());
    // Each row looks up its own key, so all radio groups are brought up to date whichever of them
    // was changed.
    for (const auto& [key, row] : radios_) row->setGroupValue(holder_.textOf(key));
    level_->setSelectedValue(holder_.textOf(side_effect_keys::kLevel));
    drugStart_->setSelectedDate(holder_.drugStartDate());
    drugEnd_->setSelectedDate(holder_.drugEndDate());
    reactionStart_->setSelectedDate(holder_.reactionStartDate());
    reportDate_->setSelectedDate(holder_.reportDate());
}

QCoro::Task<void> PharmacySideEffectDetailDialog::save() {
    // Taken before the wait, since the dialog can be closed and destroyed while the holder is
    // saving.
    const QPointer<PharmacySideEffectDetailDialog> self(this);
    // A weight or height that is no number shows its message under the field and stops here.
    if (!form_.validate().isEmpty()) co_return;
    const bool saved = co_await holder_.save();
    // After a failed save the dialog stays open with the entries in place, so the user can try
    // again.
    if (saved && self) leave(true);
}

// The new dialog is handed straight to showModalBool() and no pointer is kept here. The caller
// gets true after a successful save, through leave(true).
QCoro::Task<std::optional<bool>> PharmacySideEffectDetailDialog::open(QWidget* parent) {
    co_return co_await showModalBool(new PharmacySideEffectDetailDialog(parent, DialogType::create));
}

} // namespace his

#include "moc_pharmacy_side_effect_detail_dialog.cpp"
