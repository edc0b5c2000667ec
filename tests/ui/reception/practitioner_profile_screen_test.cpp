// The practitioner profile's widgets over the stub: the four cards with their columns by id, the
// package chips, the delete buttons, the signature upload through the file picker, the page
// without a logged user, and the settings card: every default, the colour pick that saves at
// once, the printer chooser, the TDB terminal buttons, typing without saving, a hidden number.
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/json_parse.h"
#include "core/net/picture_cache.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/picture_language.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/scripted_file_picker.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_color_picker.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/custom_expansion_panel.h"
#include "ui/common/platform_choosers.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/reception/local_config.h"
#include "ui/reception/practitioner_profile_screen.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

class ScriptedPrinterChooser : public PrinterChooser {
public:
    // Takes the front answer and removes it. With the queue empty the result is nullopt, the same
    // as a queued "nothing chosen", so a test that forgets to queue an answer gets no printer
    // rather than a hang. The coroutine has nothing to await and finishes in one go.
    QCoro::Task<std::optional<QString>> choosePrinter(QWidget*) override {
        ++asked;
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }
    std::deque<std::optional<QString>> answers;
    int asked = 0;
};

// Returns the numbers in the order in which the table holds its columns, unsorted. An expected {0,
// 1, 3, 2} therefore checks the arrangement as well as the set.
std::vector<int> columnIds(AppTable* table) {
    std::vector<int> ids;
    for (const NumberedColumn& c : table->holder().meta().columns) ids.push_back(c.number);
    return ids;
}

// A failed ASSERT leaves only this helper, not the calling test: a null widget is reported and the
// caller goes on with its next line. settle() lets the work started by the click run before the
// caller looks at the result.
void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
    test::settle();
}

} // namespace HIS_LOCAL

