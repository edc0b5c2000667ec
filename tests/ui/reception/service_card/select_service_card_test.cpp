// The service card over its cart against the stub: the tabs by mode and setting, adding by kind,
// the performer dialog and its star, and the tiles of the cart (labels, prices, the quantity
// check, the radiology specialty, "See", the insurance split) and of a package.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/lab/lab_records.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/dropdown_choice.h"
#include "support/key_typing.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/field_label.h"
#include "ui/reception/service_card/reception_choose_practitioner_dialog.h"
#include "ui/reception/service_card/select_service_card.h"
#include "ui/reception/service_card/select_service_tiles.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// Parses a service from literal JSON, so a test names just the fields it depends on.
Service serviceOf(const std::string& json) { return Service::fromJson(Json::parse(json)); }

// Without a second argument the entry has no extra map at all, which differs from passing
// FormValues{}, an existing but empty map. Tests that later read the map pass the empty one.
LcAddedService entryOf(const std::string& json, std::optional<FormValues> body = std::nullopt) {
    return LcAddedService(std::make_shared<const Service>(serviceOf(json)), std::move(body));
}

// Builds the entry from a laboratory analysis instead of a plain service, which lets the insurance
// test give it an exam code.
LcAddedService labEntryOf(const std::string& json) {
    return LcAddedService(std::make_shared<const LabAnalyze>(LabAnalyze::fromJson(Json::parse(json))), FormValues{});
}

// The search covers nested children too, so a label counts wherever it sits in the tile's layout.
bool hasLabels(QWidget* tile) { return tile->findChild<FieldLabel*>() != nullptr; }

// Replaces the field's text as typed keys would.
void retype(AppFormField* field, const QString& text) {
    auto* input = qobject_cast<QLineEdit*>(field->editor()->input());
    // A failed assertion here leaves this helper only; the calling test goes on.
    ASSERT_NE(input, nullptr);
    input->setFocus();
    // Selecting everything and erasing it matters for an empty text: no key is typed then, and the
    // old value would otherwise stay in the field.
    input->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(input, &erase);
    test::typeKeys(input, text);
}

} // namespace HIS_LOCAL

// Puts a card into a real window over stubbed searches, with popups and dialogs replaced by
// recorders. A test makes its settings, shows the card, changes the cart through the card, the
// cart object or mouse clicks, lets the interface settle, and then reads entries and tiles.
// Settling comes before the tiles are fetched, because they follow the cart.
class SelectServiceCardTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1400, 900));
        stub->on("POST", "/main/service/search",
                 StubReply::json(R"({"data":[{"id":"s1","name":"Consult","baseType":"OUTPATIENT","price":1000}],"totalCount":1})"));
        stub->on("POST", "/main/practitioner/search",
                 StubReply::json(R"({"data":[{"id":"d1","lastName":"Bat","firstName":"Dorj"}],"totalCount":1})"));
    }

    // Both callbacks hold copies of the same optional patient, so they agree: either "p1" with a
    // patient, or an empty id with none.
    SelectServiceCardSettings settings(bool withPatient) {
        SelectServiceCardSettings s;
        std::optional<Patient> patient;
        if (withPatient) patient = Patient{std::string("p1")};
        s.getPatientId = [patient] { return patient ? std::string("p1") : std::string(); };
        s.getPatient = [patient] { return patient; };
        return s;
    }
    // The new card takes the central place in the window, so pointers to an earlier card or its
    // tiles must not be used after another call. It returns once the first catalogue page is in.
    SelectServiceCard* show(SelectServiceCardSettings s) {
        auto* card = new SelectServiceCard(std::move(s), window_.get());
        window_->setCentralWidget(card);
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return card;
    }
    // Gives null both for a position past the end and for a tile of another class, so a null check
    // in a test also checks the kind of tile. The position must not be negative.
    template <class Tile> Tile* tileAt(SelectServiceCard* card, int position) {
        const auto tiles = card->tiles();
        if (position >= tiles.size()) return nullptr;
        return qobject_cast<Tile*>(tiles[position]);
    }

    test::RecordingPopupPort popups;
    test::ScriptedDialogPort dialogs;
};

