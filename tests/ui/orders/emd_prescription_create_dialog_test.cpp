// The e-prescription dialog offscreen over the stub: opened by its registered name, the field row
// follows the receipt type, drugs are added and counted with checks as typed, and a refused save
// keeps the dialog open.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/app/programs/companion_programs.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/screen_ports.h"
#include "ui/orders/emd_prescription_create_dialog.h"
#include "support/dialog_window_fixture.h"
#include "support/key_typing.h"
#include "support/recording_emd_popups.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/recording_program.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

// The drugs differ in the fields they carry. The first has a size and a discount flag. The second
// has only an international name, which must then be shown instead.
constexpr const char* kDrugs =
    R"({"listTabletModel":[{"tbltId":1,"tbltNameMon":"Парацетамол","tbltSizeMixture":"500 мг","tbltIsDiscount":true},)"
    R"({"tbltId":2,"tbltNameInter":"Ibuprofen"},{"tbltId":3,"tbltNameMon":"Аспирин"}]})";

// Opens the dialog through a registry as the program would, and drives it by object names. open()
// must come first, because the find helpers search inside the dialog it sets.
class EmdPrescriptionCreateDialogTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        // The code is a number here and a text in the reply by category below. The dialog has to
        // accept both.
        stub->on("GET", "/emd/receiptEmd/tabletCategories",
                 StubReply::json(R"({"code":200,"result":[{"categoryId":"3","categoryName":"Зүрх"}]})"));
        stub->on("POST", "/emd/receiptEmd/getTabletByDiagnosis", StubReply::json(kDrugs));
        stub->on("POST", "/emd/receiptEmd/tabletsByCategory",
                 StubReply::json(R"({"code":"200","result":{"content":[{"tbltId":7,"tbltNameMon":"Дигоксин"}]}})"));
        showWindow(QSize(1400, 1000));
        providers.makeCurrent();
    }
    void TearDown() override {
        // The save test points the shared asset root at a temporary directory that no longer
        // exists by now, so it is reset for the tests that follow.
        setAssetRoot({});
        DialogWindowFixture::TearDown();
    }

    // Creates the registry on the window, opens the dialog by its registered name and keeps the
    // pending answer. The first settle lets the dialog be built before it is looked up. The wait
    // and the second settle bring in its lists. It returns null when no dialog appears, so callers
    // assert on it before using any helper.
    EmdPrescriptionCreateDialog* open(Json data = Json{{"diagnosis", "J06.9 - Acute upper respiratory infection"}}) {
        dialogs = std::make_unique<DialogRegistry>(window_.get());
        registerEmdPrescriptionDialog(*dialogs);
        answer.emplace(dialogs->open(orders_dialogs::kEmdPrescription.dialogName(),
                                    Json{{"visitId", "v1"}, {"regNo", "УБ99010203"}, {"data", std::move(data)}}));
        test::settle();
        dialog = window_->findChild<EmdPrescriptionCreateDialog*>();
        EXPECT_TRUE(dialog);
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return dialog;
    }
    template <class W = QWidget> W* find(const char* name) const {
        return dialog->findChild<W*>(QString::fromLatin1(name));
    }
    // The tests use positions in this list as row numbers, so they rely on rows being listed in
    // the order shown.
    template <class W = QWidget> QList<W*> all(const char* name) const {
        return dialog->findChildren<W*>(QString::fromLatin1(name));
    }
    // Picks an entry as a user would, through the menu. Menu actions are matched by their text, so
    // the value is first turned into its label. A failed ASSERT leaves only this helper, and the
    // test itself goes on. The replies are awaited because a choice may load another drug list.
    void choose(const char* name, const QString& value) {
        auto* box = find<AppDropdown>(name);
        ASSERT_TRUE(box) << name;
        QString label;
        for (const auto& item : box->items())
            if (item.value == value) label = item.label;
        box->openMenu();
        ASSERT_TRUE(box->menu());
        for (QAction* action : box->menu()->actions())
            if (action->text() == label) {
                // Only the first action with that text is triggered, and the loop ends there, as
                // the choice may already have changed the widgets around it.
                action->trigger();
                break;
            }
        EXPECT_TRUE(waitForReplies());
        test::settle();
    }
    void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }
    // Null when there is no such row, so callers that can't be sure of the row check it first.
    QLineEdit* line(const char* name, int row) const {
        const auto fields = all<AppFormField>(name);
        return row < fields.size() ? fields[row]->editor()->lineEdit() : nullptr;
    }

    AppProviders providers;
    test::RecordingNotifier toasts;
    test::RecordingEmdPopups emdPopups;
    test::RecordingPopupPort popups;
    std::unique_ptr<DialogRegistry> dialogs;
    // Ready once the dialog has closed with an answer. Declared after the registry that made it,
    // so it is destroyed first.
    std::optional<QCoro::Task<std::optional<Json>>> answer;
    EmdPrescriptionCreateDialog* dialog = nullptr;
};

