// The stay's insurance widgets offscreen over the stub: the seal card's three states and its
// reread after the dialog, the insurance dialog's inputs, layer and buttons by the stay's state
// and its seal answer, the service history with and without a patient, and the approvals.
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/base/json.h"
#include "core/inpatient/ipd_patient_details_provider.h"
#include "core/store/option_lists.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/key_typing.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/shown_dialog.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/text_controller.h"
#include "ui/inpatient/insurance_dialogs.h"
#include "ui/theme/insurance_seal_palette.h"

using namespace his;
using his::test::StubReply;

namespace insurance_dialogs_test {

// The ids tie the replies together: the visit v-1 is the key of the claim line's path, and the
// patient's nationalityId ends the path of the approval list.
constexpr const char* kStay = R"({"id":"adm-1","voided":false,"status":"ADMITTED","visitId":"v-1","baseType":"IPD",
    "patient":{"id":"p-1","voided":false,"nationalityId":"АБ99010203","name":[{"firstName":"Bat","lastName":"Dorj"}]},
    "practitioner":{"id":"doc-2","voided":false,"nationalityId":"УБ70010101"}})";
// The price row matches the claim line by serviceId 20130 and drgCode K35. The shares add up:
// 850000 and 150000 make 1000000.
constexpr const char* kCostRow =
    R"({"data":[{"serviceId":20130,"drgCode":"K35","amountHi":850000,"amountCit":150000,"amountTotal":1000000}],"totalCount":1})";

template <class D> D* shownDialog() { return test::shownDialog<D>(); }

// Stands in for the fingerprint reader. It answers at once with a fixed text whatever it is asked,
// so sealing needs no device and no wait.
class FixedFingerprint final : public FingerprintSource {
public:
    QCoro::Task<std::optional<std::string>> capture(std::string) override { co_return std::optional<std::string>("QUJD"); }
};

// Opens the insurance dialogs by way of a registry, as the program does, over a shown window and
// the stub. The dialogs' answers are tasks that end when a dialog closes, so the fixture keeps the
// pending one while a test works on the dialog.
class InsuranceDialogsTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        test::DialogWindowFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        AppSolidButton::setPauseMs(0);
        showWindow(QSize(1280, 800));
        providers_.makeCurrent();
        // The signed-in user is doc-1, whose full record is stubbed next, while the stay names
        // doc-2 as its practitioner; the two stay distinct.
        prefs().setLoggedInUser(Json::parse(R"({"practitionerId":"doc-1","exp":4102444800})"));
        stub->on("GET", "/main/practitioner/doc-1/full", StubReply::json(R"({"id":"doc-1","nationalityId":"УБ85031412"})"));
        stub->on("POST", "/emd/emd/getHicsCostList", StubReply::json(kCostRow));
        // Must come before any openOver, which finds a dialog by the name registered here.
        registerInsuranceDialogs(registry_);
    }
    void TearDown() override {
        // Looks through all widgets and not just the top-level ones, so a surface placed inside
        // the window is left as well.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* surface = qobject_cast<ModalSurface*>(w); surface && surface->isVisible()) surface->leave();
        test::settle();
        // The pause is shared by all buttons of the process, so the zero from SetUp must not reach
        // other tests.
        AppSolidButton::setPauseMs(1000);
        test::DialogWindowFixture::TearDown();
    }
    // Builds a claim line in one of its states. The seal is told by the presence of
    // parentServiceNumber, so an unsealed line lacks the key altogether instead of holding a
    // blank.
    static Json claimLine(bool sealed, bool complete = false) {
        Json line = Json::parse(R"({"id":"e1","voided":false,"visitId":"v-1","drgCode":"K35","hicsServiceId":20130,
            "icdCode":"K35.8","icd9Code":"47.0","icd9Name":"Appendectomy","freeTypeId":3,"abcType":"B","description":"Filed"})");
        if (sealed) line["parentServiceNumber"] = "SN-1";
        line["isComplete"] = complete;
        return line;
    }
    // Opens the insurance dialog for a stay and returns it after its first loading, or null if it
    // did not appear, which callers must check. The new answer replaces the stored one, so a test
    // that opens a second dialog leaves the first beforehand.
    IpdInsuranceInfoDialog* openInsurance(Json stay, std::optional<Json> line) {
        Json arguments = Json::object();
        arguments["admission"] = std::move(stay);
        // Without a line the key is left out, which is how a stay with no claim so far reaches the
        // dialog.
        if (line) arguments["emdDiagnosis"] = *line;
        answer_.emplace(registry_.openOver(window_.get(), inpatient_dialogs::kIpdInsuranceInfo, arguments));
        auto* dialog = shownDialog<IpdInsuranceInfoDialog>();
        // A timeout is not reported here; it shows in the checks of the calling test.
        if (dialog) (void)test::waitFor([&] { return !dialog->state().isLoading(); }, 3000);
        return dialog;
    }

    AppProviders providers_;
    DialogRegistry registry_;
    // Optional because there is no task until a dialog is opened; emplace then builds it in place.
    std::optional<QCoro::Task<std::optional<bool>>> answer_;
    test::RecordingNotifier toasts_;
};

