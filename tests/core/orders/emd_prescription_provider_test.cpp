// The e-prescription holder against the loopback stub: the drug loads, the selection, the search
// and the save with the recording stand-in of the fingerprint program.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <QCoroTask>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/programs/companion_programs.h"
#include "core/base/delay_timer.h"
#include "core/orders/code_entries.h"
#include "core/orders/emd_prescription_provider.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "support/delayed_replies.h"
#include "support/record_keys.h"
#include "support/recording_emd_popups.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/recording_program.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::keysOf;
using his::test::StubReply;

namespace {

// The paths are shared by the stub's replies and the request checks. The last one carries the
// visit id "v1" that the tests open the holder with.
constexpr const char* kByDiagnosis = "/emd/receiptEmd/getTabletByDiagnosis";
constexpr const char* kByCategory = "/emd/receiptEmd/tabletsByCategory";
constexpr const char* kCategories = "/emd/receiptEmd/tabletCategories";
constexpr const char* kSave = "/emd/receiptEmd/savePrescription";
constexpr const char* kFinger = "/file/exam/list/base64/v1_finger";

// Builds one drug as the server sends it. An empty mon leaves the Mongolian name out, so the
// international name has to stand in. An empty discount writes the number "isDiscount":0, while
// "true" writes the boolean "tbltIsDiscount" instead. The pack group is ten times the id, so drug
// 3 carries 30 and can be recognised in a row.
std::string drug(int id, const char* mon, const char* inter = "Inter", const char* discount = "") {
    Json d{{"tbltId", id}, {"tbltNameInter", inter}, {"tbltTypeName", "Шахмал"}, {"packGroup", id * 10}};
    if (*mon) d["tbltNameMon"] = mon;
    if (*discount) d["tbltIsDiscount"] = std::string(discount) == "true";
    else d["isDiscount"] = 0;
    return d.dump();
}

// The two drug loads answer in different shapes: this list sits directly under "listTabletModel",
// the category's under "result" and then "content".
std::string diagnosisList(const std::string& drugs) { return R"({"listTabletModel":[)" + drugs + "]}"; }
std::string categoryList(const std::string& drugs) { return R"({"code":"200","result":{"content":[)" + drugs + "]}}"; }

// Stands in for the dialog and counts how often the holder asks the row fields to show their
// messages.
class RecordingView : public EmdPrescriptionView {
public:
    void showRowMessages() override { ++shown; }
    int shown = 0;
};

// Opens the holder on stubbed loads, with recorders in place of popups, toasts and the fingerprint
// program. A typical test signs in, opens, selects drugs, fills the rows and saves, then looks at
// the requests and the popups.
class EmdPrescriptionProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The temporary asset root is set before the program's path is asked for, and the recorder
        // is then installed at that path.
        setAssetRoot(assets.path());
        ASSERT_TRUE(test::RecordingProgram::installAt(Helper::fingerPrintProgram()));
        stub->on("GET", kCategories, StubReply::json(R"({"code":200,"result":[{"categoryId":"3","categoryName":"Зүрх"}]})"));
        stub->on("POST", kByDiagnosis, StubReply::json(diagnosisList(drug(1, "Парацетамол") + "," + drug(2, "Ибупрофен") + "," +
                                                                     drug(3, "Амоксициллин") + "," + drug(4, "Аспирин"))));
        stub->on("POST", kByCategory, StubReply::json(categoryList(drug(7, "Дигоксин"))));
        stub->on("GET", kFinger, StubReply::json(R"([{"name":"f","base64":"QUJD"}])"));
        stub->on("POST", kSave, StubReply::json("{}"));
        providers.makeCurrent();
    }
    void TearDown() override {
        // The holder goes while the view, the providers and the stub are still there. It was given
        // a plain pointer to the view, so it must not outlive it.
        holder.reset();
        setAssetRoot({});
        ServerFixture::TearDown();
    }
    // No value leaves "nationalityId" out of the practitioner, while an empty string sends it
    // empty; the save has to refuse both.
    void signIn(std::optional<std::string> registerNumber) {
        prefs().setLoggedInUser(Json{{"practitionerId", "doc-1"}, {"exp", 4102444800}});
        Json practitioner{{"id", "doc-1"}};
        if (registerNumber) practitioner["nationalityId"] = *registerNumber;
        stub->on("GET", "/main/practitioner/doc-1/full", StubReply::json(practitioner.dump()));
        // Drops the practitioner already loaded. Without this, a test that signs in several times
        // would go on with the register number of an earlier round.
        providers.app().clearLoggedPractitioner();
    }
    // The constructor starts the loads itself, so waiting for the replies is enough to have the
    // drugs and categories in place. Tests that need a load still under way build the holder
    // directly.
    void open(Json data) {
        holder = std::make_unique<EmdPrescriptionCreateProvider>("v1", "УБ99010203", std::move(data), &view);
        ASSERT_TRUE(waitForReplies());
    }
    std::vector<std::int64_t> shownIds() const {
        std::vector<std::int64_t> ids;
        // A drug without an id shows up as -1 and so spoils the comparison instead of being
        // skipped.
        for (const auto& t : holder->tablets()) ids.push_back(t.tbltId.value_or(-1));
        return ids;
    }
    void select(std::initializer_list<int> positions) {
        // The list is copied once, so the positions mean the drugs as shown before the first one
        // is added. at() throws on a position past the end.
        const auto shown = holder->tablets();
        for (int p : positions) holder->addTablet(shown.at(p));
    }
    // Gives each selected row two a day for five days, the two counts a row needs before it can be
    // saved.
    void fillRows() {
        for (int i = 0; i < static_cast<int>(holder->rows().size()); ++i) {
            holder->onChangeDailyCount(i, 2);
            holder->onChangeTotalDays(i, 5);
        }
    }
    // Returns the holder's own result, after waiting for requests that may still be open once the
    // save has returned.
    bool save() {
        const bool saved = QCoro::waitFor(holder->save());
        EXPECT_TRUE(waitForReplies());
        return saved;
    }
    // Picks the texts of one kind in the order shown, so comparing with a one-element list also
    // proves there was no second popup of that kind.
    std::vector<QString> popupTexts(const char* kind) const {
        std::vector<QString> out;
        for (const auto& p : popups.shown)
            if (p.kind == kind) out.push_back(p.text);
        return out;
    }
    // The visit's text holds the code, then " - " and the name; the holder is expected to keep the
    // part before the dash.
    static Json withDiagnosis() { return Json{{"diagnosis", "J06.9 - Acute upper respiratory infection"}}; }

    QTemporaryDir assets;
    test::RecordingProgram program;
    test::RecordingNotifier toasts;
    test::RecordingEmdPopups emdPopups;
    test::RecordingPopupPort popups;
    AppProviders providers;
    RecordingView view;
    // Declared after the view and the providers, so it is destroyed before them even if TearDown
    // is not reached.
    std::unique_ptr<EmdPrescriptionCreateProvider> holder;
};