TEST_F(SelectServiceCardTest, TheTabsFollowTheModeAndTheProductSetting) {
    // A product setting of false gives the same tabs as no setting at all; the Products tab
    // appears for true, just before My_packages.
    struct Case {
        const char* env;
        std::vector<QString> tabs;
    } cases[] = {
        {"", {"All", "OUTPATIENT", "LABORATORY", "RADIOLOGY", "My_packages"}},
        {"CAN_CELL_PRODUCT=true\n", {"All", "OUTPATIENT", "LABORATORY", "RADIOLOGY", "Products", "My_packages"}},
        {"CAN_CELL_PRODUCT=false\n", {"All", "OUTPATIENT", "LABORATORY", "RADIOLOGY", "My_packages"}},
    };
    for (const Case& c : cases) {
        // The environment must be in place before the card is shown, because the expected tabs
        // depend on it. BASE_URL is repeated so that the searches still reach the stub.
        Env::loadFromText(std::string("BASE_URL=") + stub->baseUrl().toStdString() + "\n" + c.env);
        SelectServiceCard* card = show(settings(true));
        EXPECT_EQ(card->tabKeys(), c.tabs) << c.env;
        ASSERT_EQ(card->tabBar()->count(), int(c.tabs.size()));
        // Position 1 follows "All". Its title is the translation with a capital first letter and
        // the rest in lower case, so "OUTPATIENT" would read "Outpatient".
        EXPECT_EQ(card->tabBar()->tabText(1), translate("OUTPATIENT").left(1).toUpper() + translate("OUTPATIENT").mid(1).toLower());
        EXPECT_NE(card->saveButton(), nullptr);
    }
    SelectServiceCardSettings picker = settings(false);
    // Package mode leaves two tabs, starts the cart on the first of them and has no save button.
    picker.packageMode = true;
    SelectServiceCard* card = show(std::move(picker));
    EXPECT_EQ(card->tabKeys(), (std::vector<QString>{"LABORATORY", "RADIOLOGY"}));
    EXPECT_EQ(card->cart().serviceBaseType(), "LABORATORY");
    EXPECT_EQ(card->saveButton(), nullptr);
    // A tab tap moves the cart to it.
    card->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(card->cart().serviceBaseType(), "RADIOLOGY");
    // Waits for requests still under way after the tab change before the test ends.
    ASSERT_TRUE(waitForReplies());
}