// Holds the page and its scripted ports. The ports are plain members, so they are destroyed after
// TearDown and are still there while the window is taken down.
class PractitionerProfileScreenTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // A fresh folder for each test, so a picture cached by another run cannot hide the 404
        // replies below.
        PictureCache::setFolder(cacheDir.path());
        auto chooser = std::make_unique<HIS_LOCAL::ScriptedPrinterChooser>();
        // Kept to queue answers later; the chooser itself is owned through setPrinterChooser and
        // must not be used once TearDown has replaced it with null.
        printers = chooser.get();
        setPrinterChooser(std::move(chooser));
        // The id becomes part of the request path, /main/practitioner/pr-1/full, so it has to
        // match the stubs and be stored before open().
        prefs().setLoggedInUser(Json{{"practitionerId", "pr-1"}});
        stub->on("GET", "/main/practitioner/pr-1/full",
                 StubReply::json(R"({"id":"pr-1","code":"DR-101","imagePath":"photo.png","signatureImage":"sig.png",)"
                                 R"("name":[{"firstName":"Sarnai","lastName":"Ganbat"}],"firstName":"Sarnai","lastName":"Ganbat",)"
                                 R"("specialities":[{"id":"k1","name":"Internal medicine"},{"id":"k2","name":"Cardiology"}],)"
                                 R"("services":[{"id":"s1","name":"Consultation","description":"First visit","baseType":"OUTPATIENT","code":"C-01"},)"
                                 R"({"id":"s2","name":"ECG","description":"Heart trace","baseType":"RADIOLOGY","code":"R-07"}],"voided":false})"));
        stub->on("POST", "/main/practitioner-package-service/search",
                 StubReply::json(R"({"data":[{"id":"pk-1","name":"Checkup","serviceIds":["s1","s2"],"voided":false,)"
                                 R"("services":[{"id":"s1","name":"Consultation"},{"id":"s2","name":"ECG"}]}],"totalCount":1})"));
        // rx-1 belongs to the logged user pr-1 and rx-2 to pr-9. The cards test relies on that
        // difference to see one delete button enabled and one disabled.
        stub->on("POST", "/pharmacy/prescription-package/search",
                 StubReply::json(R"({"data":[{"id":"rx-1","name":"Cold","description":"Winter cold","practitionerId":"pr-1",)"
                                 R"("details":[],"voided":false},{"id":"rx-2","name":"Pain","description":"Mild pain",)"
                                 R"("practitionerId":"pr-9","details":[],"voided":false}],"totalCount":2})"));
        // Both pictures fail to load on purpose; the signature view is expected to fall back to
        // its placeholder.
        stub->on("GET", "/file/file/sig.png", StubReply::json("not a picture", 404));
        stub->on("GET", "/file/file/photo.png", StubReply::json("not a picture", 404));
    }
    void TearDown() override {
        // The page is destroyed and its pending work settled while the printer chooser is still
        // installed; only then is the chooser removed.
        window.reset();
        test::settle();
        setPrinterChooser(nullptr);
        ServerFixture::TearDown();
    }
    // Builds the page in a window of fixed size. Pass wait = false when the page is not going to
    // load anything, since the wait for its data would then run into its time limit and fail. As
    // in click(), a failed ASSERT here does not stop the calling test.
    void open(bool wait = true) {
        window = std::make_unique<QMainWindow>();
        window->resize(1400, 900);
        // The window owns the screen, so this pointer is valid only until window is reset.
        screen = new PractitionerProfileScreen(prefs(), nullptr, window.get());
        window->setCentralWidget(screen);
        window->show();
        if (!wait) return;
        // The sizes 1 and 2 are the numbers of packages in the SetUp replies; a change to those
        // replies needs the same change here.
        ASSERT_TRUE(test::waitFor([&] {
            return screen->state().practitioner() && screen->state().servicePackages().size() == 1 &&
                   screen->state().prescriptionPackages().size() == 2;
        }));
        // The lists being there does not mean that the traffic is over; this lets replies still
        // under way arrive before a test counts requests.
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // The column is a position in the model as Qt counts it, not one of the numbers from
    // columnIds(). The result is null for a cell that has no widget.
    QWidget* cell(AppTable* table, int row, int column) {
        return table->view()->indexWidget(table->model().index(row, column));
    }
    // Reads the raw preference text, so a test sees the exact JSON types that were written, such
    // as the number 9 instead of "9". Nothing stored gives a null Json.
    Json storedSettings() {
        const auto text = prefs().getString(pref::kUserLocalConfig);
        return text ? parseJsonOrDiscarded(*text) : Json();
    }

    QTemporaryDir cacheDir;
    std::unique_ptr<QMainWindow> window;
    PractitionerProfileScreen* screen = nullptr;
    HIS_LOCAL::ScriptedPrinterChooser* printers = nullptr;
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    test::ScopedFilePicker files;
};

TEST_F(PractitionerProfileScreenTest, TheCardsShowThePractitionerHisPackagesAndThePrescriptionPackages) {
    open();
    EXPECT_EQ(screen->pages()->currentWidget(), screen->profilePage());
    ASSERT_NE(screen->nameLabel(), nullptr);
    EXPECT_EQ(screen->specialitiesLabel()->text(), QStringLiteral("Internal medicine, Cardiology"));
    EXPECT_EQ(screen->codeLabel()->text(), QStringLiteral("Code: DR-101"));
    ASSERT_NE(screen->photo(), nullptr);
    AppTable* services = screen->servicesTable();
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->model().rowCount(), 2);
    // Ids, not titles, are compared, so the check does not depend on the language.
    EXPECT_EQ(HIS_LOCAL::columnIds(services), (std::vector<int>{0, 1, 2, 3}));
    AppTable* packages = screen->packagesTable();
    ASSERT_NE(packages, nullptr);
    EXPECT_EQ(HIS_LOCAL::columnIds(packages), (std::vector<int>{0, 1, 3, 2}));
    ASSERT_EQ(packages->model().rowCount(), 1);
    QWidget* chips = cell(packages, 0, 1);
    ASSERT_NE(chips, nullptr);
    QStringList names;
    // The chips are looked up by object name inside the cell widget, so other labels in the cell
    // would not be counted.
    for (auto* chip : chips->findChildren<QLabel*>(QStringLiteral("profileChip"))) names << chip->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Consultation"), QStringLiteral("ECG")}));
    AppTable* prescriptions = screen->prescriptionsTable();
    ASSERT_NE(prescriptions, nullptr);
    EXPECT_EQ(HIS_LOCAL::columnIds(prescriptions), (std::vector<int>{0, 3, 1, 2}));
    ASSERT_EQ(prescriptions->model().rowCount(), 2);
    ASSERT_NE(cell(prescriptions, 0, 3), nullptr);
    EXPECT_TRUE(cell(prescriptions, 0, 3)->isEnabled()) << "his own package";
    EXPECT_FALSE(cell(prescriptions, 1, 3)->isEnabled()) << "another practitioner's package";
    ASSERT_NE(screen->localConfig(), nullptr);
    EXPECT_EQ(screen->localConfig()->groups().size(), 6u);
}

