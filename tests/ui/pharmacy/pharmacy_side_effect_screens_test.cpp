// The adverse drug reaction screen and sheet, and the supplies-order screen and dialog, driven
// offscreen over the stub: the sheet's body on the wire, its success, failure, double press and
// number check; the supplies dialog's one search per pause, kept choices and whole quantities.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/form/form_values.h"
#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/base/value_label_items.h"
#include "core/pharmacy/pharmacy_side_effect_detail_provider.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/pharmacy/pharmacy_side_effect_detail_dialog.h"
#include "ui/pharmacy/pharmacy_side_effects_screen.h"
#include "ui/pharmacy/pharmacy_utils_order_screen.h"
#include "ui/pharmacy/side_effect_sheet_parts.h"
#include "ui/theme/theme.h"

namespace his {
namespace {

using namespace std::chrono_literals;
using test::StubReply;

namespace HIS_LOCAL {

constexpr const char* kCreate = "/pharmacy/side-effect/";
constexpr const char* kErp = "/odoo/jsonrpc";

// Finds the visible top-level dialog of type D. Null means none is shown, and the tests wait for
// null to learn that a sheet has closed. With two visible dialogs of one type the first found
// wins, so a test leaves one before opening the next.
template <class D> D* shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<D*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

// The value is JSON text, as a picked search result carries it; the label is the same for every
// item and no test reads it.
AutocompleteItem item(const char* json) { return {QStringLiteral("label"), QString::fromUtf8(json)}; }

// The widget is grabbed and checked on every run, and the file is written only when
// HIS_SNAPSHOT_DIR is set.
void savePicture(QWidget* widget, const char* name) {
    const QPixmap picture = widget->grab();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/") + QString::fromLatin1(name)));
    }
}

// ERP drugs whose name holds the searched text.
test::StubServer::Handler drugs() {
    return [](const test::RecordedRequest& r) {
        const Json params = parseJsonOrThrow(r.body)["params"];
        // The searched text is the third element of the last condition. An empty text is found in
        // every name and returns both drugs, while "Par" returns only Paracetamol; the match is
        // case-sensitive.
        const std::string text = params[0].back()[2].get<std::string>();
        Json records = Json::array();
        for (const auto& [id, name] : {std::pair{11, "Paracetamol"}, std::pair{13, "Ibuprofen"}})
            if (std::string(name).find(text) != std::string::npos) records.push_back({{"id", id}, {"name", name}});
        return StubReply::json(Json{{"records", records}, {"length", records.size()}}.dump());
    };
}

} // namespace HIS_LOCAL

// Drives the sheet through the object names of its fields and reads the result from three places:
// the bodies the stub recorded, the toasts and the popups.
class PharmacySideEffectScreensTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1280, 800));
        // The default is a successful save; a test that needs a failure or a slow reply registers
        // this route again before it presses Save.
        stub->on("POST", HIS_LOCAL::kCreate, StubReply::json(R"({"id":"se-1"})"));
        stub->on("POST", HIS_LOCAL::kErp, HIS_LOCAL::drugs());
    }

    // The sheet opened from the screen's "New"; the screen lives in the window.
    PharmacySideEffectDetailDialog* openSheet() {
        // Each call builds a new screen and makes it the central widget, so screen_ refers to the
        // latest one and older pointers must not be used.
        screen_ = new PharmacySideEffectsScreen(window_.get());
        window_->setCentralWidget(screen_);
        test::settle();
        QTest::mouseClick(screen_->newButton(), Qt::LeftButton);
        // An EXPECT, since the function returns a value and ASSERT macros need a void one. Callers
        // check the returned pointer for null before using it.
        EXPECT_TRUE(test::waitFor([] { return HIS_LOCAL::shown<PharmacySideEffectDetailDialog>() != nullptr; }));
        test::settle();
        return HIS_LOCAL::shown<PharmacySideEffectDetailDialog>();
    }

    // Returns null when no child has both this object name and this type, so a renamed field shows
    // up as a null pointer.
    template <class W> W* field(QWidget* dialog, const char* name) {
        return dialog->findChild<W*>(QString::fromLatin1(name));
    }

    // Writes into the inner editor, as typing would, and not into the holder. A missing field is
    // reported by name and ends only this helper.
    void setText(QWidget* dialog, const char* name, const QString& text) {
        auto* input = field<AppFormField>(dialog, name);
        ASSERT_NE(input, nullptr) << name;
        input->editor()->setText(text);
    }

    // Options are counted from 0 in the order of the row's items, and the index is not checked.
    // The click goes to the real radio button, so the row's own handling of the choice is tested
    // too.
    void choose(QWidget* dialog, const char* row, int option) {
        auto* radios = field<RadioGroupRow>(dialog, row);
        ASSERT_NE(radios, nullptr) << row;
        QTest::mouseClick(radios->items()[option]->radio(), Qt::LeftButton);
    }

    // Bodies of the create route only, so drug searches on the ERP route do not disturb the
    // counts.
    std::vector<Json> sent() const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", HIS_LOCAL::kCreate)) out.push_back(parseJsonOrDiscarded(r.body));
        return out;
    }

    PharmacySideEffectsScreen* screen_ = nullptr;
    // As fixture members the recorders exist before SetUp opens the window and last until after
    // TearDown.
    test::RecordingNotifier toasts_;
    test::RecordingPopupPort popups_;
};