TEST_F(InsuranceDialogsTest, TheCardShowsTheSealStateAndRereadsTheClaimLineWhenItsDialogCloses) {
    // The red flag picks the expected palette colour, so text and colour are checked as a pair for
    // each state.
    struct Case {
        const char* name;
        StubReply line;
        const char* text;
        bool red;
    };
    // A missing line, answered with 404, must look the same as a line without a seal: both invite
    // the user to create one. Completion changes the text again but keeps the sealed colour.
    const Case cases[] = {
        {"no claim line", StubReply::json("{}", 404), "Битүүмж үүсгэх", true},
        {"not sealed", StubReply::json(claimLine(false).dump()), "Битүүмж үүсгэх", true},
        {"sealed", StubReply::json(claimLine(true).dump()), "Битүүмж үүссэн", false},
        {"sealed and complete", StubReply::json(claimLine(true, true).dump()), "Битүүмж хаагдсан", false},
    };
    stub->on("GET", "/ipd/admission/adm-1", StubReply::json(kStay));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registering the same path again replaces the reply of the round before.
        stub->on("GET", "/emd/emdDiagnosis/v-1", c.line);
        IPDPatientDetailsProvider provider("adm-1");
        // The card takes its state from the provider, so the stay and its line have to be loaded
        // before the card is built.
        QCoro::waitFor(provider.getAdmission());
        IpdInsuranceCard card(provider, window_.get());
        card.show();
        EXPECT_EQ(card.text(), translate(c.text));
        EXPECT_EQ(card.height(), IpdInsuranceCard::kHeight);
        EXPECT_EQ(card.fillColor().rgba(),
                  QColor::fromRgba(c.red ? theme::insuranceSeal::unsealed : theme::insuranceSeal::sealed).rgba());
    }

    // The dialog closes without a change, yet the line is read again: the server sealed it meanwhile.
    stub->on("GET", "/emd/emdDiagnosis/v-1", StubReply::json(claimLine(false).dump()));
    IPDPatientDetailsProvider provider("adm-1");
    QCoro::waitFor(provider.getAdmission());
    // Declared after the provider, the card is destroyed before it, which matters because it works
    // on that object.
    IpdInsuranceCard card(provider, window_.get());
    card.show();
    // Loading has already read the line, so the count is taken here and the last check asks for
    // exactly one more.
    const std::size_t reads = stub->requestsTo("GET", "/emd/emdDiagnosis/v-1").size();
    QTest::mouseClick(&card, Qt::LeftButton);
    auto* dialog = shownDialog<IpdInsuranceInfoDialog>();
    ASSERT_NE(dialog, nullptr);
    // The reply changes while the dialog is open. Neither the card nor the dialog is told of it,
    // so the new text can come only from a fresh read after the close.
    stub->on("GET", "/emd/emdDiagnosis/v-1", StubReply::json(claimLine(true).dump()));
    dialog->leave();
    ASSERT_TRUE(test::waitFor([&] { return card.text() == translate("Битүүмж үүссэн"); }, 3000));
    EXPECT_EQ(stub->requestsTo("GET", "/emd/emdDiagnosis/v-1").size(), reads + 1);
}

