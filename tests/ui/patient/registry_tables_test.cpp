// The registry's address, relative and emergency-contact tables on screen, driven through their
// buttons and dialogs against the loopback stub.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include "core/app/form/app_form_state.h"
#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/form/app_form.h"
#include "ui/common/table/default_table.h"
#include "ui/patient/add_address_dialog.h"
#include "ui/patient/add_emergency_contact_dialog.h"
#include "ui/patient/address_table.h"
#include "ui/patient/emergency_contact_section.h"
#include "ui/patient/family_member_dialog.h"
#include "ui/patient/family_table.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

// One list serves as cities and as districts. The stub returns all three places whatever is asked,
// so a shorter list on screen was narrowed by the form and not by the server.
constexpr const char* kPlaces = R"({"data":[{"id":"a","name":"Sukhbaatar","code":"01"},
    {"id":"b","name":"Bayanzurkh","code":"02"},{"id":"c","name":"Ulaanbaatar","code":"11"}],"totalCount":3})";

// Shows a table, opens its dialogs by clicks on named buttons, fills them through their editors
// and checks both the list handed on and the requests sent. Popups and pauses are replaced by
// recorded answers and stepped time, so no test waits for a real delay.
class RegistryTablesTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        AppSolidButton::setPauseMs(0);
        window.resize(1400, 900);
        window.show();
        // Focus and key input depend on an active window, so the tests do not start until the
        // window is one.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        // A test that stops at a failed assertion leaves its dialog open. Such dialogs are closed
        // before the table that opened them goes.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<ModalSurface*>(w); s && s->isVisible()) s->leave();
        window.setCentralWidget(nullptr);
        test::settle();
        AppSolidButton::setPauseMs(1000);
        ServerFixture::TearDown();
    }
    template <class T> T* show(T* widget) {
        window.setCentralWidget(widget);
        test::settle();
        return widget;
    }
    // Polls until a visible window has the name. On a timeout it records a failure and returns
    // null without ending the test, so callers assert the pointer before they use it.
    template <class T> static T* openDialog(const char* name) {
        T* found = nullptr;
        EXPECT_TRUE(his::test::waitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == name && w->isVisible()) found = qobject_cast<T*>(w);
            return found != nullptr;
        })) << name;
        return found;
    }
    // The name is searched inside the given widget. Passing one table cell therefore picks the
    // button of that row, although other rows have buttons of the same name. A failed assertion
    // here leaves this helper, not the calling test.
    static void click(QWidget* within, const char* name) {
        auto* button = within->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        test::settle();
    }
    // One key event per character, so Cyrillic text types as well.
    static void keys(QWidget* target, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &release);
        }
    }
    // Null when the cell is absent or holds another kind of input, so it serves both to reach an
    // input and to check which kind a field currently has.
    template <class T> static T* input(AppForm* form, const std::string& key) {
        QWidget* cell = form->cell(key);
        return cell ? cell->findChild<T*>() : nullptr;
    }
    // Adds to the text already in the editor and does not replace it; a test that wants a new
    // value clears the editor first. The key must belong to a plain text field, since the result
    // of input() is not checked.
    static void type(AppForm* form, const std::string& key, const QString& text) {
        QWidget* editor = input<AppFormField>(form, key)->editor()->input();
        editor->setFocus();
        keys(editor, text);
        test::settle();
    }
    // The index is the entry's place in the opened menu, counted from 0.
    static void choose(AppForm* form, const std::string& key, int index) {
        auto* dropdown = input<AppDropdown>(form, key);
        dropdown->openMenu();
        dropdown->menu()->actions()[index]->trigger();
        test::settle();
    }
    // Types into a search cell and waits for its list; the rows' count.
    std::size_t search(AppForm* form, const std::string& key, const QString& text) {
        auto* field = input<AppAutoCompleteAsync>(form, key);
        // The search needs real focus, and the dialog is a window of its own, so that window is
        // activated first.
        QApplication::setActiveWindow(field->window());
        field->input()->setFocus(Qt::MouseFocusReason);
        // Counted before typing, so that a request from an earlier search is not taken for this
        // one.
        const std::size_t before = stub->requestCount();
        keys(field->input(), text);
        // Stops one millisecond short of the pause, where nothing may have been sent; the single
        // millisecond below completes it and must bring the request. Together they pin the pause
        // to its exact length.
        timers.advance(AppFormState::kVisibilityDelay - std::chrono::milliseconds(1));  // a form field's pause
        test::settle();
        EXPECT_EQ(stub->requestCount(), before);  // not before the pause
        timers.advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(his::test::waitFor([&] { return stub->requestCount() > before; }));
        waitForReplies();
        // The arrived reply still has to be taken in by the field, so its loading state is awaited
        // before the rows are counted.
        EXPECT_TRUE(his::test::waitFor([&] { return !field->isLoading(); }));
        test::settle();
        return field->rows().size();
    }
    // Needs a list on screen, so search() comes first; at() throws when the row does not exist.
    void pick(AppForm* form, const std::string& key, std::size_t row) {
        auto* field = input<AppAutoCompleteAsync>(form, key);
        QTest::mouseClick(field->rows().at(row), Qt::LeftButton);
        test::settle();
    }
    // The marker keeps a cell without a label apart from a label with empty text.
    static QString cellText(FixedTable* table, int row, int column) {
        auto* label = qobject_cast<QLabel*>(table->cellAt(row, column));
        return label ? label->text() : QStringLiteral("<no text>");
    }

    // Declared before the window and so destroyed after it, which keeps the timers alive as long
    // as the widgets of the window.
    ManualTimers timers;  // the fields' pauses run on stepped time
    QMainWindow window;
    // Takes the place of real popups: answers holds the replies to the coming questions in order,
    // and shown records what was displayed.
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
};

