// The quantity, count, proportion, date, time, duration, identifier, range, file, drawing and
// link inputs inside a template form: the keys and value kinds each writes, clearing, the part
// fields of a duration and their bounds, what a form opened on stored values shows, view mode,
// and a save with a file and a drawing against the stub.
#include <map>
#include <memory>

#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/emr/template_form_state.h"
#include "core/store/translator.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/drawing/annotation_board.h"
#include "ui/common/drawing/capture_files.h"
#include "ui/common/drawing/signature_input.h"
#include "ui/common/file_input_card.h"
#include "ui/common/modal_surface.h"
#include "ui/common/text_controller.h"
#include "ui/common/wheel_date_time_dialog.h"
#include "ui/templates/app_duration_input.h"
#include "ui/templates/dv_value_inputs.h"
#include "ui/templates/form_template_dialog.h"
#include "ui/templates/label_with_txt_input.h"
#include "ui/templates/template_form_tree.h"
#include "support/key_typing.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/scripted_file_picker.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"

namespace his {
namespace {
using test::StubReply;

namespace HIS_LOCAL {
using namespace std::chrono_literals;

constexpr const char* kComposition = "/encounter/encounter/composition";
constexpr const char* kUpload = "/file/file/upload";

// The presentation of a leaf depends on `type` and `divType` together: DV_MULTIMEDIA appears
// plain, as "paint" and as "signature", and the link types repeat the same three. Paths come from
// `abv` without the root, so the first leaf is "/a1/q1".
constexpr const char* kTree = R"({"id":"root","name":"Form","childs":[
  {"id":"n1","abv":"a1","name":"a1","localizedName":"Exam","type":"OBSERVATION","childs":[
    {"id":"q1","abv":"q1","name":"q1","localizedName":"Weight","type":"DV_QUANTITY","sort":1},
    {"id":"q2","abv":"q2","name":"q2","localizedName":"Score","type":"DV_QUANTITY","sort":2},
    {"id":"q3","abv":"q3","name":"q3","localizedName":"Height","type":"DV_QUANTITY","sort":3},
    {"id":"c1","abv":"c1","name":"c1","localizedName":"Count","type":"DV_COUNT","sort":4},
    {"id":"p1","abv":"p1","name":"p1","localizedName":"Share","type":"DV_PROPORTION","sort":5},
    {"id":"d1","abv":"d1","name":"d1","localizedName":"Day","type":"DV_DATE","sort":6},
    {"id":"d2","abv":"d2","name":"d2","localizedName":"At","type":"DV_DATE_TIME","sort":7},
    {"id":"d3","abv":"d3","name":"d3","localizedName":"Time","type":"DV_TIME","sort":8},
    {"id":"u1","abv":"u1","name":"u1","localizedName":"Since","type":"DV_DURATION","sort":9},
    {"id":"i1","abv":"i1","name":"i1","localizedName":"Card","type":"DV_IDENTIFIER","sort":10},
    {"id":"r1","abv":"r1","name":"r1","localizedName":"Normal","type":"REFERENCE_RANGE","sort":11},
    {"id":"m1","abv":"m1","name":"m1","localizedName":"Scan","type":"DV_MULTIMEDIA","sort":12},
    {"id":"m2","abv":"m2","name":"m2","localizedName":"Sketch","type":"DV_MULTIMEDIA","divType":"paint","sort":13},
    {"id":"m3","abv":"m3","name":"m3","localizedName":"Signed","type":"DV_MULTIMEDIA","divType":"signature","sort":14},
    {"id":"l1","abv":"l1","name":"l1","localizedName":"Link","type":"DV_URI","sort":15},
    {"id":"l2","abv":"l2","name":"l2","localizedName":"Body","type":"LINK","divType":"paint","sort":16},
    {"id":"l3","abv":"l3","name":"l3","localizedName":"Sign","type":"DV_EHR_URI","divType":"signature","sort":17}]}]})";