TEST_F(EmdPrescriptionProviderTest, OpeningWithADiagnosisLoadsThatCodesDrugs) {
    open(withDiagnosis());
    EXPECT_EQ(holder->diagnosis(), "J06.9");
    const auto asked = stub->requestsTo("POST", kByDiagnosis);
    ASSERT_EQ(asked.size(), 1u);
    const Json body = Json::parse(asked[0].body);
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"diagCode", "regNo", "receiptType"}));
    // The receipt type goes out here as the text "1", while the save body carries it as the number
    // 1.
    EXPECT_EQ(body, Json::parse(R"({"diagCode":"J06.9","regNo":"УБ99010203","receiptType":"1"})"));
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{1, 2, 3, 4}));
    ASSERT_EQ(holder->categories().size(), 1u);
    EXPECT_EQ(holder->categories()[0].categoryName, "Зүрх");

    // A code alone is the whole text; none, null or empty load nothing.
    holder.reset();
    open(Json{{"diagnosis", "A00"}});
    EXPECT_EQ(holder->diagnosis(), "A00");
    // Three ways of having no diagnosis: the key absent, null, and an empty text.
    for (const Json& data : {Json::object(), Json{{"diagnosis", nullptr}}, Json{{"diagnosis", ""}}}) {
        // Forgets the requests of the earlier openings, so that an empty list speaks for this one
        // alone.
        stub->clearRequests();
        holder.reset();
        open(data);
        EXPECT_TRUE(stub->requestsTo("POST", kByDiagnosis).empty()) << data.dump();
        EXPECT_TRUE(holder->tablets().empty());
        EXPECT_FALSE(holder->diagnosis());
    }
}