TEST_F(PharmacySideEffectScreensTest, TheScreenShowsItsEmptyReportTableAndNewOpensTheSheet) {
    theme::apply(*qApp, theme::lightTokens());  // the pictures with the application's style sheet
    PharmacySideEffectDetailDialog* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(screen_->table()->model().rowCount(), 0);
    HIS_LOCAL::savePicture(screen_, "pharmacy-side-effects-screen.png");
    // Counts search the whole tree below the sheet, so a box nested in another box would be
    // counted as well.
    EXPECT_EQ(sheet->findChildren<YellowBox*>().size(), 9);
    EXPECT_EQ(field<QLabel>(sheet, "sideEffectSheetTitle")->text(), QStringLiteral("ГАЖ НӨЛӨӨГ МЭДЭЭЛЭХ ХУУДАС"));
    EXPECT_EQ(sheet->findChildren<QLabel*>(QStringLiteral("sideEffectInstruction")).size(), 5);
    EXPECT_TRUE(field<QWidget>(sheet, "sideEffectChoice:patientCharacter")->isEnabled());
    EXPECT_TRUE(field<QWidget>(sheet, "sideEffectConcomitantTable")->isEnabled());
    HIS_LOCAL::savePicture(sheet->panel(), "pharmacy-side-effect-sheet.png");
    // Half of the scroll range brings the middle part of the sheet into the second picture.
    sheet->scrollArea()->verticalScrollBar()->setValue(sheet->scrollArea()->verticalScrollBar()->maximum() / 2);
    test::settle();
    HIS_LOCAL::savePicture(sheet->panel(), "pharmacy-side-effect-sheet-middle.png");
    // The light sheet must be left first, or the next openSheet() could get it back from shown().
    sheet->leave();
    test::settle();
    // The theme is set on the application before the second sheet is built, so that sheet is
    // created under the dark tokens.
    theme::apply(*qApp, theme::darkTokens());
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    HIS_LOCAL::savePicture(sheet->panel(), "pharmacy-side-effect-sheet-dark.png");
    sheet->leave();
    test::settle();
    theme::apply(*qApp, theme::lightTokens());
    // Theme and style sheet belong to the application and not to the window, so they are cleared
    // to keep later tests in this process unstyled.
    qApp->setStyleSheet(QString());
}