// The three quantities differ in their units: q1 has one, q2 has none and q3 has two. That decides
// between a suffix, nothing and a dropdown. The entries for u1 and m1 carry a description and no
// inputs, which is what the help icons show. The other leaves have no entry.
KeyedList<TemplateInput> inputs() {
    KeyedList<TemplateInput> out;
    const std::pair<const char*, const char*> all[] = {
        {"q1", R"({"inputs":[{"type":"DECIMAL"},{"type":"CODED_TEXT","codes":[{"value":"kg","label":"kg"}]}]})"},
        {"q2", R"({"inputs":[{"type":"DECIMAL"}]})"},
        {"q3", R"({"inputs":[{"type":"CODED_TEXT","codes":[{"value":"cm","label":"cm"},{"value":"m","label":"m"}]}]})"},
        {"u1", R"({"localizedDescriptions":[{"id":"en","value":"How long"}],"inputs":[]})"},
        {"m1", R"({"localizedDescriptions":[{"id":"en","value":"A scan"}],"inputs":[]})"}};
    for (const auto& [abv, json] : all) out.emplace_back(abv, TemplateInput::fromJson(parseJsonOrThrow(json)));
    return out;
}

// Each test opens one form in a fresh window, finds inputs by path with at(), and drives them
// through type(), click() and surface(). Results are read from the provider's values, files and
// painters, or from the requests the stub received.
class DvValueInputsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Texts installed by an earlier test would remain in the shared translator, so it is
        // emptied first. "Year" is read back below as the placeholder of the years part.
        Translator::instance().clear();
        Translator::instance().install("en", {{"Unit", "Unit"}, {"Year", "Year"}, {"Minute", "Minute"}});
        Translator::instance().setLanguage("en");
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1200, 900);
        window_->show();
        test::settle();
    }
    void TearDown() override {
        // The form goes with its window before the server fixture is taken down, and the events
        // that follow are settled in between.
        window_.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    // Opens the form on optional stored values, whose keys have no leading slash, and returns it
    // when loading is over and the contents are built. The window owns it. A second call in one
    // test would delete the first form, since the main window drops its old central widget.
    FormTemplateDialog* form(DialogType mode = DialogType::create, const char* initial = nullptr) {
        FormTemplateDialogArgs args;
        args.templateId = "t1";
        args.templateRecord = Template(std::string("t1"), std::string("Form"));
        args.templateElement = TemplateElement::fromJson(parseJsonOrThrow(kTree));
        args.inputs = inputs();
        args.showButtons = true;
        args.visitId = "v1";
        args.dialogType = mode;
        if (initial) args.initialValues = parseJsonOrThrow(initial);
        auto* made = new FormTemplateDialog(std::move(args), window_.get());
        window_->setCentralWidget(made);
        EXPECT_TRUE(test::waitFor([made] { return !made->provider().isTemplateLoading() && !made->provider().isLoading(); }));
        test::settle();
        for (auto* content : made->findChildren<tmplform::Content*>()) content->buildAll();
        test::settleLayout(made);
        return made;
    }
    // Returns the first T inside the tile with exactly this path, or null when there is no such
    // tile or no T in it. A redraw may replace the widgets, so tests that trigger one look the
    // input up again.
    template <class T> static T* at(FormTemplateDialog* f, const char* path) {
        for (auto* tile : f->findChildren<tmplform::FormTemplateListTile*>())
            if (tile->path() == path) return tile->findChild<T*>();
        return nullptr;
    }
    // The keys of a node and their values as JSON, in the order written.
    static std::string partsOf(FormTemplateDialog* f, const std::string& path) {
        Json out = Json::object();
        const Json& values = f->provider().values();
        // Takes the path itself and its "|" parts, which keeps leaves with similar abbreviations
        // apart. The result is one JSON text, so a value's kind counts in a comparison: 0.25 and
        // "0.25" differ.
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it.key() == path || it.key().starts_with(path + "|")) out[it.key()] = *it;
        return out.dump();
    }
    // Replaces the whole text and then moves the time on by the field's own report delay, so the
    // write has happened on return. The helper keeps working if the delay changes. `time` must be
    // the timers set up before the form.
    static void type(LabelWithTxtInput* field, const char* text, ManualTimers& time) {
        field->controller()->setText(QString::fromUtf8(text));
        time.advance(LabelWithTxtInput::kReportDelay);
    }
    // Settles first, because a surface opened by a click may need pending events before it shows.
    // Null means none with that name is shown, and some tests expect just that.
    static ModalSurface* surface(const char* name) {
        test::settle();
        return test::shownTopLevel<ModalSurface>(QString::fromLatin1(name));
    }
    static void click(QWidget* parent, const char* name) {
        // A null parent ends in the same failure as a missing child, so the result of surface()
        // can be passed in unchecked. The ASSERT leaves this helper, not the test that called it,
        // which then runs on.
        QWidget* w = parent ? parent->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
        ASSERT_NE(w, nullptr) << name;
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }

    std::unique_ptr<QMainWindow> window_;
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::DvValueInputsTest;
using namespace std::chrono_literals;