TEST_F(EmdPrescriptionCreateDialogTest, OpensByItsNameWithTheDrugsOfTheVisitsDiagnosis) {
    ASSERT_TRUE(open());
    EXPECT_TRUE(dialog->title().isEmpty());
    EXPECT_EQ(dialog->bodyWidth(), window_->width());
    // The lists take the window's height less 400, and the test reads the real height instead of
    // assuming the size asked for.
    EXPECT_EQ(dialog->tabletsList()->height(), window_->height() - 400);
    EXPECT_EQ(dialog->selectedList()->height(), window_->height() - 400);
    EXPECT_EQ(find<QLabel>("emdPrescriptionTotal")->text(), translate("Total") + QStringLiteral(": 3"));
    const auto names = all<QLabel>("emdPrescriptionTabletName");
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0]->text(), QStringLiteral("Парацетамол"));
    EXPECT_EQ(names[1]->text(), QStringLiteral("Ibuprofen"));
    QStringList first;
    // Collects the text of every label beside the name, so the checks below don't depend on where
    // in the entry a text stands.
    for (auto* label : names[0]->parentWidget()->findChildren<QLabel*>()) first << label->text();
    EXPECT_TRUE(first.contains(translate("Dose") + QStringLiteral(": 500 мг")));
    EXPECT_TRUE(first.contains(QStringLiteral("Хөнгөлөлтөөр олгогдох эсэх: ") + translate("Yes")));
    EXPECT_TRUE(find("emdPrescriptionDiagnosis"));
    EXPECT_FALSE(find("emdPrescriptionCategory"));
    EXPECT_EQ(all("emdPrescriptionAdd").size(), 3);

    // Add the first drug: its add button goes, a row comes with the labels over it.
    click(all("emdPrescriptionAdd")[0]);
    EXPECT_EQ(all("emdPrescriptionAdd").size(), 2);
    ASSERT_EQ(all("emdPrescriptionRow").size(), 1);
    EXPECT_EQ(line("emdPrescriptionRowName", 0)->text(), QStringLiteral("Парацетамол"));
    EXPECT_TRUE(line("emdPrescriptionRowName", 0)->isReadOnly());
    // The first drug's button is gone, so index 0 is now the second drug.
    click(all("emdPrescriptionAdd")[0]);
    EXPECT_EQ(all("emdPrescriptionRow").size(), 2);

    // Counts are checked as typed; text that is no integer stores 0.
    struct Case {
        const char* typed;
        QString message;
        std::int64_t stored;
    };
    // The order matters. "2x" leaves text in the field, so in the next case the Backspace alone is
    // a real edit and must bring up the message for an empty field. "0" is a number but not above
    // zero. The valid 3 comes last, and shows that a good count replaces the stored 0.
    const Case cases[] = {{"2x", translate("Must_be_number"), 0}, {"", translate("Required"), 0},
                          {"0", translate("Must_be_above_zero"), 0}, {"3", QString(), 3}};
    for (const auto& c : cases) {
        // Looked up again in each pass, in case the edit before it has rebuilt the row.
        QLineEdit* daily = line("emdPrescriptionDailyCount", 1);
        ASSERT_TRUE(daily);
        daily->selectAll();
        QTest::keyClick(daily, Qt::Key_Backspace);
        test::typeKeys(daily, QString::fromUtf8(c.typed));
        test::settle();
        EXPECT_EQ(all<AppFormField>("emdPrescriptionDailyCount")[1]->errorMessage(), c.message) << c.typed;
        // The stored count is checked along with the message, because a refused text must not
        // leave an older count behind it.
        EXPECT_EQ(dialog->provider().rows()[1].dailyCount, c.stored) << c.typed;
    }

    click(all("emdPrescriptionRemove")[0]);
    ASSERT_EQ(all("emdPrescriptionRow").size(), 1);
    // One of the three drugs is still chosen, so the removed one has its add button back: 3 - 1 =
    // 2.
    EXPECT_EQ(all("emdPrescriptionAdd").size(), 2);

    click(find("emdPrescriptionCancel"));
    ASSERT_TRUE(test::waitFor([&] { return answer->isReady(); }, 5000));
    EXPECT_TRUE(stub->requestsTo("POST", "/emd/receiptEmd/savePrescription").empty());
}