TEST_F(InsuranceDialogsTest, ASealedStayShowsItsClaimLineWithEveryInputDisabled) {
    // The sealed line alone decides the disabled inputs here, as the stay itself is still
    // ADMITTED.
    auto* dialog = openInsurance(Json::parse(kStay), claimLine(true));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->categoryField()->dropdownEnabled());
    EXPECT_FALSE(dialog->complexityField()->dropdownEnabled());
    EXPECT_FALSE(dialog->drgField()->isEnabled());
    EXPECT_FALSE(dialog->fromSubTypeField()->isEnabled());
    EXPECT_FALSE(dialog->toSubTypeField()->isEnabled());
    EXPECT_FALSE(dialog->drgListButton()->isEnabled());
    // The line's freeTypeId is 3, and the entry at index 3 of the type list gives the label. The B
    // below is its abcType, and SN-1 its parentServiceNumber.
    EXPECT_EQ(dialog->categoryField()->shownText(), insuranceTypes()[3].label);
    EXPECT_EQ(dialog->complexityField()->shownText(), "B");
    EXPECT_EQ(dialog->shownText("Emd_service_number"), "SN-1");
    EXPECT_EQ(dialog->shownText("Description"), "Filed");
    // The amounts are not part of the claim line; they come from the cost request and are shown
    // grouped, so 850000 reads 850,000 with the currency sign.
    EXPECT_EQ(dialog->shownText("Даатгалаас"), "850,000₮");
    EXPECT_EQ(dialog->shownText("Эмчлүүлэгчээс"), "150,000₮");
    // The check box is live but a press changes nothing.
    ASSERT_TRUE(dialog->insuredBox()->isEnabled());
    // The box must be enabled for this to prove anything, since a disabled one would ignore the
    // click anyway. Box and state are both read afterwards, as either could change without the
    // other.
    QTest::mouseClick(dialog->insuredBox(), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(dialog->insuredBox()->value());
    EXPECT_TRUE(dialog->state().isInsured());
    EXPECT_NE(dialog->button("Битүүмж цуцлах"), nullptr);
    // button() gives null for a button that is not offered. Creating and cancelling a seal exclude
    // each other, so one is found and the other is not.
    EXPECT_EQ(dialog->button("Битүүмж үүсгэх"), nullptr);
    EXPECT_NE(dialog->button("Emd_approval_list"), nullptr);
}

TEST_F(InsuranceDialogsTest, TheLoadingLayerCoversOnlyTheFormUntilTheCostArrives) {
    StubReply slow = StubReply::json(kCostRow);
    // The delay keeps the request open long enough for the layer to be seen; with an immediate
    // reply it could be gone before the first poll.
    slow.delay = std::chrono::milliseconds(300);
    stub->on("POST", "/emd/emd/getHicsCostList", slow);
    Json arguments = Json::object();
    arguments["admission"] = Json::parse(kStay);
    arguments["emdDiagnosis"] = claimLine(true);
    // Opened directly and not through openInsurance, which returns only after the loading is over
    // and would miss the layer.
    auto answer = registry_.openOver(window_.get(), inpatient_dialogs::kIpdInsuranceInfo, arguments);
    auto* dialog = shownDialog<IpdInsuranceInfoDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return dialog->loadingLayer()->isVisible(); }, 2000));
    EXPECT_EQ(dialog->loadingLayer()->parentWidget(), dialog->form());
    // A child's geometry is given in its parent's coordinates, so covering the form fully means
    // equalling its rect, which starts at 0,0. The dialog's buttons lie outside that area.
    EXPECT_EQ(dialog->loadingLayer()->geometry(), dialog->form()->rect());
    ASSERT_TRUE(test::waitFor([&] { return !dialog->loadingLayer()->isVisible(); }, 3000));
    EXPECT_EQ(dialog->shownText("Даатгалаас"), "850,000₮");
}