TEST_F(DvValueInputsTest, TypedTextsWriteTheKeysOfTheirKindAndClearingRemovesThem) {
    ManualTimers time;
    FormTemplateDialog* f = form();
    struct Case {
        const char* path;
        // A function and not a pointer, so each field is looked up when its case runs, after the
        // writes of the earlier cases.
        std::function<LabelWithTxtInput*(FormTemplateDialog*)> field;
        const char* typed;
        const char* written;  // the node's keys after typing, in the order written
        const char* cleared;  // after emptying the field
    };
    // The inner lambda keeps the pointer, not a copy of the text. That holds because the callers
    // pass string literals, which last for the whole program.
    const auto magnitude = [](const char* path) {
        return [path](FormTemplateDialog* f) { return at<DvQuantity>(f, path)->magnitude(); };
    };
    // For q1 the single unit is written along with the number; q2 has no unit and gets the text
    // "null"; q3 has two and writes none until one is chosen. The count keeps its leading zeros as
    // text. For the proportion, 25 over the denominator 100 gives the number 0.25 under the bare
    // path, while its parts are texts.
    const Case cases[] = {
        {"/a1/q1", magnitude("/a1/q1"), "70", R"({"/a1/q1|magnitude":"70","/a1/q1|units":"kg"})", "{}"},
        {"/a1/q2", magnitude("/a1/q2"), "70", R"({"/a1/q2|magnitude":"70","/a1/q2|units":"null"})", "{}"},
        {"/a1/q3", magnitude("/a1/q3"), "170", R"({"/a1/q3|magnitude":"170"})", "{}"},
        {"/a1/c1", [](FormTemplateDialog* f) { return at<DvCount>(f, "/a1/c1")->field(); }, "007",
         R"({"/a1/c1":"007"})", "{}"},
        {"/a1/p1", [](FormTemplateDialog* f) { return at<DvProportion>(f, "/a1/p1")->field(); }, "25",
         R"({"/a1/p1|type":"3","/a1/p1|numerator":"25","/a1/p1":0.25,"/a1/p1|FRONT_KEY":"25","/a1/p1|denominator":"100"})",
         "{}"},
        {"/a1/l1", [](FormTemplateDialog* f) { return at<DvUri>(f, "/a1/l1")->field(); }, "https://x.org/a",
         R"({"/a1/l1":"https://x.org/a"})", R"({"/a1/l1":""})"},
        {"/a1/i1", [](FormTemplateDialog* f) { return at<DvIdentifier>(f, "/a1/i1")->field(DvIdentifier::issuer); },
         "MN", R"({"/a1/i1|issuer":"MN"})", R"({"/a1/i1|issuer":""})"},
        {"/a1/r1", [](FormTemplateDialog* f) { return at<DvReferenceRange>(f, "/a1/r1")->higher(); }, "5.5",
         R"({"/a1/r1|higher":"5.5"})", R"({"/a1/r1|higher":""})"},
    };
    for (const Case& c : cases) {
        LabelWithTxtInput* field = c.field(f);
        ASSERT_NE(field, nullptr) << c.path;
        HIS_LOCAL::DvValueInputsTest::type(field, c.typed, time);
        EXPECT_EQ(partsOf(f, c.path), parseJsonOrThrow(c.written).dump()) << c.path;
        // Emptying has two outcomes. Quantity, count and proportion lose all their keys, including
        // the derived ones such as units and denominator. The link, the identifier and the range
        // keep their key with an empty text.
        HIS_LOCAL::DvValueInputsTest::type(field, "", time);
        EXPECT_EQ(partsOf(f, c.path), parseJsonOrThrow(c.cleared).dump()) << c.path << " cleared";
    }
    // A word for a proportion keeps only the typed text, and no fraction.
    LabelWithTxtInput* share = at<DvProportion>(f, "/a1/p1")->field();
    // A valid number goes in first, so that the fraction, type, numerator and denominator exist.
    // The word typed next must remove them, or an old 0.25 would remain beside "half".
    HIS_LOCAL::DvValueInputsTest::type(share, "25", time);
    HIS_LOCAL::DvValueInputsTest::type(share, "half", time);
    EXPECT_EQ(partsOf(f, "/a1/p1"), R"({"/a1/p1|FRONT_KEY":"half"})");
}

TEST_F(DvValueInputsTest, UnitsShowAsSuffixOrDropdownAndTheDropdownWritesTheUnit) {
    // The form opens with the second unit stored. A dropdown that simply showed its first entry
    // would give "cm" and fail the check for "m".
    FormTemplateDialog* f = form(DialogType::create, R"({"a1/q3|magnitude":"1.8","a1/q3|units":"m"})");
    auto* one = at<DvQuantity>(f, "/a1/q1");
    ASSERT_NE(one->unitSuffix(), nullptr);
    EXPECT_EQ(one->unitSuffix()->text(), "kg");
    EXPECT_EQ(one->units(), nullptr);
    // With no units there is neither a suffix nor a dropdown, so both lookups must be null, not
    // just empty controls.
    EXPECT_EQ(at<DvQuantity>(f, "/a1/q2")->unitSuffix(), nullptr);
    EXPECT_EQ(at<DvQuantity>(f, "/a1/q2")->units(), nullptr);

    auto* two = at<DvQuantity>(f, "/a1/q3");
    ASSERT_NE(two->units(), nullptr);
    EXPECT_EQ(two->magnitude()->text(), "1.8");
    EXPECT_EQ(two->units()->shownText(), "m") << "the stored unit";
    two->units()->openMenu();
    ASSERT_NE(two->units()->menu(), nullptr);
    ASSERT_EQ(two->units()->menu()->actions().size(), 2);
    // The first entry, cm, replaces the stored m. Only the unit is written anew here; the expected
    // text is the plain code and not its position.
    two->units()->menu()->actions().at(0)->trigger();
    test::settle();
    EXPECT_EQ(f->provider().values()["/a1/q3|units"], "cm");
}

TEST_F(DvValueInputsTest, DurationTextsFromThePartsAndTheirBounds) {
    FormTemplateDialog* f = form();
    AppDurationInput* input = at<DvDuration>(f, "/a1/u1")->input();
    ASSERT_NE(input->helpIcon(), nullptr);
    EXPECT_EQ(input->helpIcon()->toolTip(), "How long");
    EXPECT_EQ(input->field(AppDurationInput::years)->lineEdit()->placeholderText(), "Year");
    EXPECT_EQ(input->part(AppDurationInput::minutes)->separator(), nullptr) << "no \"/\" after the last part";
    ASSERT_NE(input->part(AppDurationInput::hours)->separator(), nullptr);

    struct Case {
        std::vector<std::pair<AppDurationInput::Part, const char*>> typed;
        const char* stored;
    };
    // Years, months and days stand before the "T", hours and minutes after it, so three months
    // give "3M" ahead of any T and thirty minutes alone give "PT30M". Parts above their bound are
    // cut: 33 days become 32 and 75 minutes become 60. A month of 0 is raised to 1.
    const Case cases[] = {
        {{{AppDurationInput::years, "2"}, {AppDurationInput::months, "3"}}, "P2Y3M"},
        {{{AppDurationInput::hours, "5"}}, "PT5H"},
        {{{AppDurationInput::minutes, "30"}}, "PT30M"},
        {{{AppDurationInput::days, "1"}, {AppDurationInput::minutes, "30"}}, "P1DT30M"},
        {{{AppDurationInput::days, "33"}, {AppDurationInput::minutes, "75"}}, "P32DT60M"},
        {{{AppDurationInput::months, "0"}}, "P1M"},
    };
    for (const Case& c : cases) {
        for (const auto& [part, text] : c.typed) {
            // Typed as keys and not set as text, so the range formatter sees the part grow: "33"
            // passes through "3" before it is cut to 32.
            test::typeKeys(input->field(part)->lineEdit(), QString::fromLatin1(text));
        }
        EXPECT_EQ(f->provider().values()["/a1/u1"], c.stored);
        // Emptying every part removes the value.
        for (const auto& [part, text] : c.typed) {
            // All cases share one form, so a part left filled would show up in the next case's
            // text. Emptying a part must also stay possible although the formatter raises 0 to 1.
            QLineEdit* line = input->field(part)->lineEdit();
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Backspace);
        }
        EXPECT_FALSE(f->provider().values().contains("/a1/u1")) << c.stored;
    }
}