TEST_F(PharmacySideEffectScreensTest, ASavedSheetSendsItsValuesInTheBodysOrderAndClosesWithTheToast) {
    PharmacySideEffectDetailDialog* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // One chosen item fills three places: the id goes into the body, FEMALE is shown as Female,
    // and 1990-04-05 is shown with the day first, as 05/04/1990.
    field<AppAutoCompleteAsync>(sheet, "sideEffectField:patient")
        ->choose(HIS_LOCAL::item(R"({"id":"pat-1","gender":"FEMALE","birthdate":"1990-04-05"})"));
    EXPECT_EQ(field<QLabel>(sheet, "sideEffectGender")->text(), "Female");
    EXPECT_EQ(field<QLabel>(sheet, "sideEffectBirthDate")->text(), "05/04/1990");
    // Typed as text but sent as the number 72.5. Height is left untouched and is sent as null, so
    // its key stays in the body.
    setText(sheet, "sideEffectField:weight", "72.5");
    // The id keeps its JSON type: 7 and 12 are sent as numbers, while J18.9 further down is sent
    // as a string.
    field<AppAutoCompleteAsync>(sheet, "sideEffectField:previousSideEffectDrugId")->choose(HIS_LOCAL::item(R"({"id":7})"));
    field<AppAutoCompleteAsync>(sheet, "sideEffectField:drugId")->choose(HIS_LOCAL::item(R"({"id":12})"));
    // The characteristic is chosen and kept on the sheet; the body has no key for it.
    choose(sheet, "sideEffectChoice:patientCharacter", 1);
    EXPECT_TRUE(field<RadioGroupRow>(sheet, "sideEffectChoice:patientCharacter")->items()[1]->radio()->isChecked());
    // The lookup gives a pointer that is null when the key has no value, so it is checked before
    // the stored text is compared.
    const FormValue* character = sheet->holder().values().find(side_effect_keys::kPatientCharacter);
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->json(), Json("Хөхүүл"));
    // Option 0 is pressed first and then option 3; only the text of option 3 may appear in the
    // body.
    choose(sheet, "sideEffectChoice:drugType", 0);
    choose(sheet, "sideEffectChoice:drugType", 3);  // the choice moves
    auto* forms = field<RadioGroupRow>(sheet, "sideEffectChoice:drugType");
    EXPECT_FALSE(forms->items()[0]->radio()->isChecked());
    EXPECT_TRUE(forms->items()[3]->radio()->isChecked());
    // The times are set on the holder directly, without the pickers. All four differ, so two
    // swapped fields would change the body: the drug's start becomes startDate, while setStartTime
    // fills sideEffectStartDate. The report date has no key in the expected body.
    sheet->holder().setDrugStartTime(DateTime::local(2025, 3, 1, 8, 30));
    sheet->holder().setDrugEndTime(DateTime::local(2025, 3, 4, 20, 0));
    sheet->holder().setReportDate(DateTime::local(2025, 3, 5, 9, 0));
    sheet->holder().setStartTime(DateTime::local(2025, 3, 3, 21, 15));
    // The level is kept and sent as the string "7"; the words around it belong only to the shown
    // text.
    sheet->holder().onChangeValues(side_effect_keys::kLevel, "7");
    EXPECT_EQ(field<AppDropdown>(sheet, "sideEffectLevel")->shownText(), QStringLiteral("Түвшин 7"));
    field<AppAutoCompleteAsync>(sheet, "sideEffectField:diagnosesId")->choose(HIS_LOCAL::item(R"({"id":"J18.9"})"));
    setText(sheet, "sideEffectField:singleDose", "1 g");
    setText(sheet, "sideEffectField:dailyDose", "2 g");
    setText(sheet, "sideEffectField:sideEffectSymptom", "rash");
    choose(sheet, "sideEffectChoice:action", 1);
    choose(sheet, "sideEffectChoice:changes", 0);
    choose(sheet, "sideEffectChoice:endSideEffect", 5);
    field<AppAutoCompleteAsync>(sheet, "sideEffectField:reporter")->choose(HIS_LOCAL::item(R"({"id":"pr-1"})"));

    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // The sheet closes after the successful reply, so its disappearance marks the point where the
    // body and the toast can be checked.
    ASSERT_TRUE(test::waitFor([] { return HIS_LOCAL::shown<PharmacySideEffectDetailDialog>() == nullptr; }, 10000));
    const auto bodies = sent();
    ASSERT_EQ(bodies.size(), 1u);
    // Compared as one string, so the order of the keys counts as well as their values. Choices are
    // sent as their label texts, not as indexes.
    EXPECT_EQ(bodies[0].dump(),
              R"({"patientId":"pat-1","weight":72.5,"height":null,"previousSideEffectDrugId":7,"drugId":12,)"
              R"("drugType":"судсаар сэлбэх шингэн","startDate":"2025-03-01T08:30:00.000",)"
              R"("endDate":"2025-03-04T20:00:00.000","diagnosesId":"J18.9","singleDose":"1 g","dailyDose":"2 g",)"
              R"("sideEffectStartDate":"2025-03-03T21:15:00.000","sideEffectLevel":"7","sideEffectSymptom":"rash",)"
              R"("action":"Эмийн тунг бууруулсан","changes":"Шинж тэмдэг арилсан","endSideEffect":"Нас барсан",)"
              R"("practitionerId":"pr-1"})");
    ASSERT_EQ(toasts_.entries.size(), 1u);
    EXPECT_EQ(toasts_.entries[0].kind, "success");
    EXPECT_EQ(toasts_.entries[0].description, translate("Successfully"));
}

