// The template library control in a template form's button row, and the labelled text and
// duration inputs, through their widgets: an empty library offers only Save as template; a
// chosen entry fills the form and takes the button away, clearing the choice empties the form;
// the title dialog's save posts the entry; a pause in typing reports once; a duration's fields
// read and write its text.
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/note_input_dialog.h"
#include "ui/common/text_controller.h"
#include "ui/templates/app_duration_input.h"
#include "ui/templates/form_template_dialog.h"
#include "ui/templates/label_with_txt_input.h"
#include "ui/templates/render_template_library.h"
#include "ui/templates/template_form_tree.h"
#include "support/dialog_window_fixture.h"
#include "support/key_typing.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"

namespace his {
namespace {
using test::StubReply;

namespace HIS_LOCAL {

// Searches and creates go to different paths, so the stub can answer and count them apart: a save
// shows up as one request to kCreate and one more to kSearch.
constexpr const char* kSearch = "/encounter/template-library/search";
constexpr const char* kCreate = "/encounter/template-library/";

// Two leaves under one observation. Their values are keyed by the joined abv names, "a1/a2" and
// "a1/a3", not by the ids n2 and n3.
constexpr const char* kTree = R"({"id":"root","name":"Intake","childs":[
  {"id":"n1","abv":"a1","name":"a1","localizedName":"Exam","type":"OBSERVATION","childs":[
    {"id":"n2","abv":"a2","name":"a2","localizedName":"Complaint","type":"DV_TEXT","textLineCount":1,"sort":1},
    {"id":"n3","abv":"a3","name":"a3","localizedName":"Since","type":"DV_DURATION","sort":2}]}]})";

// The entry's data is a string that itself holds JSON, hence the escaped quotes. Its keys have no
// leading slash, while the tiles looked up by lineAt carry one: "a1/a2" here is the tile "/a1/a2".
constexpr const char* kEntries = R"({"data":[
  {"id":"l1","voided":false,"name":"Cold","data":"{\"a1/a2\":\"Cough\",\"a1/a3\":\"P2D\"}"}],"totalCount":1})";

// The text line of a leaf, every leaf built as when scrolled into view.
QLineEdit* lineAt(QWidget* root, const char* path) {
    // This has to come before the search below, because a leaf that has not been built has no tile
    // for findChildren to find.
    for (auto* content : root->findChildren<tmplform::Content*>()) content->buildAll();
    // Yields nullptr both when no tile has the path and when the matching tile holds no line edit,
    // so a caller checks the result before its first use.
    for (auto* tile : root->findChildren<tmplform::FormTemplateListTile*>())
        if (tile->path() == path) return tile->findChild<QLineEdit*>();
    return nullptr;
}

class TemplateLibraryInputsTest : public test::DialogWindowFixture {
protected:
    // The translator is shared by the whole process, so it is cleared before this test's words go
    // in. The words must be installed before a form is built, because the tests compare button
    // texts and validation messages with them.
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().install("en", {{"Library", "Library"}, {"Save_as_template", "Save as template"},
                                              {"isRequired", "is required"}});
        Translator::instance().setLanguage("en");
        showWindow(QSize(1200, 800));
    }
    // Builds the form over the stub server and returns once its opening requests are answered and
    // the widgets have settled. The entries argument is the body of the library search reply, so
    // each test decides what the library holds from the start.
    FormTemplateDialog* openForm(const char* entries) {
        // The replies are registered before the dialog is made, since opening it sends the
        // requests. The tree comes back in a map under its template id, so the key "t1" has to
        // equal args.templateId below.
        stub->on("POST", "/encounter/template/elements", StubReply::json(std::string(R"({"t1":)") + kTree + "}"));
        stub->on("POST", "/encounter/template/elements/inputs-by-abv", StubReply::json("{}"));
        stub->on("POST", kSearch, StubReply::json(entries));
        FormTemplateDialogArgs args;
        args.templateRecord = Template(std::string("t1"), std::string("Intake"));
        args.templateId = "t1";
        args.showButtons = true;
        args.showLibrary = true;
        auto* made = new FormTemplateDialog(std::move(args), window_.get());
        // The main window takes ownership of its central widget, so tests use the returned pointer
        // without deleting it.
        window_->setCentralWidget(made);
        // A gtest ASSERT can only stand in a function returning void, so a timeout here is
        // recorded and the form is still returned.
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return made;
    }
    static RenderTemplateLibrary* libraryOf(FormTemplateDialog* form) {
        return form->librarySlot()->findChild<RenderTemplateLibrary*>();
    }
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
};