TEST_F(DvValueInputsTest, TheRangeFormatterKeepsPartsBetweenOneAndTheHighest) {
    // The formatter works on the new text alone in these cases; the old text is empty throughout.
    // With a highest value of 32, "00" gives "1" and "999" gives "32", while an empty text stays
    // empty so that a part can be cleared.
    const CustomRangeTextInputFormatter days(32);
    const std::pair<const char*, const char*> cases[] = {{"", ""}, {"0", "1"}, {"00", "1"}, {"7", "7"},
                                                         {"32", "32"}, {"33", "32"}, {"999", "32"}};
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(days.formatEditUpdate(QString(), QString::fromLatin1(typed)), QString::fromLatin1(kept)) << typed;
}

TEST_F(DvValueInputsTest, AReopenedFormShowsWhatWasStored) {
    // The stored values mix kinds: the count is the number 7, the magnitude the number 72.5, and
    // the range and identifier parts are texts. Each must show as text in its field.
    FormTemplateDialog* f = form(DialogType::create, R"({"a1/u1":"P2DT30M","a1/r1|lower":"3.5","a1/r1|higher":"5.5",
        "a1/i1|id":"123","a1/i1|type":"passport","a1/i1|issuer":"MN","a1/i1|assigner":"state",
        "a1/p1":0.25,"a1/p1|numerator":"25","a1/p1|type":"3","a1/p1|denominator":"100","a1/c1":7,
        "a1/d1":"not a date","a1/d3":"14:05","a1/q1|magnitude":72.5})");
    AppDurationInput* duration = at<DvDuration>(f, "/a1/u1")->input();
    EXPECT_EQ(duration->field(AppDurationInput::days)->text(), "2");
    EXPECT_EQ(duration->field(AppDurationInput::minutes)->text(), "30");
    // "P2DT30M" names no hours, so that part stays empty and does not show 0; the formatter would
    // not accept a 0 there anyway.
    EXPECT_EQ(duration->field(AppDurationInput::hours)->text(), "");
    EXPECT_EQ(at<DvReferenceRange>(f, "/a1/r1")->lower()->text(), "3.5");
    EXPECT_EQ(at<DvReferenceRange>(f, "/a1/r1")->higher()->text(), "5.5");
    auto* id = at<DvIdentifier>(f, "/a1/i1");
    EXPECT_EQ(id->field(DvIdentifier::id)->text(), "123");
    EXPECT_EQ(id->field(DvIdentifier::type)->text(), "passport");
    EXPECT_EQ(id->field(DvIdentifier::issuer)->text(), "MN");
    EXPECT_EQ(id->field(DvIdentifier::assigner)->text(), "state");
    EXPECT_EQ(at<DvProportion>(f, "/a1/p1")->field()->text(), "25") << "the numerator, not the fraction";
    EXPECT_EQ(at<DvCount>(f, "/a1/c1")->field()->text(), "7") << "a stored number shows as text";
    EXPECT_EQ(at<DvQuantity>(f, "/a1/q1")->magnitude()->text(), "72.5");
    EXPECT_EQ(at<DvDate>(f, "/a1/d1")->picker()->text(), "") << "a text that is no date shows empty";
    EXPECT_EQ(at<DvTime>(f, "/a1/d3")->picker()->text(), "14:05");

    // A part typed into the stored duration keeps the other parts.
    QLineEdit* hours = duration->field(AppDurationInput::hours)->lineEdit();
    // The new text is put together from all parts, stored ones included, in fixed order: 4 hours
    // go between the 2 days and the 30 minutes, giving "P2DT4H30M".
    test::typeKeys(hours, QStringLiteral("4"));
    EXPECT_EQ(f->provider().values()["/a1/u1"], "P2DT4H30M");
}