// The drugs taken at the same time: a row typed in place and saved, edited from its row menu,
// a second one added and the first deleted; the rows stay on the sheet and the report carries none.
TEST_F(PharmacySideEffectScreensTest, DrugsTakenAtTheSameTimeAreAddedEditedAndDeletedInline) {
    PharmacySideEffectDetailDialog* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    AppTable* table = sheet->concomitantTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->model().columnCount(), 7);
    // A helper that returns nothing, as the ASSERT macros inside it require. The plus has to be
    // pressed before the values are given, because they belong to the row being added, and the
    // save button is looked up only after that press has settled.
    const auto add = [&](const Json& values) {
        auto* plus = table->findChild<QWidget*>(QStringLiteral("appTableAdd"));
        ASSERT_NE(plus, nullptr);
        ASSERT_TRUE(plus->isVisible());
        QTest::mouseClick(plus, Qt::LeftButton);
        test::settle();
        table->holder().onChangeAddingData(values);
        QTest::mouseClick(table->findChild<QWidget*>(QStringLiteral("appTableSaveNew")), Qt::LeftButton);
        test::settle();
    };
    add(Json{{"tradeName", "Aspirin"}, {"singleDose", "100 mg"}});
    ASSERT_EQ(sheet->holder().concomitantDrugs().size(), 1u);
    EXPECT_EQ(sheet->holder().concomitantDrugs()[0]["tradeName"], "Aspirin");
    EXPECT_EQ(table->model().rowCount(), 1);

    // The same menu entry point starts and ends the edit; the change in between goes through the
    // model, as an edited cell would.
    table->handleRowMenuChoice(0, QStringLiteral("Edit"));
    test::settle();
    table->model().applyChange(0, "singleDose", "200 mg", false);
    table->handleRowMenuChoice(0, QStringLiteral("Save"));
    test::settle();
    // Read from the sheet's holder and not from the table, which shows that the saved edit reached
    // the sheet's own list.
    EXPECT_EQ(sheet->holder().concomitantDrugs()[0]["singleDose"], "200 mg");

    add(Json{{"tradeName", "Omeprazole"}, {"usedPeriod", "7 days"}});
    ASSERT_EQ(sheet->holder().concomitantDrugs().size(), 2u);
    // Row 0 is Aspirin, so Omeprazole moves up to index 0 and is the one left.
    table->handleRowMenuChoice(0, QStringLiteral("Delete"));
    test::settle();
    ASSERT_EQ(sheet->holder().concomitantDrugs().size(), 1u);
    EXPECT_EQ(sheet->holder().concomitantDrugs()[0]["tradeName"], "Omeprazole");
    EXPECT_EQ(table->model().rowCount(), 1);

    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([] { return HIS_LOCAL::shown<PharmacySideEffectDetailDialog>() == nullptr; }, 10000));
    const auto bodies = sent();
    ASSERT_EQ(bodies.size(), 1u);
    // Omeprazole is the row still on the sheet when it is saved, so only its absence shows that
    // the rows are not sent. Aspirin was deleted and would prove nothing.
    EXPECT_EQ(bodies[0].dump().find("Omeprazole"), std::string::npos);
}