TEST_F(EmdPrescriptionCreateDialogTest, TheFieldRowIsMadeAnewForEachReceiptType) {
    ASSERT_TRUE(open());
    // Turns null when the widget is destroyed, so the check below can tell a row made anew from
    // one that is only hidden.
    QPointer<QWidget> firstRow = dialog->fieldRow();
    auto* diagnosis = find<AppAutoCompleteAsync>("emdPrescriptionDiagnosis");
    ASSERT_TRUE(diagnosis);
    // Text left in the field on purpose. It must be gone when the diagnosis field comes back.
    diagnosis->input()->setText(QStringLiteral("J0"));
    choose("emdPrescriptionReceiptType", QStringLiteral("0"));
    EXPECT_TRUE(firstRow.isNull());
    EXPECT_FALSE(find("emdPrescriptionDiagnosis"));
    ASSERT_TRUE(find("emdPrescriptionCategory"));
    choose("emdPrescriptionCategory", QStringLiteral("3"));
    // The list now holds the single drug of the category reply in place of the three found by
    // diagnosis.
    EXPECT_EQ(all<QLabel>("emdPrescriptionTabletName").size(), 1);
    choose("emdPrescriptionType", QStringLiteral("4"));
    EXPECT_EQ(dialog->provider().prescriptionType(), QStringLiteral("4"));

    choose("emdPrescriptionReceiptType", QStringLiteral("1"));
    // The earlier diagnosis pointer died with its row, so the field has to be looked up again.
    ASSERT_TRUE(find<AppAutoCompleteAsync>("emdPrescriptionDiagnosis"));
    EXPECT_TRUE(find<AppAutoCompleteAsync>("emdPrescriptionDiagnosis")->text().isEmpty());
    choose("emdPrescriptionReceiptType", QStringLiteral("0"));
    // The category field has been destroyed and rebuilt as well, yet it shows the earlier choice.
    // That choice is therefore kept outside the field row, unlike the text typed into the
    // diagnosis field.
    EXPECT_EQ(find<AppDropdown>("emdPrescriptionCategory")->shownText(), QStringLiteral("Зүрх"));
}

TEST_F(EmdPrescriptionCreateDialogTest, ARefusedSaveKeepsTheDialogOpenWithItsRows) {
    QTemporaryDir assets;
    // Set before the program's path is asked for below, and before the dialog opens.
    setAssetRoot(assets.path());
    test::RecordingProgram program;
    ASSERT_TRUE(test::RecordingProgram::installAt(Helper::fingerPrintProgram()));
    prefs().setLoggedInUser(Json{{"practitionerId", "doc-1"}, {"exp", 4102444800}});
    // The path carries the practitionerId of the logged-in user set above. The finger image path
    // below begins with the visit id v1 that open() passes.
    stub->on("GET", "/main/practitioner/doc-1/full", StubReply::json(R"({"id":"doc-1","nationalityId":"ЭМ1"})"));
    stub->on("GET", "/file/exam/list/base64/v1_finger", StubReply::json(R"([{"name":"f","base64":"QUJD"}])"));
    stub->on("POST", "/emd/receiptEmd/savePrescription", StubReply::json(R"({"message":"Refused"})", 400));
    ASSERT_TRUE(open());
    click(all("emdPrescriptionAdd")[0]);
    // Without counts the fields show their messages and nothing runs.
    click(find("emdPrescriptionSave"));
    // Waits for anything Save might have started, so that "did not run" isn't checked too early.
    EXPECT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(all<AppFormField>("emdPrescriptionDailyCount")[0]->errorMessage(), translate("Required"));
    EXPECT_FALSE(program.ran());

    // The refused save left both fields empty, so the digits can be typed without clearing first.
    test::typeKeys(line("emdPrescriptionDailyCount", 0), QStringLiteral("2"));
    test::typeKeys(line("emdPrescriptionTotalDays", 0), QStringLiteral("5"));
    click(find("emdPrescriptionSave"));
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("POST", "/emd/receiptEmd/savePrescription").empty(); }, 5000));
    // Seeing the request doesn't mean its refusal has been handled. The dialog is judged only
    // after the reply has been taken in, or it would seem open simply because nothing had happened
    // yet.
    EXPECT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(program.ran());
    // No answer has been given to the caller, and the row with its typed count is still there for
    // another try.
    EXPECT_FALSE(answer->isReady());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(all("emdPrescriptionRow").size(), 1);
    EXPECT_EQ(line("emdPrescriptionDailyCount", 0)->text(), QStringLiteral("2"));
}

} // namespace
} // namespace his