TEST_F(InsuranceDialogsTest, TheInsuredFlagAndTheStatusChooseTheInputsAndTheButtons) {
    // With no claim line the stay starts as insured, so the inputs are open and both the approval
    // and the seal are offered.
    auto* dialog = openInsurance(Json::parse(kStay), std::nullopt);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->drgField()->isEnabled());
    EXPECT_NE(dialog->button("Заалт үүсгэх"), nullptr);
    EXPECT_NE(dialog->button("Битүүмж үүсгэх"), nullptr);
    // Here the click does switch the flag, unlike on a sealed stay, and the inputs and the two
    // claim buttons follow it.
    QTest::mouseClick(dialog->insuredBox(), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(dialog->state().isInsured());
    EXPECT_FALSE(dialog->categoryField()->dropdownEnabled());
    EXPECT_FALSE(dialog->drgField()->isEnabled());
    EXPECT_FALSE(dialog->fromSubTypeField()->isEnabled());
    EXPECT_FALSE(dialog->complexityField()->dropdownEnabled());
    EXPECT_EQ(dialog->button("Заалт үүсгэх"), nullptr);
    EXPECT_EQ(dialog->button("Битүүмж үүсгэх"), nullptr);
    EXPECT_NE(dialog->button("Emd_approval_list"), nullptr) << "the approval list stays";
    // The first dialog has to go before the next is opened: the search by type takes a shown
    // dialog, and the fixture holds one answer at a time.
    dialog->leave();
    test::settle();

    Json discharged = Json::parse(kStay);
    discharged["status"] = "DISCHARGED";
    auto* closed = openInsurance(discharged, std::nullopt);
    ASSERT_NE(closed, nullptr);
    // The stay counts as insured here, so it is the status alone that takes both buttons away.
    EXPECT_EQ(closed->button("Заалт үүсгэх"), nullptr);
    EXPECT_EQ(closed->button("Битүүмж үүсгэх"), nullptr);
    closed->leave();
    test::settle();
    // The same discharged stay with a sealed line: the status blocks a new seal but not the
    // cancelling of one that exists.
    auto* sealed = openInsurance(discharged, claimLine(true));
    ASSERT_NE(sealed, nullptr);
    EXPECT_NE(sealed->button("Битүүмж цуцлах"), nullptr) << "offered for any sealed stay";
}