TEST_F(PharmacySideEffectScreensTest, AFailureWithoutAMessageShowsAldaaAndKeepsTheSheet) {
    // The 500 reply has an empty object as its body, so there is no message to show and the popup
    // falls back to the general word.
    stub->on("POST", HIS_LOCAL::kCreate, StubReply::json("{}", 500));
    PharmacySideEffectDetailDialog* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    setText(sheet, "sideEffectField:weight", "72.5");
    choose(sheet, "sideEffectChoice:action", 2);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([this] { return !popups_.shown.empty(); }, 10000));
    EXPECT_EQ(popups_.shown[0].kind, "error");
    EXPECT_EQ(popups_.shown[0].text, translate("Алдаа"));
    // The same pointer is still the visible dialog, so the sheet stayed open and was not replaced
    // by a new one.
    EXPECT_EQ(HIS_LOCAL::shown<PharmacySideEffectDetailDialog>(), sheet);
    // The typed weight and the chosen radio survive the failure, so the user can press Save again
    // without filling in the sheet anew.
    EXPECT_EQ(field<AppFormField>(sheet, "sideEffectField:weight")->text(), "72.5");
    EXPECT_TRUE(field<RadioGroupRow>(sheet, "sideEffectChoice:action")->items()[2]->radio()->isChecked());
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(PharmacySideEffectScreensTest, ASecondPressWhileSendingSendsNothing) {
    StubReply slow = StubReply::json(R"({"id":"se-1"})");
    // The delay keeps the first request open long enough for the second press to fall inside it.
    slow.delay = 400ms;
    stub->on("POST", HIS_LOCAL::kCreate, slow);
    PharmacySideEffectDetailDialog* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // The second press has to wait for this state; before it, the test would not be about a save
    // in progress.
    ASSERT_TRUE(test::waitFor([sheet] { return sheet->holder().isSaving(); }));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    (void)sheet->save();  // even past the button's lock
    ASSERT_TRUE(test::waitFor([] { return HIS_LOCAL::shown<PharmacySideEffectDetailDialog>() == nullptr; }, 10000));
    // A second request still on its way would be missed by the count, so all replies are awaited
    // first.
    EXPECT_TRUE(waitForReplies());
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(PharmacySideEffectScreensTest, AWeightThatIsNoNumberShowsTheMessageAndSendsNothing) {
    PharmacySideEffectDetailDialog* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    setText(sheet, "sideEffectField:weight", "abc");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // Nothing is expected to happen on the wire, so there is no event to wait for. Settling and
    // then waiting for replies gives a wrongly sent request time to be recorded.
    test::settle();
    EXPECT_TRUE(waitForReplies());
    // The message belongs to the field itself, and the sheet remains open below it.
    EXPECT_EQ(field<AppFormField>(sheet, "sideEffectField:weight")->errorMessage(), translate("Must_be_a_number"));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(HIS_LOCAL::shown<PharmacySideEffectDetailDialog>(), sheet);
}

// No create route is set up here, since the dialog sends only drug searches to the ERP route.
class PharmacyUtilsOrderScreenTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1280, 800));
        stub->on("POST", HIS_LOCAL::kErp, HIS_LOCAL::drugs());
    }
    PharmacyUtilsOrderCreateDialog* openDialog() {
        screen_ = new PharmacyUtilsOrderScreen(window_.get());
        window_->setCentralWidget(screen_);
        test::settle();
        QTest::mouseClick(screen_->createButton(), Qt::LeftButton);
        EXPECT_TRUE(test::waitFor([] { return HIS_LOCAL::shown<PharmacyUtilsOrderCreateDialog>() != nullptr; }));
        // Opening the dialog already sends a search, so its reply is awaited before the list is
        // read.
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return HIS_LOCAL::shown<PharmacyUtilsOrderCreateDialog>();
    }
    // Counts every request to the ERP route, including the one sent on opening, so the first typed
    // search brings it to 2.
    std::size_t searches() const { return stub->requestsTo("POST", HIS_LOCAL::kErp).size(); }

    PharmacyUtilsOrderScreen* screen_ = nullptr;
    test::RecordingNotifier toasts_;
};