TEST_F(PractitionerProfileScreenTest, ADeletedPackageLeavesTheGridAfterYes) {
    open();
    stub->on("DELETE", "/main/practitioner-package-service/pk-1", StubReply::json("{}"));
    // The first click is answered with No and the second with Yes, in this order.
    popups.answers = {false, true};
    HIS_LOCAL::click(cell(screen->packagesTable(), 0, 3));
    // Gives a DELETE sent by mistake the time to reach the stub; without this wait the check for
    // an empty request list could pass too early.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(screen->packagesTable()->model().rowCount(), 1);
    EXPECT_TRUE(stub->requestsTo("DELETE", "/main/practitioner-package-service/pk-1").empty());
    HIS_LOCAL::click(cell(screen->packagesTable(), 0, 3));
    // The list in the state empties first; the grid is read only after settle(), once it has had
    // the chance to follow.
    ASSERT_TRUE(test::waitFor([&] { return screen->state().servicePackages().empty(); }));
    test::settle();
    EXPECT_EQ(screen->packagesTable()->model().rowCount(), 0);
}

TEST_F(PractitionerProfileScreenTest, TheSignatureUploadSendsNothingWithoutAFileAndSavesTheNewName) {
    open();
    EXPECT_TRUE(test::waitFor([&] {
        return screen->signatureView() && screen->signatureView()->objectName() == u"profileSignaturePlaceholder";
    })) << "a picture that cannot be loaded shows the placeholder";
    // No pick is queued yet. The coroutine is run to its end here, so the empty request lists
    // below mean that it sent nothing, not that it has not got that far.
    QCoro::waitFor(screen->chooseFile());
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requestsTo("POST", "/file/file/upload").empty()) << "no file, no upload";
    EXPECT_TRUE(stub->requestsTo("PUT", "/main/practitioner/pr-1").empty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("signature.png"));
    {
        // The inner block closes the file and so flushes its bytes before the upload reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    files->picks.push_back(FilePick{{pickedFileAt(path)}, {}});
    stub->on("POST", "/file/file/upload", StubReply::json(R"({"fileName":"sig-2.png"})"));
    stub->on("PUT", "/main/practitioner/pr-1",
             StubReply::json(R"({"id":"pr-1","code":"DR-101","imagePath":"photo.png","signatureImage":"sig-2.png","voided":false})"));
    // The second round goes through the button, so its connection to the upload is tested as well.
    HIS_LOCAL::click(screen->uploadButton());
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("PUT", "/main/practitioner/pr-1").empty(); }));
    ASSERT_TRUE(waitForReplies());
    const auto put = stub->requestsTo("PUT", "/main/practitioner/pr-1");
    // Parsed JSON is compared, so the order of the keys does not matter. The unchanged photo name
    // has to go along with the new signature name.
    EXPECT_EQ(parseJsonOrDiscarded(put[0].body), Json::parse(R"({"imagePath":"photo.png","signatureImage":"sig-2.png"})"));
    // One entry for each time the picker was asked: first the direct call without a file, then the
    // button.
    EXPECT_EQ(files->asked, std::vector<bool>({false, false})) << "one file at a time";
}