TEST_F(SelectServiceCardTest, AddingNeedsAPatientAndFollowsTheKindOfTheService) {
    SelectServiceCard* card = show(settings(false));
    ASSERT_FALSE(card->catalogueRows().isEmpty());
    // A tap on the row itself tries to add the service, just as the plus button does further down.
    QTest::mouseClick(card->catalogueRows().front(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, translate("Please_select_a_patient"));
    EXPECT_TRUE(card->services().empty());
    // Choosing a performer without a patient opens nothing either.
    card->cart().addService(HIS_LOCAL::entryOf(R"({"id":"s9","baseType":"OUTPATIENT"})"));
    card->choosePerformer(0);
    test::settle();
    EXPECT_EQ(card->performerDialog(), nullptr);
    // The recorder keeps the popups of the whole test, so the second refusal is at index 1.
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[1].text, translate("Please_select_a_patient"));

    card = show(settings(true));
    QTest::mouseClick(card->findChild<QAbstractButton*>(QStringLiteral("serviceCardAdd")), Qt::LeftButton);
    // This service is a product by its productType and has no baseType, which is the case that
    // gets no extra map.
    card->addService(HIS_LOCAL::serviceOf(R"({"id":"pr1","productType":"product","price":500})"));
    test::settle();
    const std::vector<LcAddedService> added = card->services();
    ASSERT_EQ(added.size(), 2u);
    ASSERT_TRUE(added[0].additionalBody.has_value());
    EXPECT_TRUE(added[0].additionalBody->find("scheduledDate")->isDateTime());
    EXPECT_FALSE(added[1].additionalBody.has_value());  // a product: no extra map
    // Added: its row offers no plus; a tap on the row says so.
    EXPECT_EQ(card->findChild<QAbstractButton*>(QStringLiteral("serviceCardAdd")), nullptr);
    // Created just before the tap, so that the single entry expected below is the message of that
    // tap.
    test::RecordingNotifier toasts;
    QTest::mouseClick(card->catalogueRows().front(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, "Service already added");
    // The count still includes the product: the repeated tap neither added nor removed anything.
    EXPECT_EQ(card->services().size(), 2u);

    // In the package picker a laboratory test goes in at once, without its definition.
    SelectServiceCardSettings picker = settings(false);
    picker.packageMode = true;
    card = show(std::move(picker));
    card->addService(HIS_LOCAL::serviceOf(R"({"id":"l1","baseType":"LABORATORY"})"));
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(card->services().size(), 1u);
    EXPECT_TRUE(card->services()[0].additionalBody->find("scheduledDate")->isDateTime());
    // The date is set here as well, but no urgency flag is written.
    EXPECT_EQ(card->services()[0].additionalBody->find("urgent"), nullptr);
    // An empty request list shows that the test's definition was not fetched.
    EXPECT_TRUE(stub->requestsTo("GET", "/laboratory/analyze/l1").empty());
}

TEST_F(SelectServiceCardTest, APathologyTestClosedWithoutSavingIsNotAdded) {
    // The pathology type is known from this definition alone; the service below says just that it
    // is a laboratory test. Adding it therefore has to fetch the definition before it can open the
    // form.
    stub->on("GET", "/laboratory/analyze/l1", StubReply::json(R"({"id":"l1","mainType":"PATOLOGY"})"));
    SelectServiceCardSettings s = settings(true);
    s.fromBaseType = "EMERGENCY";
    SelectServiceCard* card = show(std::move(s));
    const Service test = HIS_LOCAL::serviceOf(R"({"id":"l1","name":"Biopsy","baseType":"LABORATORY"})");
    // Blocks until the whole add has finished, including its dialog. No result is scripted yet,
    // which counts as closing the form without saving.
    QCoro::waitFor(card->add(test));
    EXPECT_TRUE(card->services().empty());
    ASSERT_EQ(dialogs.opened.size(), 1u);
    // From here on the form answers true, as after a save, and the same call adds the service.
    dialogs.results["ArchTypeWidget"] = Json(true);
    QCoro::waitFor(card->add(test));
    test::settle();
    ASSERT_EQ(card->services().size(), 1u);
    // Nothing in this test ticks the urgency box, yet the entry is stored as urgent.
    EXPECT_EQ(card->services()[0].additionalBody->find("urgent")->json(), Json(true));
    // Its tile offers the filled form in view mode.
    auto* tile = tileAt<SelectServiceLaboratoryPatientListTile>(card, 0);
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(tile->seeButton(), nullptr);
    QTest::mouseClick(tile->seeButton(), Qt::LeftButton);
    test::settle();
    // Two dialogs came from the two calls to add, and the third, at index 2, from the "See"
    // button.
    ASSERT_EQ(dialogs.opened.size(), 3u);
    EXPECT_EQ(dialogs.opened[2].arguments["mode"], "view");
    EXPECT_EQ(dialogs.opened[2].arguments["serviceId"], "l1");
    // Viewing the form leaves the cart as it was.
    EXPECT_EQ(card->services().size(), 1u);
}

TEST_F(SelectServiceCardTest, APerformerComesFromTheDialogAndStarsItsService) {
    SelectServiceCard* card = show(settings(true));
    card->addService(HIS_LOCAL::serviceOf(R"({"id":"s1","name":"Consult","baseType":"OUTPATIENT"})"));
    test::settle();
    EXPECT_EQ(card->starAt(0), nullptr);
    card->choosePerformer(0);
    // The dialog starts its own searches, and the practitioner is chosen from their answer, so
    // they have to finish before a slot is picked.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    auto* dialog = qobject_cast<ReceptionChoosePractitionerDialog*>(card->performerDialog());
    ASSERT_NE(dialog, nullptr);
    // The start time is given because the tile prints it after the performer's name:
    // "2025-03-04T09:30:00.000" becomes "(03/04 09:30)", month first.
    dialog->state().chooseSlot(Json::parse(R"({"id":"sl1","startDateTime":"2025-03-04T09:30:00.000"})"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    test::settle();
    ASSERT_TRUE(card->services()[0].performer.has_value());
    // The service that received a performer becomes the main appointment, and the star marks it.
    EXPECT_EQ(card->cart().mainAppointmentServiceId(), "s1");
    ASSERT_NE(card->starAt(0), nullptr);
    EXPECT_EQ(card->starAt(0)->toolTip(), translate("Main_appointment_service"));
    auto* tile = tileAt<SelectServiceOutPatientListTile>(card, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->performerField()->text(),
              QString::fromStdString(card->services()[0].performerName()) + QStringLiteral(" (03/04 09:30)"));
}

TEST_F(SelectServiceCardTest, FieldTilesLabelTheFirstOfAGroupAndPriceTheirLines) {
    SelectServiceCard* card = show(settings(true));
    SelectServiceProvider& cart = card->cart();
    // Two groups by base type: two outpatient services and one surgery. One of them has no price,
    // to show how a missing value is printed.
    cart.addService(HIS_LOCAL::entryOf(R"({"id":"o1","name":"First","baseType":"OUTPATIENT","price":100})"));
    cart.addService(HIS_LOCAL::entryOf(R"({"id":"o2","name":"Second","baseType":"OUTPATIENT"})"));
    cart.addService(HIS_LOCAL::entryOf(R"({"id":"x1","name":"Other","baseType":"SURGERY","price":10.5})"));
    test::settle();
    auto* first = tileAt<SelectServiceOutPatientListTile>(card, 0);
    auto* second = tileAt<SelectServiceOutPatientListTile>(card, 1);
    auto* other = tileAt<SelectServiceListTile>(card, 2);
    // Also proves the class of each tile, since a wrong one would have come back as null.
    ASSERT_TRUE(first && second && other);
    EXPECT_TRUE(HIS_LOCAL::hasLabels(first));
    // Labels act as column headings, so the second row of a group goes without them.
    EXPECT_FALSE(HIS_LOCAL::hasLabels(second));
    EXPECT_TRUE(HIS_LOCAL::hasLabels(other));  // the first of its own group
    // These tiles print at least one decimal and count a missing price as zero: 100 gives
    // "100.0₮", none gives "0.0₮".
    EXPECT_EQ(first->priceField()->text(), "100.0₮");
    EXPECT_EQ(second->priceField()->text(), "0.0₮");
    EXPECT_EQ(other->priceField()->text(), "10.5₮");
    // With no performer both the name and the time are empty, but the space and the brackets stay.
    EXPECT_EQ(second->performerField()->text(), " ()");
    QTest::mouseClick(first->removeButton(), Qt::LeftButton);
    test::settle();
    // Fetched anew, because the tile at position 0 now stands for another service and the earlier
    // pointers no longer apply. The labels have moved to the new first row.
    auto* now = tileAt<SelectServiceOutPatientListTile>(card, 0);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->nameField()->text(), "Second");
    EXPECT_TRUE(HIS_LOCAL::hasLabels(now));

    // Empties the cart, so that the positions used below start at 0 again.
    cart.removeService(0, "OUTPATIENT", std::string("o2"));
    cart.removeService(0, "SURGERY", std::string("x1"));
    // The laboratory entries get an empty map, into which the urgency flag is written later.
    cart.addService(HIS_LOCAL::entryOf(R"({"id":"l1","name":"Glucose","baseType":"LABORATORY","price":12000})", FormValues{}));
    cart.addService(HIS_LOCAL::entryOf(R"({"id":"l2","name":"Urine","baseType":"LABORATORY"})", FormValues{}));
    cart.addService(HIS_LOCAL::entryOf(R"({"id":"r1","name":"X-ray","baseType":"RADIOLOGY"})"));
    test::settle();
    auto* lab = tileAt<SelectServiceLaboratoryPatientListTile>(card, 0);
    auto* unpriced = tileAt<SelectServiceLaboratoryPatientListTile>(card, 1);
    auto* radiology = tileAt<SelectServiceRadiologyListTile>(card, 2);
    ASSERT_TRUE(lab && unpriced && radiology);
    // A price line groups thousands and drops the decimals. A missing price reads "0₮" for a
    // laboratory test but stays empty for radiology.
    EXPECT_EQ(lab->priceLine()->value(), "12,000₮");
    EXPECT_EQ(unpriced->priceLine()->value(), "0₮");
    EXPECT_EQ(radiology->priceLine()->value(), "");
    // "See" only for a pathology test; the urgency box and the group's check-all follow the cart.
    EXPECT_EQ(lab->seeButton(), nullptr);
    ASSERT_NE(card->labAllBox(), nullptr);
    EXPECT_FALSE(card->labAllBox()->value());
    // One click on the group's box ticks both tests. Unticking either of them afterwards clears
    // the group's box again, as it stands for all of them being urgent.
    QTest::mouseClick(card->labAllBox(), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(lab->urgentBox()->value());
    EXPECT_TRUE(unpriced->urgentBox()->value());
    QTest::mouseClick(unpriced->urgentBox(), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(card->labAllBox()->value());
    // Unticking stores false; the key is not removed from the map.
    EXPECT_EQ(card->services()[1].additionalBody->find("urgent")->json(), Json(false));
}

TEST_F(SelectServiceCardTest, AProductQuantityIsAWholeNumberOfAtLeastOne) {
    SelectServiceCard* card = show(settings(true));
    card->cart().addService(HIS_LOCAL::entryOf(R"({"id":"pr1","name":"Mask","productType":"product","price":12000})"));
    test::settle();
    auto* tile = tileAt<SelectServiceProductListTile>(card, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(HIS_LOCAL::hasLabels(tile));
    HIS_LOCAL::retype(tile->quantityField(), "3");
    test::settle();
    // If a quantity change replaced the tile, the field would lose its focus and cursor in the
    // middle of typing.
    EXPECT_EQ(tileAt<SelectServiceProductListTile>(card, 0), tile);  // the same tile, still typed in
    EXPECT_EQ(card->services()[0].quantity, 3);
    // Three times 12000. The tile shows it with a decimal, while the cart's total is grouped and
    // has none.
    EXPECT_EQ(tile->priceField()->text(), "36000.0₮");
    EXPECT_EQ(tile->quantityField()->errorMessage(), "");
    EXPECT_EQ(card->cart().getTotal().format(), "36,000₮");
    // Empty, zero, negative, not a number and not whole: each falls back to a quantity of 1 with
    // an error, so the price returns to 12000. For "2.5" the first key alone is a valid 2; what
    // counts is the state after the last key.
    for (const char* text : {"", "0", "-2", "abc", "2.5"}) {
        HIS_LOCAL::retype(tile->quantityField(), QString::fromLatin1(text));
        test::settle();
        EXPECT_EQ(card->services()[0].quantity, 1) << text;
        EXPECT_EQ(tile->quantityField()->errorMessage(), translate("Must_be_a_number")) << text;
        EXPECT_EQ(tile->priceField()->text(), "12000.0₮") << text;
    }
}

TEST_F(SelectServiceCardTest, ARadiologySpecialtyIsChosenOnlyAmongSeveral) {
    SelectServiceCard* card = show(settings(true));
    card->cart().addService(HIS_LOCAL::entryOf(
        R"({"id":"r1","name":"CT","baseType":"RADIOLOGY","price":5000,"specialities":[{"id":"sp1","name":"Head"}]})",
        FormValues{}));
    card->cart().addService(HIS_LOCAL::entryOf(
        R"({"id":"r2","name":"MRI","baseType":"RADIOLOGY","specialities":[{"id":"sp1","name":"Head"},{"id":"sp2","name":"Spine"}]})",
        FormValues{}));
    test::settle();
    auto* one = tileAt<SelectServiceRadiologyListTile>(card, 0);
    auto* two = tileAt<SelectServiceRadiologyListTile>(card, 1);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->priceLine()->value(), "5,000₮");
    // The single specialty is displayed without a choice, and it is not written to the entry's map
    // either.
    EXPECT_EQ(one->specialtyDropdown()->shownText(), "Head");
    one->specialtyDropdown()->openMenu();
    EXPECT_EQ(one->specialtyDropdown()->menu(), nullptr);  // disabled
    EXPECT_TRUE(card->services()[0].additionalBody->empty());
    // Two: the dropdown is open to a choice, which the entry keeps under its three keys.
    test::chooseOption(two->specialtyDropdown(), QStringLiteral("Spine"));
    // Held in a local so that the reference taken on the next line stays valid even if services()
    // returns a temporary.
    const std::vector<LcAddedService> entries = card->services();
    const std::optional<FormValues>& body = entries[1].additionalBody;
    ASSERT_TRUE(body);
    // Checks the three pointers first, since they are dereferenced below.
    ASSERT_TRUE(body->find("specialty") && body->find("specialtyId") && body->find("specialtyName"));
    EXPECT_EQ(body->find("specialtyId")->json(), "sp2");
    EXPECT_EQ(body->find("specialtyName")->json(), "Spine");
    EXPECT_EQ(body->find("specialty")->json()["id"], "sp2");
    EXPECT_TRUE(card->services()[0].additionalBody->empty()) << "the other entry keeps nothing";
}

TEST_F(SelectServiceCardTest, TheInsuranceSplitShowsOnlyForAnExamOfTheCode) {
    // Loaded before the card is shown, with BASE_URL kept so that the exam request reaches the
    // stub.
    Env::loadFromText(std::string("BASE_URL=") + stub->baseUrl().toStdString() + "\nHICS_EXAM_SERVER_MARKER=127.0.0.1\n");
    // The answer knows a single code, E1, with 3000 for the citizen and 9000 for the insurance.
    stub->on("GET", "/emd/emd/getHicsExam",
             StubReply::json(R"({"data":[{"examCode":"E1","amountCit":3000,"amountHi":9000}],"totalCount":1})"));
    SelectServiceCardSettings s = settings(true);
    s.emd = true;
    SelectServiceCard* card = show(std::move(s));
    // Both entries are alike except for the code: E1 matches the answer and E2 does not, so the
    // difference between the tiles comes from the code.
    card->cart().addService(HIS_LOCAL::labEntryOf(R"({"id":"l1","baseType":"LABORATORY","examCode":"E1"})"));
    card->cart().addService(HIS_LOCAL::labEntryOf(R"({"id":"l2","baseType":"LABORATORY","examCode":"E2"})"));
    test::settle();
    ExamPaymentInfoWidget* covered = tileAt<SelectServiceLaboratoryPatientListTile>(card, 0)->examInfo();
    ExamPaymentInfoWidget* uncovered = tileAt<SelectServiceLaboratoryPatientListTile>(card, 1)->examInfo();
    ASSERT_TRUE(covered->showsExam());
    EXPECT_TRUE(covered->citizenText().contains("3,000₮"));
    EXPECT_TRUE(covered->insuranceText().contains("9,000₮"));
    EXPECT_FALSE(uncovered->showsExam());
    // Checks visibility relative to the card, so the widget itself must be hidden and not just
    // empty.
    EXPECT_FALSE(uncovered->isVisibleTo(card));
}

TEST_F(SelectServiceCardTest, APackageListScrollsFromSixServices) {
    // The two sides of the limit: six services get a list of fixed height, five still fit without
    // scrolling.
    for (int count : {6, 5}) {
        Json services = Json::array();
        for (int i = 0; i < count; ++i)
            services.push_back(Json{{"id", "s" + std::to_string(i)}, {"name", "Test"}, {"baseType", "LABORATORY"}, {"price", 1500}});
        const PractitionerPackageService package =
            PractitionerPackageService::fromJson(Json{{"id", "pk"}, {"name", "Panel"}, {"services", services}});
        int added = 0;
        // The callback counts into a local of this pass, so the tile must not be clicked once the
        // pass is over.
        auto* tile = new SelectServicePackageListTile(package, 0, [&added] { ++added; }, window_.get());
        window_->setCentralWidget(tile);
        test::settle();
        EXPECT_TRUE(tile->isExpanded());
        if (count == 6) {
            // At the limit the height is fixed at 200, and a scroll bar appears if the rows need
            // more.
            EXPECT_EQ(tile->serviceList()->height(), 200);
            EXPECT_EQ(tile->serviceList()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        } else {
            // As high as its rows: nothing to scroll.
            EXPECT_EQ(tile->serviceList()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            // With the scroll bar switched off, the visible area must hold the full height of the
            // rows, or the last ones could not be reached.
            EXPECT_GE(tile->serviceList()->viewport()->height(), tile->serviceList()->widget()->sizeHint().height());
        }
        // The tile starts expanded, so one click folds it and hides the list.
        QTest::mouseClick(tile->toggleButton(), Qt::LeftButton);
        EXPECT_FALSE(tile->isExpanded());
        EXPECT_FALSE(tile->serviceList()->isVisibleTo(tile));
        // Adding the package still works while the tile is folded, and one click calls back once.
        QTest::mouseClick(tile->addButton(), Qt::LeftButton);
        EXPECT_EQ(added, 1);
    }
}

} // namespace
} // namespace his