TEST_F(InsuranceDialogsTest, ADoneSealClosesTheDialogWithTrueARefusalKeepsIt) {
    FixedFingerprint finger;
    // The refusal is a code inside the reply's body, and no error status is given, so the dialog
    // has to read the body to tell refusal from success.
    stub->on("POST", "/emd/emd/saveService", StubReply::json(R"({"code":"400","description":"Refused"})"));
    auto* dialog = openInsurance(Json::parse(kStay), std::nullopt);
    // Taken after openInsurance, which fills the optional; before that there is no task to refer
    // to.
    auto& answer = *answer_;
    ASSERT_NE(dialog, nullptr);
    // Replaces the reader before the seal button is pressed, since sealing asks for a fingerprint.
    dialog->state().setFingerprints(&finger);
    // Chooses the group and subtype, as picking an entry in the list would. K35 and 20130 are the
    // values of the stubbed price row, so a cost is in place when the seal is sent.
    QCoro::waitFor(dialog->state().getHicsCost(QStringLiteral(R"({"drgcode":"K35","hssubtypecode":"20130"})")));
    QTest::mouseClick(dialog->button("Битүүмж үүсгэх"), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", "/emd/emd/saveService").size() == 1; }, 3000));
    // The request is seen first and the end of loading second. Asked the other way round, the
    // check could pass before the saving had begun.
    ASSERT_TRUE(test::waitFor([&] { return !dialog->state().isLoading(); }, 3000));
    test::settle();
    EXPECT_TRUE(dialog->isVisible()) << "a refusal keeps the dialog";
    EXPECT_FALSE(answer.isReady());
    // Closes whatever the refusal put on top, such as a message, and spares the dialog itself,
    // which would otherwise end its answer here.
    for (QWidget* w : QApplication::allWidgets())
        if (w != dialog && qobject_cast<ModalSurface*>(w) && w->isVisible()) qobject_cast<ModalSurface*>(w)->leave();
    test::settle();

    stub->on("POST", "/emd/emd/saveService", StubReply::json(R"({"code":"200"})"));
    QTest::mouseClick(dialog->button("Битүүмж үүсгэх"), Qt::LeftButton);
    // The second press meets a reply with code 200. The pending answer becoming ready is the sign
    // that the dialog closed by itself.
    ASSERT_TRUE(test::waitFor([&] { return answer.isReady(); }, 3000));
    // Waiting uses up the task, so it is moved in and not read again afterwards.
    EXPECT_EQ(QCoro::waitFor(std::move(answer)), std::optional<bool>(true));
}

TEST_F(InsuranceDialogsTest, TheHistoryOfAKnownPatientHasNoCancelColumnLookingOneUpHasIt) {
    // The older entry comes first in the reply and the newer one last, so the order seen below
    // must come from sorting by createdDate. The older one also carries two exams, the newer one
    // none.
    stub->on("GET", "/emd/emd/getPatientData/AB99112233", StubReply::json(R"({"result":{"patientFirstname":"Bat",
        "patientLastname":"Dorj","patientRegno":"AB99112233","details":[
        {"serviceId":1,"serviceNumber":"old","createdDate":"2023-02-01T10:00:00","status":"Тусламж үйлчилгээг авч байна.",
         "listExamCode":[{"examName":"X-ray","examCode":"R1"},{"examName":"CT","examCode":"R2"}]},
        {"serviceId":1,"serviceNumber":"new","createdDate":"2024-05-01T10:00:00","status":"Тусламж үйлчилгээг авсан байна."}]}})"));
    // Searches the header texts instead of a fixed position, because the two forms of the dialog
    // differ in their columns.
    const auto hasCancel = [](EmdPatientInfoDialog* d) {
        for (int s = 0; s < d->table()->model().columnCount(); ++s)
            if (d->table()->model().headerData(s, Qt::Horizontal, Qt::DisplayRole).toString() == QLatin1String("Cancel"))
                return true;
        return false;
    };
    Json arguments = Json::object();
    // A patient among the arguments makes this the history of a known person: it loads without a
    // search, and there is no field for a register number.
    arguments["patient"] = Json::parse(R"({"id":"p1","voided":false,"nationalityId":"AB99112233"})");
    arguments["dismissible"] = true;
    auto known = registry_.openOver(window_.get(), orders_dialogs::kEmdPatientInfo, arguments);
    auto* dialog = shownDialog<EmdPatientInfoDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return dialog->state().shownDetails().size() == 2; }, 3000));
    EXPECT_EQ(dialog->state().shownDetails().front().serviceNumber, "new") << "newest first";
    EXPECT_TRUE(dialog->hasPatient());
    EXPECT_EQ(dialog->registerField(), nullptr);
    EXPECT_FALSE(hasCancel(dialog));
    EXPECT_EQ(dialog->table()->holder().groupBy(), std::optional<QString>(QStringLiteral("Equipment")));
    EXPECT_EQ(dialog->width() > 0, true);
    dialog->leave();
    // Closing ends the task with an empty answer, which tests as false.
    EXPECT_FALSE(QCoro::waitFor(std::move(known))) << "the history answers nothing";

    // Empty arguments turn the same dialog into a lookup, with the register field and the cancel
    // column.
    auto looked = registry_.openOver(window_.get(), orders_dialogs::kEmdPatientInfo, Json::object());
    auto* lookup = shownDialog<EmdPatientInfoDialog>();
    ASSERT_NE(lookup, nullptr);
    ASSERT_NE(lookup->registerField(), nullptr);
    EXPECT_TRUE(hasCancel(lookup));
    QLineEdit* input = lookup->registerField()->findChild<QLineEdit*>();
    ASSERT_NE(input, nullptr);
    // The keys are typed one by one, as the limits apply to input as it is entered, and the field
    // needs the focus for that.
    input->setFocus();
    test::typeKeys(input, QStringLiteral("АБВ"));
    EXPECT_EQ(input->text(), "АБ") << "a third letter is not taken";
    test::typeKeys(input, QStringLiteral("123456789"));
    // Two letters and eight digits fill the field. Of the nine digits typed, 1 to 8 are kept and
    // the 9 is dropped.
    EXPECT_EQ(input->text(), "АБ12345678") << "a ninth digit is not taken";
    input->clear();
    // The number goes straight into the state, in Latin letters, because the stubbed path ends in
    // the Latin AB99112233; the letters typed above were Cyrillic and would lead to another path.
    lookup->state().setRegisterNumber(QStringLiteral("AB99112233"));
    QTest::mouseClick(lookup->searchButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return lookup->state().shownDetails().size() == 2; }, 3000));
    // At least two and not exactly two, since the table is grouped and may show more rows than
    // there are entries.
    EXPECT_TRUE(test::waitFor([&] { return lookup->table()->model().rowCount() >= 2; }, 3000));
}