// A text input over an owner's value, recording its reports.
struct Owned {
    // Without a value the input starts as one whose owner holds nothing. With a value, that text
    // is the baseline against which later typing is compared.
    explicit Owned(QWidget* parent, std::optional<QString> value = std::nullopt) {
        LabelWithTxtInput::Options o;
        o.label = QStringLiteral("Note");
        o.value = std::move(value);
        o.inlineLabel = false;
        o.maxLines = 1;
        // The callback keeps the address of this object, so an Owned must stay where it was made
        // and must not be copied or moved.
        o.onChanged = [this](const QString& text) { reports.push_back(text); };
        // The parent widget owns the input. This struct keeps a plain pointer and deletes nothing.
        input = new LabelWithTxtInput(std::move(o), nullptr, parent);
        input->show();
    }
    // Goes down to the inner Qt line edit, because key events have to be sent to the widget that
    // handles them.
    QLineEdit* line() const { return input->field()->editor()->lineEdit(); }
    LabelWithTxtInput* input;
    std::vector<QString> reports;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::TemplateLibraryInputsTest;

// The count of one search at the end also shows that an empty result does not make the control ask
// again.
TEST_F(TemplateLibraryInputsTest, AnEmptyLibraryOffersOnlySaveAsTemplate) {
    FormTemplateDialog* form = openForm(R"({"data":[],"totalCount":0})");
    RenderTemplateLibrary* library = libraryOf(form);
    ASSERT_NE(library, nullptr);
    // isHidden reads the widget's own hidden flag, so the result does not depend on whether its
    // parents are on screen, as isVisible would.
    EXPECT_TRUE(library->dropdown()->isHidden());
    EXPECT_FALSE(library->saveButton()->isHidden());
    EXPECT_EQ(library->saveButton()->text(), "Save as template");
    ASSERT_EQ(stub->requestsTo("POST", HIS_LOCAL::kSearch).size(), 1u);
}

// Follows one entry both ways: the choice writes its map into the form's leaves, and the clear
// button takes the values out again and brings the save button back.
TEST_F(TemplateLibraryInputsTest, AChosenEntryFillsTheFormAndClearingItEmptiesTheForm) {
    FormTemplateDialog* form = openForm(HIS_LOCAL::kEntries);
    RenderTemplateLibrary* library = libraryOf(form);
    ASSERT_NE(library, nullptr);
    ASSERT_FALSE(library->dropdown()->isHidden());
    library->dropdown()->openMenu();
    ASSERT_NE(library->dropdown()->menu(), nullptr);
    ASSERT_EQ(library->dropdown()->menu()->actions().size(), 1);
    // Triggering the action does what a click on the menu entry does, without having to place the
    // mouse over a popup.
    library->dropdown()->menu()->actions().at(0)->trigger();
    test::settle();
    EXPECT_TRUE(library->saveButton()->isHidden());
    EXPECT_EQ(library->dropdown()->shownText(), "Cold");
    ASSERT_NE(HIS_LOCAL::lineAt(form, "/a1/a2"), nullptr);
    EXPECT_EQ(HIS_LOCAL::lineAt(form, "/a1/a2")->text(), "Cough");
    // The tree has a single DV_DURATION leaf, so a search by type finds the right input. The
    // stored "P2D" must reach it as 2 in the days field.
    auto* since = form->findChild<AppDurationInput*>();
    ASSERT_NE(since, nullptr);
    EXPECT_EQ(since->field(AppDurationInput::days)->text(), "2") << "the stored duration shows";

    QTest::mouseClick(library->dropdown()->clearButton(), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(library->saveButton()->isHidden());
    // Comparing the whole map shows that the keys are gone, not merely set to empty text.
    EXPECT_EQ(form->provider().values().dump(), "{}");
    // The line is looked up again instead of being kept from before the clear, so the check does
    // not rely on the form keeping the same tile.
    EXPECT_EQ(HIS_LOCAL::lineAt(form, "/a1/a2")->text(), "");
}

// The path runs from typed text through the title dialog to the create request, and then to a
// second search that brings the saved entry into the dropdown.
TEST_F(TemplateLibraryInputsTest, SaveAsTemplateAsksATitleAndPostsTheFormsMap) {
    // The practitionerId of the logged-in user is the one expected in the posted body. User and
    // practitioner reply are set up before the providers become current and the form opens.
    prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "doc-1"}});
    stub->on("GET", "/main/practitioner/doc-1/full", StubReply::json(R"({"id":"doc-1"})"));
    AppProviders providers;
    providers.makeCurrent();
    FormTemplateDialog* form = openForm(R"({"data":[],"totalCount":0})");
    stub->on("POST", HIS_LOCAL::kCreate, StubReply::json(R"({"id":"l1","voided":false,"name":"Cold"})"));
    // Replaces the empty search reply that openForm registered. It must come after openForm, or
    // the first search would already list the entry and the change from empty to filled would not
    // be tested.
    stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(HIS_LOCAL::kEntries));
    test::typeKeys(HIS_LOCAL::lineAt(form, "/a1/a2"), "Fever");
    RenderTemplateLibrary* library = libraryOf(form);
    QTest::mouseClick(library->saveButton(), Qt::LeftButton);
    TitleDescInputDialog* dialog = nullptr;
    // The assignment inside the condition is meant: it keeps the dialog for the lines below, and
    // its null or non-null result tells waitFor whether to go on waiting.
    ASSERT_TRUE(his::test::waitFor([&] {
        return (dialog = test::shownTopLevel<TitleDescInputDialog>(QStringLiteral("templateLibraryTitleDialog")));
    }));
    dialog->titleField()->editor()->input()->setFocus();
    QTest::keyClicks(dialog->titleField()->editor()->input(), QStringLiteral("Cold"));
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("noteDialogSave")), Qt::LeftButton);
    // The first search came from opening the form, so a count of 2 means that the reload after the
    // save has been sent. Its reply is awaited next.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", HIS_LOCAL::kSearch).size() == 2; }));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto posted = stub->requestsTo("POST", HIS_LOCAL::kCreate);
    ASSERT_EQ(posted.size(), 1u);
    const Json body = parseJsonOrThrow(posted[0].body);
    EXPECT_EQ(body["name"], "Cold");
    EXPECT_EQ(body["practitionerId"], "doc-1");
    // The map is posted as a string of JSON, not as a nested object, in the same form in which
    // kEntries returns it. This is why the comparison is with text.
    EXPECT_EQ(body["data"], R"({"a1/a2":"Fever"})");
    EXPECT_FALSE(library->dropdown()->isHidden()) << "the new entry is listed";
}