TEST_F(DvValueInputsTest, DatesAndTimesAreStoredInTheirPatterns) {
    // The clock is fixed so that the pickers open in a known month and hour. The expected
    // "2025-03" and "09" below come from here; without it the test would depend on the day it
    // runs.
    ScopedClock clock(DateTime::local(2025, 3, 7, 9, 15, 40));
    FormTemplateDialog* f = form(DialogType::create, R"({"a1/d3":"14:05"})");
    // Date: a tapped day; a dismissal removes it.
    QTest::mouseClick(at<DvDate>(f, "/a1/d1")->picker()->box(), Qt::LeftButton);
    ModalSurface* grid = surface("datePickerSurface");
    ASSERT_NE(grid, nullptr);
    // The cells are found by name and by their day number. The loop stops right after the click,
    // since the picker may close and take the remaining cells with it.
    for (auto* cell : grid->findChildren<QAbstractButton*>(QStringLiteral("datePickerDay")))
        if (cell->property("value").toInt() == 3) {
            QTest::mouseClick(cell, Qt::LeftButton);
            break;
        }
    test::settle();
    EXPECT_EQ(f->provider().values()["/a1/d1"], "2025-03-03");
    QTest::mouseClick(at<DvDate>(f, "/a1/d1")->picker()->box(), Qt::LeftButton);
    grid = surface("datePickerSurface");
    ASSERT_NE(grid, nullptr);
    // The point (3, 3) is in the corner of the surface, away from the grid, so the click dismisses
    // it. For a date this clears the stored value, unlike the cancelled time dialog further down,
    // which keeps it.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(3, 3));
    test::settle();
    EXPECT_FALSE(f->provider().values().contains("/a1/d1"));

    // Date and time: local, a literal T and seconds.
    QTest::mouseClick(at<DvDateTime>(f, "/a1/d2")->picker()->box(), Qt::LeftButton);
    ModalSurface* wheel = surface("wheelDatePickerSurface");
    ASSERT_NE(wheel, nullptr);
    // Just the minute is chosen; day and hour stay at the fixed clock. The result has seconds 00
    // although the clock stands at 40, so they are not carried over.
    wheel->findChild<AppFullCalendarDialog*>()->provider().selectMinute(20);
    click(wheel, "wheelOk");
    EXPECT_EQ(f->provider().values()["/a1/d2"], "2025-03-07T09:20:00");

    // Time: "HH:mm"; a cancelled dialog keeps the stored time, and the field shows it.
    AppTimePicker* time = at<DvTime>(f, "/a1/d3")->picker();
    QTest::mouseClick(time->box(), Qt::LeftButton);
    ModalSurface* chooser = surface("platformTimeChooser");
    ASSERT_NE(chooser, nullptr);
    auto* edit = chooser->findChild<QTimeEdit*>();
    EXPECT_EQ(edit->time(), QTime(14, 5)) << "the dialog starts at the stored time";
    edit->setFocus();
    // Typing has to start in the hour section: the first two digits of "0830" fill the hour, and
    // the edit then moves on to the minutes. From another section the digits would land elsewhere.
    edit->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(edit, QStringLiteral("0830"));
    QTest::keyClick(edit, Qt::Key_Return);
    test::settle();
    EXPECT_EQ(f->provider().values()["/a1/d3"], "08:30");
    QTest::mouseClick(time->box(), Qt::LeftButton);
    // The stored time was just changed to 08:30, so a cancel that wrote the dialog's value or
    // removed the key would be noticed in the values and in the field.
    click(surface("platformTimeChooser"), "timeChooserCancel");
    test::settle();
    EXPECT_EQ(f->provider().values()["/a1/d3"], "08:30");
    EXPECT_EQ(time->text(), "08:30");
}