TEST_F(EmdPrescriptionProviderTest, AtMostThreeDrugsAreSelected) {
    open(withDiagnosis());
    select({0, 1, 2});
    ASSERT_EQ(holder->rows().size(), 3u);
    // The fourth drug is refused with a popup, and the three rows stay as they were.
    holder->addTablet(holder->tablets()[3]);
    EXPECT_EQ(popupTexts("error"), std::vector<QString>{"Max_3_tablets"});
    EXPECT_EQ(holder->rows().size(), 3u);
    // Refused at three even for a selected drug.
    holder->addTablet(holder->tablets()[0]);
    EXPECT_EQ(holder->rows().size(), 3u);

    // The argument is a row position, not a drug id: the rows hold 1, 2 and 3, so removing
    // position 1 takes out drug 2 and leaves 1 and 3.
    holder->removeTablet(1);
    ASSERT_EQ(holder->rows().size(), 2u);
    EXPECT_EQ(holder->selectedIds(), (std::set<std::int64_t>{1, 3}));
    // Adding a selected drug unselects it.
    holder->addTablet(holder->tablets()[0]);
    // With two rows left the limit no longer applies, so adding drug 1 again takes it out.
    EXPECT_EQ(holder->selectedIds(), (std::set<std::int64_t>{3}));
    ASSERT_EQ(holder->rows().size(), 1u);
    // A fresh row takes its name, pack group (3 * 10 = 30) and type from the drug, and its counts
    // stay null until they are entered.
    EXPECT_EQ(holder->rows()[0].toJson(),
              Json::parse(R"({"name":"Амоксициллин","desc":null,"packGroup":30,"dailyCount":null,"totalDays":null,)"
                          R"("isDiscount":0,"tbltSize":null,"icdCode":null,"tbltTypeName":"Шахмал","tbltId":3})"));
}

TEST_F(EmdPrescriptionProviderTest, ChoicesThatEmptyOrKeepTheSelection) {
    open(withDiagnosis());
    select({0, 1});
    // Another category keeps the rows and shows the category's drugs.
    QCoro::waitFor(holder->setReceiptType(QStringLiteral("0")));
    // Receipt type "0" drops the rows but leaves the diagnosis and the shown drugs alone; the list
    // changes once a category is chosen.
    EXPECT_TRUE(holder->rows().empty());
    EXPECT_EQ(holder->diagnosis(), "J06.9");
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{1, 2, 3, 4}));
    QCoro::waitFor(holder->setCategory(QStringLiteral("3")));
    // The search text is part of the category request even when it is empty.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kByCategory).at(0).body),
              Json::parse(R"({"category":"3","search":""})"));
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{7}));
    select({0});
    // The next category answers with another drug, so the shown list can change to 8 while the row
    // of drug 7 is still there.
    stub->on("POST", kByCategory, StubReply::json(categoryList(drug(8, "Варфарин"))));
    QCoro::waitFor(holder->setCategory(QStringLiteral("4")));
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{8}));
    EXPECT_EQ(holder->rows().size(), 1u);

    // Back to "1": the rows go again and the diagnosis list comes back.
    QCoro::waitFor(holder->setReceiptType(QStringLiteral("1")));
    EXPECT_TRUE(holder->rows().empty());
    // One request came from opening and one from the return to "1"; the list is loaded again, not
    // remembered.
    EXPECT_EQ(stub->requestsTo("POST", kByDiagnosis).size(), 2u);
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{1, 2, 3, 4}));

    // Another diagnosis empties the rows and loads its code.
    select({0});
    ICD10 entry;
    entry.id = "J20";
    // The code comes in two parts, and the holder must join them: "J20" and ".9" give "J20.9".
    entry.code = {"J20", ".9"};
    // The choice arrives as the record's JSON text, not as a bare code.
    const QString value = QString::fromStdString(entry.toJson().dump());
    QCoro::waitFor(holder->onChangeDiagnose(value));
    EXPECT_TRUE(holder->rows().empty());
    EXPECT_EQ(holder->diagnosis(), "J20.9");
    // The visit's data keeps the whole JSON text, while diagnosis() and the request use the joined
    // code.
    EXPECT_EQ(holder->data()["diagnosis"], value.toStdString());
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kByDiagnosis).back().body)["diagCode"], "J20.9");
    // An empty choice is ignored and the earlier diagnosis stays.
    QCoro::waitFor(holder->onChangeDiagnose(QString()));
    EXPECT_EQ(holder->diagnosis(), "J20.9");
}