TEST_F(RegistryTablesTest, ACountryChangeEmptiesTheLocationsAndSwitchesToFreeText) {
    stub->on("POST", "/main/master-location/city", StubReply::json(kPlaces));
    std::vector<std::vector<AddressModelBig>> handed;
    // Each call of the callback adds one list, so the size of handed is the number of changes the
    // table reported.
    auto* table = show(new AddressTable({}, [&](const auto& list) { handed.push_back(list); }));
    click(table, "fixedTableAdd");
    auto* dialog = openDialog<AddAddressDialog>("addAddressDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->country(), "Mongolia");
    AppForm* form = dialog->form();
    choose(form, "type", 0);
    // Of the three names only "Ulaanbaatar" contains "ulaan".
    ASSERT_EQ(search(form, "aimagCity", "ulaan"), 1u);
    pick(form, "aimagCity", 0);
    // The form stores the place's code, "11", and not its id, "c".
    EXPECT_EQ(dialog->form()->values().find("aimagCity")->json(), Json("11"));

    choose(form, "country", 1);  // USA
    EXPECT_EQ(dialog->country(), "USA");
    // Fetched again after each change of country, because the fields are laid out anew and the
    // earlier pointer may no longer be the form on screen.
    form = dialog->form();
    EXPECT_EQ(form->cell("aimagCity"), nullptr);
    ASSERT_NE(input<AppFormField>(form, "soumDistrict"), nullptr);
    EXPECT_EQ(input<AppAutoCompleteAsync>(form, "soumDistrict"), nullptr);
    // The key is still among the values although its cell is gone, and it is null: the city code
    // picked before must not be saved with the new country.
    EXPECT_TRUE(form->values().find("aimagCity")->isNull());
    type(form, "soumDistrict", "Queens");

    choose(form, "country", 0);  // back to Mongolia
    form = dialog->form();
    ASSERT_NE(input<AppAutoCompleteAsync>(form, "aimagCity"), nullptr);
    // Neither the city picked at first nor the "Queens" typed under the other country comes back.
    EXPECT_EQ(input<AppAutoCompleteAsync>(form, "aimagCity")->text(), "");
    EXPECT_EQ(input<AppAutoCompleteAsync>(form, "soumDistrict")->text(), "");
    click(dialog, "addressSave");

    // One list after two changes of country: the table hears of an address when it is saved, not
    // while it is edited.
    ASSERT_EQ(handed.size(), 1u);
    ASSERT_EQ(handed[0].size(), 1u);
    EXPECT_EQ(handed[0][0].type, std::optional<std::string>("Home_address"));
    EXPECT_EQ(handed[0][0].country, std::optional<std::string>("Mongolia"));
    EXPECT_FALSE(handed[0][0].aimagCity);
    EXPECT_FALSE(handed[0][0].soumDistrict);
    EXPECT_EQ(table->table()->rowCount(), 1);
}

TEST_F(RegistryTablesTest, UpperCaseTextFindsNamesInAnyCaseUnderTheChosenCity) {
    stub->on("POST", "/main/master-location/city", StubReply::json(kPlaces));
    stub->on("POST", "/main/master-location/district", StubReply::json(kPlaces));
    auto* table = show(new AddressTable({}, {}));
    click(table, "fixedTableAdd");
    auto* dialog = openDialog<AddAddressDialog>("addAddressDialog");
    ASSERT_NE(dialog, nullptr);
    // The city has to be picked and not just typed, since the district request further down
    // carries its code.
    ASSERT_EQ(search(dialog->form(), "aimagCity", "SUKH"), 1u);
    pick(dialog->form(), "aimagCity", 0);
    // "baatar" is part of Sukhbaatar and Ulaanbaatar but not of Bayanzurkh, so two of the three
    // places remain.
    EXPECT_EQ(search(dialog->form(), "soumDistrict", "BAATAR"), 2u);
    const auto* field = input<AppAutoCompleteAsync>(dialog->form(), "soumDistrict");
    ASSERT_EQ(field->suggestions().size(), 2u);
    EXPECT_EQ(field->suggestions()[0].label, "Sukhbaatar");  // in the server's order
    EXPECT_EQ(field->suggestions()[1].label, "Ulaanbaatar");
    // The body names the chosen city and leaves out the typed text, which fits the narrowing being
    // done in the form. Both sides are parsed, so spacing does not matter.
    EXPECT_EQ(parseJsonOrThrow(stub->requestsTo("POST", "/main/master-location/district").back().body),
              parseJsonOrThrow(R"({"cityCode":"01"})"));
}

TEST_F(RegistryTablesTest, ACountryOnlyAddressReadsTheCountryAndFourBlanksAndACancelledEditKeepsItsRow) {
    AddressModelBig countryOnly;
    countryOnly.type = "Work";
    countryOnly.country = "Mongolia";
    int changes = 0;
    auto* table = show(new AddressTable({countryOnly}, [&](const auto&) { ++changes; }));
    EXPECT_EQ(cellText(table->table(), 0, 0), translate("Work"));
    // Four spaces follow the country although the other parts are unset: the cell's text is not
    // trimmed.
    EXPECT_EQ(cellText(table->table(), 0, 1), "Mongolia    ");

    click(table->table()->cellAt(0, 2), "addressEdit");
    auto* dialog = openDialog<AddAddressDialog>("addAddressDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(input<AppDropdown>(dialog->form(), "type")->shownText(), translate("Work"));
    type(dialog->form(), "apartment", "12");
    click(dialog, "addressCancel");
    EXPECT_EQ(changes, 0);
    // Comparing the JSON covers the whole address, not just the apartment that was typed before
    // cancelling.
    EXPECT_EQ(table->address()[0].toJson(), countryOnly.toJson());
    EXPECT_EQ(cellText(table->table(), 0, 1), "Mongolia    ");

    // "No" to the deletion keeps it too; "Yes" removes it.
    popups.answers = {false, true};
    click(table->table()->cellAt(0, 2), "addressDelete");
    EXPECT_EQ(table->address().size(), 1u);
    click(table->table()->cellAt(0, 2), "addressDelete");
    EXPECT_TRUE(table->address().empty());
    // The cancelled edit and the refused deletion reported nothing; the confirmed deletion is the
    // one change.
    EXPECT_EQ(changes, 1);
}

TEST_F(RegistryTablesTest, AnEditedRowWithoutACountryKeepsWhatItHeld) {
    AddressModelBig stored;
    stored.type = "Work";
    stored.aimagCity = "11";
    stored.soumDistrict = "02";
    std::vector<std::vector<AddressModelBig>> handed;
    auto* table = show(new AddressTable({stored}, [&](const auto& list) { handed.push_back(list); }));
    click(table->table()->cellAt(0, 2), "addressEdit");
    auto* dialog = openDialog<AddAddressDialog>("addAddressDialog");
    ASSERT_NE(dialog, nullptr);
    // The dialog falls back to Mongolia for its layout alone. The checks after saving show that
    // this default does not get into the row, whose country stays unset.
    EXPECT_EQ(dialog->country(), "Mongolia");  // laid out as a new address is
    type(dialog->form(), "apartment", "12");
    click(dialog, "addressSave");

    ASSERT_EQ(handed.size(), 1u);
    ASSERT_EQ(handed[0].size(), 1u);
    const AddressModelBig& saved = handed[0][0];
    EXPECT_FALSE(saved.country);
    EXPECT_EQ(saved.type, std::optional<std::string>("Work"));
    // The codes were loaded into search fields and never touched, and they have to come through
    // the save unchanged.
    EXPECT_EQ(saved.aimagCity, std::optional<std::string>("11"));
    EXPECT_EQ(saved.soumDistrict, std::optional<std::string>("02"));
    EXPECT_EQ(saved.apartment, std::optional<std::string>("12"));
}

PersonFamilyMember relative(const char* first, const char* number) {
    PersonFamilyMember m;
    m.relation = "Ах";
    m.firstName = first;
    m.nationalityId = number;
    return m;
}

TEST_F(RegistryTablesTest, CancelAddsNoRelativeAndATypedRelationIsKeptAsTyped) {
    // The one relation the server offers does not contain the "Ах" typed below, so the search ends
    // with no rows and the typed text is all the field has.
    stub->on("GET", "/solr/ar_geriin_burtgel/select",
             StubReply::json(R"({"response":{"numFound":1,"docs":[{"id":"r1","his_value_mn":"Эгч"}]}})"));
    std::vector<std::vector<PersonFamilyMember>> handed;
    auto* table = show(new FamilyTable({}, [&](const auto& list) { handed.push_back(list); }));
    click(table, "fixedTableAdd");
    auto* dialog = openDialog<FamilyMemberDialog>("familyMemberDialog");
    ASSERT_NE(dialog, nullptr);
    // This name belongs to the cancelled dialog. The relative saved later has no first name, so
    // nothing carries over into the next dialog.
    type(dialog->form(), "firstName", "Dorj");
    click(dialog, "familyMemberCancel");
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(table->table()->rowCount(), 0);

    click(table, "fixedTableAdd");
    dialog = openDialog<FamilyMemberDialog>("familyMemberDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(search(dialog->form(), "relation", "Ах"), 0u);
    // Two letters are taken, "z" is refused, then eight digits follow and the last three of the
    // eleven are refused.
    type(dialog->form(), "nationalityId", "УБz12345678901");
    EXPECT_EQ(input<AppFormField>(dialog->form(), "nationalityId")->text(), "УБ12345678");  // the Latin letter refused
    type(dialog->form(), "phone", "9911000123");
    EXPECT_EQ(input<AppFormField>(dialog->form(), "phone")->text(), "99110001");
    click(dialog, "familyMemberSave");
    ASSERT_EQ(handed.size(), 1u);
    ASSERT_EQ(handed[0].size(), 1u);
    // Kept although it was never picked from a list: the relation takes free text.
    EXPECT_EQ(handed[0][0].relation, std::optional<std::string>("Ах"));
    EXPECT_EQ(handed[0][0].phone, std::optional<std::string>("99110001"));
    EXPECT_FALSE(handed[0][0].firstName);  // nothing is enforced
    EXPECT_EQ(cellText(table->table(), 0, 0), "Ах");
}

TEST_F(RegistryTablesTest, DeletingOneOfTwoRelativesWithTheSameNumberKeepsTheOther) {
    std::vector<std::vector<PersonFamilyMember>> handed;
    // The same number twice makes the number useless for telling the rows apart, so the deletion
    // has to go by the pressed row. Matching by number would remove both, or Bold instead of Dorj.
    auto* table = show(new FamilyTable({relative("Bold", "УБ12345678"), relative("Dorj", "УБ12345678")},
                                       [&](const auto& list) { handed.push_back(list); }));
    EXPECT_EQ(cellText(table->table(), 1, 2), "Dorj");
    EXPECT_EQ(cellText(table->table(), 1, 4), "УБ12345678");
    popups.answers = {true};
    click(table->table()->cellAt(1, 5), "familyMemberDelete");
    ASSERT_EQ(popups.shown.size(), 1u);
    // The question is compared by its key, and the answer prepared above confirms it.
    EXPECT_EQ(popups.shown[0].text, "Are_you_sure");
    ASSERT_EQ(handed.size(), 1u);
    ASSERT_EQ(handed[0].size(), 1u);
    EXPECT_EQ(handed[0][0].firstName, std::optional<std::string>("Bold"));
    EXPECT_EQ(table->table()->rowCount(), 1);
}

PersonEmergencyContact emergency(const char* name, const char* phone) {
    PersonEmergencyContact c;
    c.fullName = name;
    c.phone = phone;
    return c;
}

TEST_F(RegistryTablesTest, ARoleButtonSavesThePressedRowAndARefusedEditKeepsTheDialogFilled) {
    // Plays a server that returns the contacts it was sent, except when the second one is named
    // "Refused": that gets a 400 with a message. The size is tested first, so that the second
    // contact exists when it is read.
    stub->on("PUT", "/main/patient/p1", [](const test::RecordedRequest& r) {
        const Json sent = parseJsonOrThrow(r.body);
        if (sent["emergencyContact"].size() == 2 && sent["emergencyContact"][1]["fullName"] == "Refused")
            return StubReply::json(R"({"message":"Not allowed"})", 400);
        Json reply = Json::object();
        reply["id"] = "p1";
        reply["emergencyContact"] = sent["emergencyContact"];
        return StubReply::json(reply.dump());
    });
    Patient patient(std::string("p1"));
    // Both contacts share a phone number, so the role must reach the pressed row by its position
    // and not by the number.
    patient.emergencyContact = {emergency("Bold", "99110001"), emergency("Dorj", "99110001")};
    auto* section = show(new EmergencyContactSection({}, {}, patient));
    popups.answers = {true};
    click(section->grid()->table()->cellAt(1, 0), "emergencyContactRoleDecisionMaker");
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto sent = stub->requestsTo("PUT", "/main/patient/p1");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = parseJsonOrThrow(sent[0].body);
    // The request carries the contacts and no other part of the patient.
    EXPECT_EQ(body.size(), 1u);
    EXPECT_TRUE(body["emergencyContact"][0]["decisionMaker"].is_null());
    EXPECT_EQ(body["emergencyContact"][1]["decisionMaker"], Json(true));
    // The cell is fetched again after the reply, since the table may have rebuilt its cells with
    // the new contacts.
    auto* held = section->grid()->table()->cellAt(1, 0)->findChild<QAbstractButton*>("emergencyContactRoleDecisionMaker");
    EXPECT_TRUE(held->property("held").toBool());

    click(section->grid()->table()->cellAt(1, 4), "emergencyContactEdit");
    auto* dialog = openDialog<AddEmergencyContactDialog>("addEmergencyContactDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(input<AppFormField>(dialog->form(), "fullName")->text(), "Dorj");
    // Cleared first, because type() would add to "Dorj" and the stub refuses the exact name
    // "Refused".
    input<AppFormField>(dialog->form(), "fullName")->editor()->setText(QString());
    type(dialog->form(), "fullName", "Refused");
    click(dialog, "emergencyContactSave");
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // After a refusal the dialog stays open with the typed name, the popup shows the server's
    // message, and the holder still has the old contact, so the user can correct the entry and
    // save again.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(input<AppFormField>(dialog->form(), "fullName")->text(), "Refused");
    EXPECT_EQ(popups.shown.back().text, "Not allowed");
    EXPECT_EQ(section->holder().contacts()[1].fullName, std::optional<std::string>("Dorj"));
    dialog->leave();
    test::settle();
}

TEST_F(RegistryTablesTest, WithoutAPatientAnEditedContactReplacesItsRowAndNothingIsSent) {
    std::vector<EmergencyContactsHolder::Contacts> handed;
    // No patient is passed, so there is nothing to save to: the changed list goes to the callback
    // alone.
    auto* section = show(new EmergencyContactSection({emergency("Bold", "99110001"), emergency("Dorj", "99110002")},
                                                     [&](const auto& list) { handed.push_back(list); }));
    click(section->grid()->table()->cellAt(0, 4), "emergencyContactEdit");
    auto* dialog = openDialog<AddEmergencyContactDialog>("addEmergencyContactDialog");
    ASSERT_NE(dialog, nullptr);
    input<AppFormField>(dialog->form(), "phone")->editor()->setText(QString());
    // Four digits are too few for a phone number, so saving is answered by an info popup and the
    // callback is not called.
    type(dialog->form(), "phone", "9911");
    click(dialog, "emergencyContactSave");
    EXPECT_TRUE(dialog->isVisible());  // the info popup, nothing taken
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "info");
    // Typed behind the 9911 that the refused save left in the field, which makes 99110005.
    type(dialog->form(), "phone", "0005");
    click(dialog, "emergencyContactSave");
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0][0].phone, std::optional<std::string>("99110005"));
    // The edit replaced the first row in place; the second contact kept its position and its data.
    EXPECT_EQ(handed[0][1].fullName, std::optional<std::string>("Dorj"));
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_EQ(cellText(section->grid()->table(), 0, 3), "99110005");
}

} // namespace
} // namespace his