TEST_F(DvValueInputsTest, FilesDrawingsAndSignaturesByPresentation) {
    FormTemplateDialog* f = form();
    auto* scan = at<DvMultiMedia>(f, "/a1/m1");
    // One type gives three controls here: without a `divType` the leaf takes files, "paint" gives
    // a drawing board and "signature" a signature input. The link types share the board but show a
    // signature as a text alone, with neither field nor painter.
    ASSERT_NE(scan->files(), nullptr);
    EXPECT_NE(scan->findChild<QWidget*>(QStringLiteral("templateHelpIcon")), nullptr);
    ASSERT_NE(at<DvMultiMedia>(f, "/a1/m2")->painter(), nullptr);
    auto* signedLeaf = at<DvMultiMedia>(f, "/a1/m3");
    ASSERT_NE(signedLeaf->signature(), nullptr);
    EXPECT_EQ(signedLeaf->findChild<QLabel*>(QStringLiteral("dvSignatureText"))->text(), "Signature");
    ASSERT_NE(at<DvUri>(f, "/a1/l2")->painter(), nullptr);
    auto* sign = at<DvUri>(f, "/a1/l3");
    EXPECT_EQ(sign->field(), nullptr);
    EXPECT_EQ(sign->painter(), nullptr);
    EXPECT_EQ(sign->findChild<QLabel*>(QStringLiteral("dvSignatureText"))->text(), "Signature");
    EXPECT_EQ(at<DvUri>(f, "/a1/l1")->field()->field()->editor()->lineEdit()->placeholderText(), "http://");

    // A refused file leaves the earlier ones.
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("scan.pdf"));
    QFile file(small);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4");
    file.close();
    test::ScopedFilePicker picker;
    // Three picks are queued and used in turn: the file, the same file again, and one of 6 * 1024
    // * 1024 = 6291456 bytes. The last is not written to disk; its size exists just in this
    // record.
    picker->picks.push_back({{pickedFileAt(small)}, {}});
    picker->picks.push_back({{pickedFileAt(small)}, {}});
    picker->picks.push_back({{PickedFile{dir.filePath("big.png"), "big.png", 6 * 1024 * 1024}}, {}});
    int refused = 0;
    for (int i = 0; i < 3; ++i) {
        (void)QCoro::waitFor(scan->files()->chooseFile());
        // A refusal shows as a popup, which is counted and closed before the next pick, so that
        // one popup cannot be counted twice. Two are expected, and one file is left.
        if (ModalSurface* popup = surface("customSmallPopUp")) {
            ++refused;
            popup->leave();
            test::settle();
        }
    }
    EXPECT_FALSE(picker->asked.front()) << "one file at a time";
    ASSERT_EQ(f->provider().files().at("/a1/m1").size(), 1u);
    EXPECT_EQ(f->provider().files().at("/a1/m1")[0].name, "scan.pdf");
    EXPECT_EQ(refused, 2);

    // A form built afresh lists the chosen files again.
    f->provider().clear();
    // The provider has been cleared and the form redraws, so the contents must be built again and
    // the tile looked up anew; `scan` may point to a widget that is gone. The file list has to
    // come from the provider, which keeps it through clear().
    test::settle();
    for (auto* content : f->findChildren<tmplform::Content*>()) content->buildAll();
    ASSERT_EQ(at<DvMultiMedia>(f, "/a1/m1")->files()->files().size(), 1);
}