TEST_F(EmdPrescriptionProviderTest, SearchRunsHalfASecondAfterTheLastChangeOnMongolianNames) {
    // Created before the holder is opened, so the search delay moves only when the test advances
    // it and no real time has to pass.
    ManualTimers timers;
    // Drug 2 has no Mongolian name, but its international name holds the searched word. If the
    // search looked at that name too, drug 2 would turn up beside drug 1.
    stub->on("POST", kByDiagnosis,
             StubReply::json(diagnosisList(drug(1, "Парацетамол") + "," + drug(2, "", "Парацетамол") + "," +
                                           drug(3, "Ибупрофен"))));
    open(withDiagnosis());
    struct Case {
        const char* text;
        std::vector<std::int64_t> shown;
    };
    // In order: capitals match small letters, a piece from inside the name matches, Latin letters
    // do not match Cyrillic ones, and an empty text brings the whole list back.
    const Case cases[] = {{"ПАРА", {1}}, {"цетамол", {1}}, {"para", {}}, {"", {1, 2, 3}}};
    for (const auto& c : cases) {
        // What the previous round left on the screen must stay there until the delay has run out.
        const auto before = shownIds();
        holder->setSearchText(QString::fromUtf8(c.text));
        timers.advance(std::chrono::milliseconds(499));
        // The second change restarts the delay. At the next check 998 ms have passed since the
        // first change but 499 since the last, so nothing may happen; one more millisecond
        // completes the 500.
        holder->setSearchText(QString::fromUtf8(c.text));
        timers.advance(std::chrono::milliseconds(499));
        EXPECT_EQ(shownIds(), before) << "before the delay: " << c.text;
        timers.advance(std::chrono::milliseconds(1));
        EXPECT_EQ(shownIds(), c.shown) << c.text;
    }
    // Under a diagnosis the search filters the drugs already loaded and does not ask the server
    // for a category.
    EXPECT_TRUE(stub->requestsTo("POST", kByCategory).empty());
}