// Covers when a report is due, when typing ends in no report, and how a value set by the owner
// reaches the field.
TEST_F(TemplateLibraryInputsTest, TypingReportsOnceAfterThePauseAndNotTheOwnersValue) {
    // Must exist before the inputs are built, so that their pause is measured by advance() and not
    // by real time.
    ManualTimers timers;
    HIS_LOCAL::Owned typed(window_.get());
    test::typeKeys(typed.line(), "abc");
    // The pause is 400 ms: nothing is reported after 399, and one more millisecond brings a single
    // report for all three keys, "abc".
    timers.advance(std::chrono::milliseconds(399));
    EXPECT_TRUE(typed.reports.empty());
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(typed.reports.size(), 1u);
    EXPECT_EQ(typed.reports[0], "abc");
    timers.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(typed.reports.size(), 1u);

    HIS_LOCAL::Owned back(window_.get(), QStringLiteral("ab"));
    EXPECT_EQ(back.line()->text(), "ab");
    // Moves the cursor to the end without selecting. Backspace then turns "ab" into "a" and the
    // typed b restores "ab", so after the pause the text equals the owner's value and there is
    // nothing to report.
    back.line()->end(false);
    QTest::keyClick(back.line(), Qt::Key_Backspace);
    test::typeKeys(back.line(), "b");
    timers.advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(back.reports.empty());

    // A new owner value comes in after the rebuild; an equal one leaves text and cursor alone.
    back.input->setValue(QStringLiteral("new"));
    EXPECT_EQ(back.line()->text(), "ab");
    test::settle();
    EXPECT_EQ(back.line()->text(), "new");
    // QLineEdit::setText moves the cursor to the end, so a cursor still at 1 in "new" shows that
    // the equal value was not written again.
    back.line()->setCursorPosition(1);
    back.input->setValue(QStringLiteral("new"));
    test::settle();
    EXPECT_EQ(back.line()->cursorPosition(), 1);
    // A value set by the owner must not come back as a report, even after the pause has run out.
    timers.advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(back.reports.empty());
}