TEST_F(DvValueInputsTest, InViewModeTheInputsTakeNothing) {
    FormTemplateDialog* f = form(DialogType::view);
    // View mode may either disable the line edit or make it read-only. The condition fails just
    // when the field is enabled and writable at once, so both ways of blocking input are accepted.
    EXPECT_FALSE(at<DvQuantity>(f, "/a1/q1")->magnitude()->field()->editor()->lineEdit()->isEnabled() &&
                 !at<DvQuantity>(f, "/a1/q1")->magnitude()->field()->editor()->lineEdit()->isReadOnly());
    EXPECT_FALSE(at<DvDuration>(f, "/a1/u1")->input()->field(AppDurationInput::days)->lineEdit()->isEnabled() &&
                 !at<DvDuration>(f, "/a1/u1")->input()->field(AppDurationInput::days)->lineEdit()->isReadOnly());
    QTest::mouseClick(at<DvTime>(f, "/a1/d3")->picker()->box(), Qt::LeftButton);
    // The field has no stored time, so nothing but the mode can keep the chooser from opening
    // after this click.
    EXPECT_EQ(surface("platformTimeChooser"), nullptr) << "the time field follows view mode";
    EXPECT_FALSE(at<DvMultiMedia>(f, "/a1/m1")->files()->isEnabled());
    EXPECT_FALSE(at<DvUri>(f, "/a1/l2")->painter()->isEnabled());
    EXPECT_FALSE(at<DvMultiMedia>(f, "/a1/m3")->signature()->isEnabled());
    auto* id = at<DvIdentifier>(f, "/a1/i1")->field(DvIdentifier::id)->field()->editor()->lineEdit();
    EXPECT_FALSE(id->isEnabled() && !id->isReadOnly());
}