TEST_F(EmdPrescriptionProviderTest, SaveSendsTheBodyKeyForKeyAfterTheFingerprint) {
    signIn("ЭМ80010101");
    // Replaces the usual drugs before opening. The first has the boolean discount, which must
    // become the number 1; the second has no Mongolian name, so its row must be called
    // "Ibuprofen".
    stub->on("POST", kByDiagnosis, StubReply::json(diagnosisList(drug(1, "Парацетамол", "Paracetamol", "true") + "," +
                                                                 drug(2, "", "Ibuprofen"))));
    Json data = withDiagnosis();
    // A note that is a list is joined with a comma and a space in the body's "desc".
    data["note"] = Json::array({"Халуунтай", "ханиалгатай"});
    data["pulse"] = 72;
    data["maxPressure"] = 120.5;
    open(std::move(data));
    select({0, 1});
    fillRows();
    EXPECT_TRUE(save());
    EXPECT_EQ(program.arguments(), QStringList{QStringLiteral("finger://") + url("/file/exam/upload64/v1_finger")});
    const auto sent = stub->requestsTo("POST", kSave);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"receiptType", "receiptDiag", "desc", "doctorRegno",
                                                      "prescriptionType", "patient", "doctor", "survey", "tablets"}));
    EXPECT_EQ(body["receiptType"], 1);
    EXPECT_EQ(body["receiptDiag"], "J06.9");
    EXPECT_EQ(body["desc"], "Халуунтай, ханиалгатай");
    EXPECT_EQ(body["doctorRegno"], "ЭМ80010101");
    EXPECT_EQ(body["prescriptionType"], 1);
    // The patient's image is the one read back after the capture; the doctor's side has the
    // register number and an empty image.
    EXPECT_EQ(body["patient"], Json::parse(R"({"regNo":"УБ99010203","fingerImage":"QUJD"})"));
    EXPECT_EQ(body["doctor"], Json::parse(R"({"regNo":"ЭМ80010101","fingerImage":""})"));
    // The survey carries its twelve keys whatever the visit's data holds. The two values given
    // above go through as numbers, and the checked ones that were not given are null.
    EXPECT_EQ(keysOf(body["survey"]), (std::vector<std::string>{"heigth", "weigth", "waist", "breath", "temp", "saturatsi",
                                                                "sugar", "cholesterol", "pulse", "maxPressure",
                                                                "minPressure", "smoke"}));
    EXPECT_EQ(body["survey"]["pulse"], 72);
    EXPECT_EQ(body["survey"]["maxPressure"], 120.5);
    EXPECT_TRUE(body["survey"]["minPressure"].is_null());
    EXPECT_TRUE(body["survey"]["heigth"].is_null());
    ASSERT_EQ(body["tablets"].size(), 2u);
    EXPECT_EQ(body["tablets"][0],
              Json::parse(R"({"name":"Парацетамол","desc":null,"packGroup":10,"dailyCount":2,"totalDays":5,)"
                          R"("isDiscount":1,"tbltSize":null,"icdCode":null,"tbltTypeName":"Шахмал","tbltId":1})"));
    EXPECT_EQ(body["tablets"][1]["name"], "Ibuprofen");
    EXPECT_EQ(popupTexts("success"), std::vector<QString>{"Successfully_saved"});
    // The fingerprint is written to no log line.
    for (const auto* lines : {&out, &err})
        for (const auto& line : *lines) EXPECT_EQ(line.find("QUJD"), std::string::npos) << line;

    // A chosen prescription type and receipt type "0" go out as numbers; a text note as it is.
    popups.shown.clear();
    holder->setPrescriptionType(QStringLiteral("3"));
    QCoro::waitFor(holder->setReceiptType(QStringLiteral("0")));
    QCoro::waitFor(holder->setCategory(QStringLiteral("3")));
    // The change to "0" emptied the two earlier rows, so the category's first drug, 7, is the
    // single row of this save.
    select({0});
    fillRows();
    // The refusal carries a message of its own, which the popup must show unchanged.
    stub->on("POST", kSave, StubReply::json(R"({"message":"Жор давхардсан"})", 400));
    EXPECT_FALSE(save());
    const Json refused = Json::parse(stub->requestsTo("POST", kSave).back().body);
    EXPECT_EQ(refused["receiptType"], 0);
    EXPECT_EQ(refused["prescriptionType"], 3);
    EXPECT_EQ(refused["tablets"][0]["tbltId"], 7);
    // A refusal keeps everything entered.
    EXPECT_EQ(popupTexts("error"), std::vector<QString>{"Жор давхардсан"});
    EXPECT_EQ(holder->rows().size(), 1u);
    // The saving mark has to be cleared after a refusal too, or the holder would still count as
    // busy.
    EXPECT_FALSE(holder->isSaving());
}