TEST_F(TemplateLibraryInputsTest, TheFieldShowsTheRequiredAndRangeMessages) {
    LabelWithTxtInput::Options o;
    o.label = QStringLiteral("Pulse");
    o.required = true;
    // Both limits belong to the range, as the operators are >= and <=.
    o.range = TemplateValidator(1.0, std::string(">="), 10.0, std::string("<="));
    auto* input = new LabelWithTxtInput(std::move(o), nullptr, window_.get());
    // Nothing has been typed yet, so the required rule fails first. The message joins the label
    // with the translated "is required".
    EXPECT_EQ(input->validate(), QStringLiteral("⚠️ Pulse is required"));
    struct Case {
        const char* typed;
        std::optional<QString> message;
    };
    // One value above the range, one below, and two inside it, of which 2.5 shows that fractions
    // are accepted. nullopt stands for a text that passes.
    for (const Case& c : {Case{"5", std::nullopt}, Case{"11", QStringLiteral("Value must be between 1.0 and 10.0")},
                          Case{"2.5", std::nullopt}, Case{"0.5", QStringLiteral("Value must be between 1.0 and 10.0")}}) {
        // Text set through the controller is seen by validate() at once, with no pause to wait
        // for.
        input->controller()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(input->validate(), c.message) << c.typed;
    }
}

TEST_F(TemplateLibraryInputsTest, ADurationReadsIntoItsFieldsAndEveryChangeReportsItsText) {
    struct Case {
        const char* value;
        // The parts run in the order years, months, days, hours, minutes, as the first case shows
        // by filling them with 1 to 5.
        std::array<const char*, AppDurationInput::partCount> fields;
        const char* lastReport;  // nullptr: none
    };
    // The T decides what an M means: "5M" is five months and "T5M" five minutes. A leading P is
    // read but not written back, so "P1Y3D" is reported as "1Y3D". Text that is not a duration
    // leaves the fields empty and reports nothing.
    const Case cases[] = {
        {"1Y2M3DT4H5M", {"1", "2", "3", "4", "5"}, "1Y2M3DT4H5M"},
        {"T5M", {"", "", "", "", "5"}, "T5M"},
        {"5M", {"", "5", "", "", ""}, "5M"},
        {"P1Y3D", {"1", "", "3", "", ""}, "1Y3D"},
        {"soon", {"", "", "", "", ""}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<QString> reports;
        // No key is pressed in this loop, so the reports come from reading the value in. The list
        // is declared before the input, which refers to it and so must be destroyed first.
        AppDurationInput input({[&reports](const QString& d) { reports.push_back(d); }, QString::fromLatin1(c.value)},
                               window_.get());
        for (int i = 0; i < AppDurationInput::partCount; ++i)
            EXPECT_EQ(input.field(AppDurationInput::Part(i))->text(), c.fields[i]) << i;
        // Just the last report is compared, because the fields may be filled one after another
        // with partial texts reported on the way.
        if (c.lastReport) {
            ASSERT_FALSE(reports.empty());
            EXPECT_EQ(reports.back(), c.lastReport);
        } else {
            EXPECT_TRUE(reports.empty());
        }
    }

    std::vector<QString> reports;
    AppDurationInput input({[&reports](const QString& d) { reports.push_back(d); }, QStringLiteral("1DT30M")},
                           window_.get());
    input.show();
    QLineEdit* days = input.field(AppDurationInput::days)->lineEdit();
    QLineEdit* minutes = input.field(AppDurationInput::minutes)->lineEdit();
    days->selectAll();
    // With days emptied, "1DT30M" shrinks to "T30M"; the T stays for as long as a time part
    // follows it.
    QTest::keyClick(days, Qt::Key_Backspace);
    EXPECT_EQ(reports.back(), "T30M");
    minutes->selectAll();
    QTest::keyClick(minutes, Qt::Key_Backspace);
    EXPECT_EQ(reports.back(), "") << "every field empty";
    // Letters are refused, and a part holds no more than its highest value.
    test::typeKeys(days, "a3b3");
    // The a and b are dropped. The second 3 would make 33, and the field then holds 32; a refused
    // key would have left 3.
    EXPECT_EQ(days->text(), "32");
    EXPECT_EQ(reports.back(), "32D");
}

} // namespace
} // namespace his