TEST_F(DvValueInputsTest, ASaveUploadsEachFileAndDrawingThenSendsNoFormOnlyKeys) {
    // The timers are driven by hand, so type() has written both texts by the time it returns. The
    // network still runs in real time and is awaited separately.
    ManualTimers time;
    // Both uploads get the same name back. The stored addresses can thus be told apart by their
    // extension, but not by the file name.
    stub->on("POST", HIS_LOCAL::kUpload, StubReply::json(R"({"fileName":"f-1"})"));
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    FormTemplateDialog* f = form();
    HIS_LOCAL::DvValueInputsTest::type(at<DvQuantity>(f, "/a1/q1")->magnitude(), "70", time);
    HIS_LOCAL::DvValueInputsTest::type(at<DvProportion>(f, "/a1/p1")->field(), "25", time);

    QTemporaryDir dir;
    const QString scanPath = dir.filePath(QStringLiteral("scan.pdf"));
    QFile file(scanPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4");
    file.close();
    test::ScopedFilePicker picker;
    picker->picks.push_back({{pickedFileAt(scanPath)}, {}});
    (void)QCoro::waitFor(at<DvMultiMedia>(f, "/a1/m1")->files()->chooseFile());

    BoardCanvas* canvas = at<DvUri>(f, "/a1/l2")->painter()->canvas();
    // One stroke from (10, 10) to (60, 40), made with the canvas's own calls in the order begin,
    // move, end. After it the provider lists a painter for the leaf, and that entry is what the
    // save uploads.
    canvas->beginStroke(QPointF(10, 10));
    canvas->moveStroke(QPointF(60, 40));
    canvas->endStroke();
    test::settle();
    ASSERT_TRUE(f->provider().painters().contains("/a1/l2"));

    EXPECT_TRUE(QCoro::waitFor(f->save()));
    ASSERT_TRUE(waitForReplies());
    const auto uploads = stub->requestsTo("POST", HIS_LOCAL::kUpload);
    // This is an ASSERT because names[0] and names[1] are read below; with fewer uploads those
    // reads would go past the end.
    ASSERT_EQ(uploads.size(), 2u) << "one per file and drawing";
    std::vector<std::string> names;
    for (const auto& upload : uploads) {
        ASSERT_EQ(upload.parts.size(), 1u);
        names.push_back(upload.parts[0].filename);
    }
    // The order is part of the expectation: the drawing's PNG is uploaded first and the chosen
    // file second. A save that handles files first would fail here.
    EXPECT_EQ(names[1], "scan.pdf");
    EXPECT_TRUE(QString::fromStdString(names[0]).endsWith(QStringLiteral(".png")));
    const auto sent = stub->requestsTo("POST", HIS_LOCAL::kComposition);
    ASSERT_EQ(sent.size(), 1u);
    const Json data = parseJsonOrThrow(sent[0].body)["data"];
    EXPECT_EQ(data["/a1/q1|magnitude"], "70");
    // The fraction is sent as a number, while the magnitude above stays text. FRONT_KEY, which
    // held the typed text for the form, must not be sent.
    EXPECT_EQ(data["/a1/p1"], 0.25);
    EXPECT_FALSE(data.contains("/a1/p1|FRONT_KEY"));
    EXPECT_EQ(data["/a1/m1|mediaType"], "application/pdf");
    // The stored address ends with the name from the upload's reply followed by the file's
    // extension, here f-1 and pdf. The media type goes under a key of its own next to it.
    EXPECT_TRUE(data["/a1/m1"].get<std::string>().ends_with("/file/file/f-1/pdf"));
    EXPECT_EQ(data["/a1/l2|mediaType"], "image/png");
    // The drawing is written to the capture folder on its way to the upload, so the folder must be
    // empty again afterwards. Files left there by something else would also fail this check.
    EXPECT_TRUE(QDir(captureFolder()).entryList(QDir::Files).isEmpty()) << "no drawing file is left behind";
}

TEST_F(DvValueInputsTest, AFailedUploadStopsTheSaveAndLeavesNoDrawingFile) {
    stub->on("POST", HIS_LOCAL::kUpload, StubReply::json(R"({"message":"disk full"})", 500));
    // The composition reply is set up although no such request is expected. If the save went on
    // regardless, it would succeed and be caught by the checks below.
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json("[{}]"));
    FormTemplateDialog* f = form();
    BoardCanvas* canvas = at<DvUri>(f, "/a1/l2")->painter()->canvas();
    canvas->beginStroke(QPointF(10, 10));
    canvas->moveStroke(QPointF(60, 40));
    canvas->endStroke();
    test::settle();
    // save() reports the failed upload through its result and does not throw. The checks after it
    // separate what must be unchanged from what must be kept.
    EXPECT_FALSE(QCoro::waitFor(f->save())) << "nothing was saved";
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kUpload).size(), 1u);
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kComposition).empty()) << "the save stops";
    // An address is written to the values after a successful upload. With the key absent and the
    // painter still present, the next save starts again from the drawing and does not send an
    // address for a file that does not exist.
    EXPECT_FALSE(f->provider().values().contains("/a1/l2"));
    EXPECT_TRUE(f->provider().painters().contains("/a1/l2")) << "the drawing stays for the next save";
    EXPECT_TRUE(QDir(captureFolder()).entryList(QDir::Files).isEmpty()) << "no drawing file is left behind";
}

} // namespace
} // namespace his