TEST_F(PractitionerProfileScreenTest, WithoutALoggedUserThePageSaysSoAndSendsNothing) {
    // Must come before open(), because the stored user decides which page is shown and whether
    // anything is requested.
    prefs().remove(pref::kLoggedInUser);
    open(false);
    // The empty lists below mean something only after any request has had its time to arrive.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(screen->pages()->currentWidget(), screen->notFoundPage());
    EXPECT_TRUE(stub->requestsTo("GET", "/main/practitioner/pr-1/full").empty());
    EXPECT_TRUE(stub->requestsTo("POST", "/pharmacy/prescription-package/search").empty());
}

TEST_F(PractitionerProfileScreenTest, TheSettingsCardShowsTheDefaultsAndSavesAPickedColourAtOnce) {
    open();
    LocalConfig* config = screen->localConfig();
    ASSERT_NE(config->textField("GOLOMT_POS_URL"), nullptr);
    EXPECT_EQ(config->textField("GOLOMT_POS_URL")->text(), QStringLiteral("http://127.0.0.1:8500"));
    // The default port is the text "9" and is shown. The printer test stores the number 9 under
    // the same key, and there the field is missing.
    EXPECT_EQ(config->textField("GOLOMT_POS_PORT")->text(), QStringLiteral("9"));
    ASSERT_NE(config->checkbox("PROCESS_AUTO_RECEIVE"), nullptr);
    EXPECT_TRUE(config->checkbox("PROCESS_AUTO_RECEIVE")->value());
    EXPECT_FALSE(config->checkbox("EMR_DEFAULT_TEMPLATE_AUTO_SAVE")->value());
    ASSERT_NE(config->fontSizeValue("FONT_SIZE"), nullptr);
    EXPECT_EQ(config->fontSizeValue("FONT_SIZE")->text(), QStringLiteral("0"));
    ASSERT_NE(config->colorBox("SIDEBAR_COLOR"), nullptr);
    EXPECT_EQ(config->colorBox("SIDEBAR_COLOR")->value(), QColor::fromRgba(0xFF2B4399u));

    // Typing without saving stores nothing.
    QLineEdit* terminalId = config->textField("GOLOMT_POS_TERMINAL_ID")->editor()->lineEdit();
    ASSERT_NE(terminalId, nullptr);
    QTest::keyClicks(terminalId, "T-9");
    // The edit is held by the card only; the preference does not exist until something saves.
    EXPECT_FALSE(prefs().getUserLocalConfig());

    HIS_LOCAL::click(config->colorBox("SIDEBAR_COLOR"));
    ColorPickerDialog* dialog = nullptr;
    // The picker is a window of its own, not a child of the page, so it is searched for among the
    // top-level widgets. Hidden ones are passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<ColorPickerDialog*>(w); d && d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    // value(3) gives nullptr when there are fewer than four swatches, so the test fails at the
    // assert instead of reading past the list.
    ColorBox* swatch = dialog->swatches()->findChildren<ColorBox*>().value(3);
    ASSERT_NE(swatch, nullptr);
    // Copied before the click, since the dialog and its swatches may be gone afterwards.
    const QColor chosen = swatch->value();
    HIS_LOCAL::click(swatch);
    ASSERT_TRUE(test::waitFor([&] { return prefs().getUserLocalConfig().has_value(); }));
    test::settle();
    const Json stored = storedSettings();
    char hex[9];
    // rgba() packs the colour as AARRGGBB, and eight hex digits with the closing zero fill the
    // nine bytes. The default 0xFF2B4399, for example, would be written as "ff2b4399": lower case,
    // alpha first.
    std::snprintf(hex, sizeof hex, "%08x", unsigned(chosen.rgba()));
    EXPECT_EQ(stored["SIDEBAR_COLOR"], std::string(hex));
    // A colour that nobody touched is stored too: the save writes the whole set of settings, not
    // just the changed one.
    EXPECT_EQ(stored["PRIMARY_TEXT_COLOR"], "ff0a2999");
    EXPECT_EQ(stored["GOLOMT_POS_TERMINAL_ID"], "T-9") << "the save takes the typed text along";
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().description, translate("Success"));
    // The box is looked up again rather than reusing the earlier pointer, as saving may rebuild
    // the card.
    ASSERT_NE(config->colorBox("SIDEBAR_COLOR"), nullptr) << "still a swatch";
    EXPECT_EQ(config->colorBox("SIDEBAR_COLOR")->value(), chosen);
}