TEST_F(InsuranceDialogsTest, TheApprovalsOfThePatientInTheirTable) {
    stub->on("GET", "/emd/emd/getApprovalList/АБ99010203", StubReply::json(R"({"data":[
        {"id":"z1","toServiceName":"Inpatient care","approvalDesc":"Needs surgery","approvalDate":"2024-05-01T10:00:00"}],"totalCount":1})"));
    Json arguments = Json::object();
    // The patient alone is passed on; its nationalityId completes the path stubbed above.
    arguments["patient"] = Json::parse(kStay)["patient"];
    auto answer = registry_.openOver(window_.get(), inpatient_dialogs::kEmdApprovalList, arguments);
    auto* dialog = shownDialog<EmdApprovalListDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return dialog->table()->model().rowCount() == 1; }, 3000));
    EXPECT_EQ(dialog->table()->model().data(dialog->table()->model().index(0, 0), Qt::DisplayRole).toString(), "Inpatient care");
    // The date 2024-05-01T10:00:00 appears with a space for the T and without its seconds.
    EXPECT_EQ(dialog->table()->model().data(dialog->table()->model().index(0, 2), Qt::DisplayRole).toString(),
              "2024-05-01 10:00");
}

TEST_F(InsuranceDialogsTest, TheApprovalAsksTheNoteFilesTheClaimLineThenAsksTheApproval) {
    // This path, with its trailing slash and no visit, creates a line. The dialog was opened
    // without one, so the approval has to file it first.
    stub->on("POST", "/emd/emdDiagnosis/", StubReply::json(R"({"id":"e9","voided":false,"visitId":"v-1"})"));
    stub->on("POST", "/emd/emd/setApproval", StubReply::json(R"({"code":"200","description":"Approved","approvalCode":"ZL-1"})"));
    auto* dialog = openInsurance(Json::parse(kStay), std::nullopt);
    ASSERT_NE(dialog, nullptr);
    // Sets the group and its cost before the approval is asked, as in the seal test.
    QCoro::waitFor(dialog->state().getHicsCost(QStringLiteral(R"({"drgcode":"K35","hssubtypecode":"20130"})")));
    QTest::mouseClick(dialog->button("Заалт үүсгэх"), Qt::LeftButton);
    QWidget* note = nullptr;
    // The note dialog is found by its object name, and the poll keeps the widget for the steps
    // after it. It may appear some time after the click.
    ASSERT_TRUE(test::waitFor([&] {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("noteInputDialog") && w->isVisible()) note = w;
        return note != nullptr;
    }, 3000));
    auto* field = note->findChild<AppFormField*>(QStringLiteral("noteField"));
    ASSERT_NE(field, nullptr);
    field->editor()->setText(QStringLiteral("Surgery is needed for the patient, as the doctor found"));
    QTest::mouseClick(note->findChild<QWidget*>(QStringLiteral("noteDialogSave")), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", "/emd/emd/setApproval").size() == 1; }, 3000));
    // No wait is needed: filing precedes the approval, so once the approval has been sent, the one
    // claim line must already be recorded.
    EXPECT_EQ(stub->requestsTo("POST", "/emd/emdDiagnosis/").size(), 1u);
    // The request being seen does not mean its reply has been handled, so the stored approval is
    // waited for on its own.
    ASSERT_TRUE(test::waitFor([&] { return dialog->state().approval().has_value(); }, 3000));
    // An approval leaves the dialog open, whereas a completed seal closes it.
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace insurance_dialogs_test