TEST_F(PharmacyUtilsOrderScreenTest, ThreeLettersInsideThePauseSendOneSearchAndAChosenDrugStaysChosen) {
    // Declared before the dialog is opened, so the search pause runs on this clock and passes only
    // through advance().
    ManualTimers timers;
    theme::apply(*qApp, theme::lightTokens());  // the picture with the application's style sheet
    PharmacyUtilsOrderCreateDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(screen_->table()->model().rowCount(), 0);
    EXPECT_EQ(searches(), 1u);  // the empty text when the dialog opened
    ASSERT_EQ(dialog->itemsList()->findChildren<AppIconButton*>(QStringLiteral("suppliesOrderAdd")).size(), 2);
    // No endpoint takes an order: no Save pretends one was made.
    EXPECT_TRUE(dialog->findChildren<AppSolidButton*>().isEmpty());

    // Each text is followed by 150 ms, so 450 ms have passed in all and 150 ms since the last
    // text. The pause is not over yet and the count stays at 1.
    for (const char* typed : {"P", "Pa", "Par"}) {
        dialog->searchField()->editor()->setText(QString::fromLatin1(typed));
        timers.advance(150ms);
    }
    EXPECT_TRUE(waitForReplies());
    EXPECT_EQ(searches(), 1u);
    // Another 500 ms ends the pause. One search goes out for the three texts, and the count
    // becomes 2.
    timers.advance(500ms);
    EXPECT_TRUE(waitForReplies());
    EXPECT_EQ(searches(), 2u);
    // "Par" matches only Paracetamol, so one drug is left and the add button found next can belong
    // to no other.
    ASSERT_TRUE(test::waitFor([dialog] { return dialog->model().drugs().size() == 1u; }));

    auto* add = dialog->itemsList()->findChild<AppIconButton*>(QStringLiteral("suppliesOrderAdd"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    test::settle();
    auto* quantity = dialog->selectedList()->findChild<AppFormField*>(QStringLiteral("suppliesOrderQuantity"));
    ASSERT_NE(quantity, nullptr);
    EXPECT_EQ(quantity->text(), "1");
    quantity->editor()->setText(QStringLiteral("2.7"));
    // The fraction is cut off and not rounded: 2.7 becomes 2, where rounding would give 3.
    EXPECT_EQ(dialog->model().quantities().front().second, 2);

    // The new search takes Paracetamol out of the found drugs, which separates the list of results
    // from the list of choices.
    dialog->searchField()->editor()->setText(QStringLiteral("Ibu"));
    timers.advance(500ms);
    EXPECT_TRUE(waitForReplies());
    ASSERT_TRUE(test::waitFor([dialog] {
        // The size alone would already be true from the previous search, so the name is needed to
        // know that the new result has arrived.
        return dialog->model().drugs().size() == 1u && dialog->model().drugs()[0].name == "Ibuprofen";
    }));
    test::settle();
    // Read from the selected list, where Paracetamol must still stand although the results now
    // hold only Ibuprofen.
    const auto names = dialog->selectedList()->findChildren<AppFormField*>(QStringLiteral("suppliesOrderName"));
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0]->text(), "Paracetamol");
    HIS_LOCAL::savePicture(dialog->panel(), "pharmacy-utils-order-dialog.png");
    HIS_LOCAL::savePicture(screen_, "pharmacy-utils-order-screen.png");
    // Clears the application-wide style sheet so that later tests start without it.
    qApp->setStyleSheet(QString());
}

} // namespace
} // namespace his