TEST_F(PractitionerProfileScreenTest, PrinterTerminalsAndAStoredNumberInTheSettingsCard) {
    // Stored before open(), and as a JSON number, not as text. That type is what hides the line.
    prefs().set(pref::kUserLocalConfig, R"({"GOLOMT_POS_PORT":9})");
    // Both terminals report the same terminalId T-7 and differ only in serial number and port, so
    // a choice made by terminalId could not tell them apart.
    stub->on("GET", "/tdb", StubReply::json(R"([{"serialNumber":"A-1","info":{"terminalId":"T-7","deviceName":"PAX A35","appName":"TDB POS","version":"2.1"},"portName":"COM1"},{"serialNumber":"B-2","info":{"terminalId":"T-7","deviceName":"PAX A35","appName":"TDB POS","version":"2.1"},"portName":"COM2"}])"));
    open();
    LocalConfig* config = screen->localConfig();
    EXPECT_EQ(config->line("GOLOMT_POS_PORT"), nullptr) << "a stored number is not shown";

    printers->answers = {QStringLiteral("Office-Laser")};
    HIS_LOCAL::click(config->button("EBARIMT_PRINTER", "localConfigSelectPrinter"));
    ASSERT_TRUE(test::waitFor([&] { return config->state().textOf("EBARIMT_PRINTER") == "Office-Laser"; }));
    test::settle();
    EXPECT_EQ(config->textField("EBARIMT_PRINTER")->text(), QStringLiteral("Office-Laser"));

    QLineEdit* address = config->textField("TDB_POS_URL")->editor()->lineEdit();
    // With the old address selected, the first typed key replaces it; otherwise the new one would
    // be mixed into the default.
    address->selectAll();
    QTest::keyClicks(address, url("/tdb"));
    HIS_LOCAL::click(config->button("TDB_POS_URL", "localConfigTdbCheck"));
    ASSERT_TRUE(test::waitFor([&] { return config->terminalButtons().size() == 2; }));
    // The choice is made in the state first, to check that the buttons follow it, and by clicks
    // afterwards.
    config->state().chooseTdbTerminal("A-1");
    test::settle();
    auto buttons = config->terminalButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->objectName(), QStringLiteral("localConfigTerminalSelected"));
    // Clicking the button already chosen keeps A-1 and does not clear it.
    HIS_LOCAL::click(buttons[0]);
    EXPECT_EQ(config->state().textOf("TDB_POS_SERIAL_NUMBER"), "A-1");
    // The buttons are fetched again after each click, since the old pointers may belong to widgets
    // that were replaced.
    buttons = config->terminalButtons();
    ASSERT_EQ(buttons.size(), 2u);
    HIS_LOCAL::click(buttons[1]);
    EXPECT_EQ(config->state().textOf("TDB_POS_SERIAL_NUMBER"), "B-2");

    HIS_LOCAL::click(config->saveButton());
    // Read without a wait: the save has to be finished by the time click() returns.
    const Json stored = storedSettings();
    EXPECT_EQ(stored["EBARIMT_PRINTER"], "Office-Laser");
    EXPECT_EQ(stored["TDB_POS_SERIAL_NUMBER"], "B-2");
    EXPECT_EQ(stored["TDB_POS_URL"], url("/tdb").toStdString());
    // The hidden number survives the save with its type, still 9 and not "9".
    EXPECT_EQ(stored["GOLOMT_POS_PORT"], 9);
}

TEST_F(PractitionerProfileScreenTest, APictureOfTheProfileWithTheSettingsCard) {
    test::usePictureTexts();
    open();
    // The content widget inside the scroll area is drawn, not the area itself, so the picture also
    // holds what would be scrolled out of sight.
    QWidget* content = screen->profilePage()->widget();
    test::settleLayout(content);
    const QImage picture = content->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/practitioner-profile.png")));
    }
}

} // namespace
} // namespace his