TEST_F(EmdPrescriptionProviderTest, SaveStopsBeforeTheFingerprintProgram) {
    // One way for a save to be stopped: rows is how many drugs are added after opening, and
    // counted tells whether the rows get both of their counts.
    struct Case {
        const char* name;
        std::optional<std::string> doctorRegNo;
        Json data;
        int rows;
        bool counted;
        const char* popup;  // nullptr: the row fields show their messages
    };
    const Json diagnosed = withDiagnosis();
    // Three visits that have a diagnosis but hold a value of a kind the body cannot take: a note
    // that is a number, a pulse that is text, and a note list holding a number.
    Json numberNote = withDiagnosis();
    numberNote["note"] = 5;
    Json textPulse = withDiagnosis();
    textPulse["pulse"] = "72";
    Json listOfNumbers = withDiagnosis();
    listOfNumbers["note"] = Json::array({1});
    // The case without a diagnosis has 0 rows because the loop selects a category drug for it. The
    // other cases take their drugs from the diagnosis list.
    const Case cases[] = {
        {"no register number", std::nullopt, diagnosed, 1, true, "Please_configure_the_nationality_id"},
        {"empty register number", std::string(), diagnosed, 1, true, "Please_configure_the_nationality_id"},
        {"no diagnosis", "ЭМ1", Json::object(), 0, true, "Please_select_diagnosis"},
        {"a note that is a number", "ЭМ1", numberNote, 1, true, "Visit_data_cannot_be_sent"},
        {"a note list of numbers", "ЭМ1", listOfNumbers, 1, true, "Visit_data_cannot_be_sent"},
        {"a pulse that is text", "ЭМ1", textPulse, 1, true, "Visit_data_cannot_be_sent"},
        {"no rows", "ЭМ1", diagnosed, 0, true, "Please_select_tablets"},
        {"a row without counts", "ЭМ1", diagnosed, 2, false, nullptr},
    };
    for (const auto& c : cases) {
        // Signing in comes before opening, so each round starts with its own practitioner and a
        // new holder, and nothing entered earlier carries over.
        signIn(c.doctorRegNo);
        holder.reset();
        popups.shown.clear();
        view.shown = 0;
        open(c.data);
        if (!c.data.contains("diagnosis")) {
            // Drugs of a category under "0": still no diagnosis.
            QCoro::waitFor(holder->setReceiptType(QStringLiteral("0")));
            QCoro::waitFor(holder->setCategory(QStringLiteral("3")));
            select({0});
            fillRows();
        }
        for (int i = 0; i < c.rows; ++i) holder->addTablet(holder->tablets()[i]);
        // In the uncounted case the first of two rows gets a daily count but no days, and the
        // second gets nothing.
        if (c.counted) fillRows();
        else holder->onChangeDailyCount(0, 2);
        EXPECT_FALSE(save()) << c.name;
        EXPECT_EQ(popupTexts("error"), c.popup ? std::vector<QString>{c.popup} : std::vector<QString>{}) << c.name;
        // Incomplete rows are reported through the view, once for the whole save and not once for
        // each row, and without a popup.
        EXPECT_EQ(view.shown, c.popup ? 0 : 1) << c.name;
        // The checks come before the capture, so the patient is not asked for a finger when the
        // save cannot go on.
        EXPECT_FALSE(program.ran()) << c.name;
        EXPECT_TRUE(stub->requestsTo("POST", kSave).empty()) << c.name;
    }
}

TEST_F(EmdPrescriptionProviderTest, AFailedCaptureSendsNothing) {
    signIn("ЭМ1");
    // A non-zero exit code counts as a failed capture. The program has run by then, but no body is
    // posted, no popup is shown by the save, and the holder is free again.
    program.setExitCode(1);
    open(withDiagnosis());
    select({0});
    fillRows();
    EXPECT_FALSE(save());
    EXPECT_TRUE(program.ran());
    EXPECT_TRUE(stub->requestsTo("POST", kSave).empty());
    EXPECT_TRUE(popups.shown.empty());
    EXPECT_FALSE(holder->isSaving());
}

TEST_F(EmdPrescriptionProviderTest, ACategoryChoiceOvertakesASlowDiagnosisLoad) {
    // The count is shared between the stub's reply and the test, and atomic so that both may touch
    // it from different threads.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kByDiagnosis, test::slowFirstReply(diagnosisList(drug(1, "Парацетамол")), diagnosisList(""), calls));
    // Built directly, because open() would wait for the slow reply and the category could no
    // longer overtake it.
    holder = std::make_unique<EmdPrescriptionCreateProvider>("v1", "УБ1", withDiagnosis(), &view);
    auto category = holder->setCategory(QStringLiteral("3"));
    ASSERT_TRUE(waitForReplies());
    // Waits for both sides, the diagnosis request having been answered and the category load
    // having finished, for at most five seconds.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1 && category.isReady(); }, 5000));
    // The late reply holds drug 1; it must not replace drug 7 of the newer choice.
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{7}));
}

TEST_F(EmdPrescriptionProviderTest, AClosedDialogTakesNoLateReply) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kByDiagnosis, test::slowFirstReply(diagnosisList(drug(1, "Парацетамол")), diagnosisList(""), calls));
    holder = std::make_unique<EmdPrescriptionCreateProvider>("v1", "УБ1", withDiagnosis(), &view);
    // The holder is destroyed with its first load still open. The reply must then find nothing to
    // write to.
    holder.reset();
    EXPECT_TRUE(waitForReplies());
    // Proves that the request did reach the stub, so there really was a reply left without a
    // holder.
    EXPECT_EQ(calls->load(), 1);
}

} // namespace
