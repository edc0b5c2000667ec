// The result table on the stub: its rows, fields and flags, the keys, the send and the ticks; the
// value list of a line's analysis and the reject dialog.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/note_input_dialog.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/lab/lab_exam_detail_table.h"
#include "ui/lab/lab_result_value_list_dialog.h"
#include "ui/lab/specimen_reject_dialog.h"

using namespace his;
using his::test::StubReply;

namespace lab_exam_detail_table_test {

// Puts the result table into a window and works it with key and mouse events against the stub
// server, together with the value list and the reject dialog that it opens. open() registers the
// specimen's lines, builds the table and waits for its first fetch. The tests then look at three
// outlets: the request bodies kept by the stub, the popups and toasts kept by the recorders, and
// the codes the table hands to its owner. Replies for later requests have to be registered before
// the event that sends them.
constexpr const char* kDetail = "/laboratory/specimen/detail/s1";
constexpr const char* kInput = "/laboratory/specimen/input-result";
constexpr const char* kValues = "/laboratory/result_value/search";
constexpr const char* kNewValue = "/laboratory/result_value/";
// One line for each way a row behaves: a received one with an empty field, a confirmed one whose
// result is plain text, and an analysed one with both a field and a tick box.
constexpr const char* kThreeLines = R"({"data":[
    {"id":"a1","nameEn":"HGB","status":{"id":"$received","nameMn":"хүлээн авсан"}},
    {"id":"a2","nameEn":"WBC","result":"4.2","status":{"id":"$confirmed","nameMn":"баталгаажсан"}},
    {"id":"a3","nameEn":"PLT","result":"7","status":{"id":"$analyzed","nameMn":"хийсэн"}}]})";

// Returns the first visible top-level widget of the type, or null. The visibility test matters
// because a closed dialog can stay in the list until it is deleted.
template <class W> W* shownSurface() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<W*>(w); d && d->isVisible()) return d;
    return nullptr;
}

class LabExamDetailTableTest : public test::DialogWindowFixture {
protected:
    // Both recorders exist before open() builds the table, so a message raised during loading is
    // caught too.
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    LabExamDetailTable* table = nullptr;
    // Collects the codes of the table's callback in the order they arrive; an empty list means the
    // owner was not told anything.
    std::vector<int> owner;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        showWindow(QSize(1400, 900));
    }
    void open(const std::string& lines) {
        stub->on("GET", kDetail, StubReply::json(lines));
        Specimen specimen;
        // Has to match the end of kDetail, or the table would ask a path for which open()
        // registered no reply.
        specimen.id = "s1";
        table = new LabExamDetailTable(specimen, [this](int code) { owner.push_back(code); }, window_.get());
        window_->setCentralWidget(table);
        // A widget reports focus only in the active window, and several tests check which slot has
        // it.
        window_->activateWindow();
        ASSERT_TRUE(shownAfterFetch(1));
    }
    // The argument is the total number of fetches since the start, not of new ones. The comparison
    // is exact, so one fetch too many fails the wait just as a missing one does.
    bool shownAfterFetch(std::size_t fetches) {
        // The comma expression lets settle() run as the last step of the condition and then counts
        // as true; it is skipped when an earlier wait fails.
        return test::waitFor([&] { return stub->requestsTo("GET", kDetail).size() == fetches && !table->state().isLoading(); }, 5000) &&
               waitForReplies() && (test::settle(), true);
    }
    QList<QFrame*> rows() const { return table->findChildren<QFrame*>("labResultLine"); }
    // Gives null for a line whose slot is not a line edit, such as a confirmed one; tests that
    // need that slot use slotOf directly.
    QLineEdit* fieldOf(const std::string& id) const { return qobject_cast<QLineEdit*>(table->slotOf(id)); }
    QString textIn(QFrame* row, const char* name) const { return row->findChild<QLabel*>(name)->text(); }
};

TEST_F(LabExamDetailTableTest, TypedResultsGoOutWithEveryLineOnCtrlShiftS) {
    open(kThreeLines);
    ASSERT_EQ(rows().size(), 3);
    EXPECT_EQ(table->findChildren<AppFormField*>("labResultField").size(), 2) << "the received and the analysed line";
    EXPECT_EQ(rows()[1]->findChild<QLabel*>("labResultText")->text(), "4.2");
    QLineEdit* first = fieldOf("a1");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return first->hasFocus(); }, 2000)) << "the first line's slot takes the focus";
    QTest::keyClicks(first, "5.5 g/L");
    stub->on("POST", kInput, StubReply::json(R"({"message":"ok"})"));
    // Sent to the field being edited, so the shortcut has to work while the typing focus is still
    // inside a row.
    QTest::keyClick(first, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kInput).size() == 1; }, 5000));
    // Comparing parsed JSON ignores spacing and key order, but the order of the results counts.
    // Lines a2 and a3 were not touched and still go out with the results they were loaded with.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kInput)[0].body),
              Json::parse(R"({"results":[{"id":"a1","result":"5.5 g/L"},{"id":"a2","result":"4.2"},{"id":"a3","result":"7"}],
                              "specimenId":"s1"})"));
    // A successful send makes the table fetch the lines again, which brings the total to two.
    ASSERT_TRUE(shownAfterFetch(2));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Successful");
    EXPECT_TRUE(table->content()->isVisible());
}

TEST_F(LabExamDetailTableTest, OnlyAResultAboveTheRangeColoursItsRow) {
    open(R"({"data":[{"id":"r1","reference":"3.5-5.0","result":"3.4"},{"id":"r2","reference":"3.5-5.0","result":"3.5"},
                     {"id":"r3","reference":"3.5-5.0","result":"5.0"},{"id":"r4","reference":"3.5-5.0","result":"5.01"},
                     {"id":"r5","reference":"3.5-5.0","result":"word"}]})");
    const auto shown = rows();
    ASSERT_EQ(shown.size(), 5);
    // Both limits belong to the range: 3.4 is low, 3.5 and 5.0 get no flag, and 5.01 is high. A
    // result that is not a number gets no flag either.
    const char* flags[] = {"L", "", "", "H", ""};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(textIn(shown[i], "labResultFlag"), QString::fromLatin1(flags[i])) << i;
        // Only the row with index 3, the high one, is filled; the low result is flagged but keeps
        // its plain background.
        EXPECT_EQ(shown[i]->autoFillBackground(), i == 3) << i;
    }
    EXPECT_EQ(shown[3]->palette().color(QPalette::Window), QColor::fromRgba(0xFFFFCDD2));
}

TEST_F(LabExamDetailTableTest, ReferencesShowTheRangeTheAnalysisTextOrTheLinesOwn) {
    // The search knows only t1, and with an empty text. That splits the two TEXT lines: t1 takes
    // the empty text of its analysis over its own, while t2 finds no analysis and falls back to
    // its own.
    stub->on("POST", "/laboratory/analyze/search", StubReply::json(R"({"data":[{"id":"t1","referenceText":""}],"totalCount":1})"));
    open(R"({"data":[{"id":"d1","rtype":"DETAIL","reference":"1-2"},{"id":"t1","rtype":"TEXT","referenceText":"own"},
                     {"id":"t2","rtype":"TEXT","referenceText":"own 2"}]})");
    const auto shown = rows();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(textIn(shown[0], "labResultReference"), "1-2");
    EXPECT_EQ(textIn(shown[1], "labResultReference"), "") << "the analysis's empty text";
    EXPECT_EQ(textIn(shown[2], "labResultReference"), "own 2");
}

TEST_F(LabExamDetailTableTest, ArrowsWalkTheSlotsAndEscapeReachesTheOwner) {
    // Two lines share the id "a", so four lines give only three slots and three results.
    open(R"({"data":[{"id":"a","status":{"id":"$received"}},{"id":"a","status":{"id":"$received"}},
                     {"id":"b","status":{"id":"$confirmed"}},{"id":"c","status":{"id":"$analyzed"}}]})");
    QLineEdit* a = fieldOf("a");
    ASSERT_TRUE(test::waitFor([&] { return a->hasFocus(); }, 2000));
    QTest::keyClick(a, Qt::Key_Up);
    EXPECT_TRUE(a->hasFocus()) << "nothing before the first slot";
    QTest::keyClick(a, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(a->hasFocus()) << "Shift+Down is not bound";
    // One press goes from the first "a" straight to "b", since the second line with the same id is
    // not a stop of its own.
    QTest::keyClick(a, Qt::Key_Down);
    EXPECT_TRUE(table->slotOf("b")->hasFocus()) << "a line without a field has a slot too";
    // The key goes to whatever holds the focus, because the slot of "b" is not a field that
    // fieldOf could return.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QLineEdit* c = fieldOf("c");
    EXPECT_TRUE(c->hasFocus());
    QTest::keyClick(c, Qt::Key_Down);
    EXPECT_TRUE(c->hasFocus()) << "nothing after the last slot";
    QTest::keyClick(c, Qt::Key_Up);
    EXPECT_TRUE(table->slotOf("b")->hasFocus());

    // The second line of "a" writes the same entry.
    const auto fields = table->findChildren<AppFormField*>("labResultField");
    // Two fields belong to the lines of "a" and one to "c"; the confirmed line has none. Index 1
    // is therefore the second "a".
    ASSERT_EQ(fields.size(), 3);
    QTest::keyClicks(fields[1]->editor()->lineEdit(), "x");
    EXPECT_EQ(table->state().resultOf("a"), "x");
    // Four lines, but one entry for each id: a, b and c.
    EXPECT_EQ(table->state().inputResultBody().results.size(), 3u);

    // Escape and the cancel button both reach the owner with the code 0, one call each.
    QTest::keyClick(c, Qt::Key_Escape);
    EXPECT_EQ(owner, std::vector<int>{0});
    QTest::mouseClick(table->findChild<QWidget*>("labResultCancel"), Qt::LeftButton);
    EXPECT_EQ(owner, (std::vector<int>{0, 0}));
}

TEST_F(LabExamDetailTableTest, SelectAllTicksOnlyAnalysedLinesAndStaysUnticked) {
    open(kThreeLines);
    QCheckBox* all = table->selectAllBox();
    // The press is aimed at the left edge, where the indicator is; the middle of a wide check box
    // can lie outside the area that reacts.
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(6, all->height() / 2));
    EXPECT_TRUE(table->state().isSelected("a3"));
    EXPECT_FALSE(table->state().isSelected("a1"));
    // The box works as a button: it selects the lines but does not keep a tick itself.
    EXPECT_FALSE(all->isChecked());
    const auto ticks = table->findChildren<QCheckBox*>("labResultLineTick");
    ASSERT_EQ(ticks.size(), 1) << "only the analysed line shows a box";
    EXPECT_TRUE(ticks[0]->isChecked());
    // A press on a row outside its field toggles it, box or not.
    QTest::mouseClick(rows()[1], Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(table->state().isSelected("a2"));
}

TEST_F(LabExamDetailTableTest, ConfirmAndRetestAreShownButNotOffered) {
    open(R"({"data":[]})");
    EXPECT_TRUE(rows().isEmpty());
    // With no line there is no slot to focus, so the content takes the focus and keys still arrive
    // at the table.
    EXPECT_TRUE(table->content()->hasFocus()) << "no lines: the table's own focus";
    EXPECT_FALSE(table->selectAllBox()->isChecked());
    for (const char* name : {"labResultConfirm", "labResultRetest"}) {
        auto* button = table->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->toolTip(), translate("Not_available"));
    }
}

TEST_F(LabExamDetailTableTest, TheValueListListsAndCreatesTheAnalysisValues) {
    stub->on("POST", kValues, StubReply::json(R"({"data":[{"id":"v1","analyzeId":"a1","value":"Positive","dateCreated":"2026-03-04T10:30:00"}],
                                              "totalCount":1})"));
    stub->on("POST", kNewValue, StubReply::json(R"({"id":"v2","analyzeId":"a1","value":"Weak"})"));
    open(kThreeLines);
    QTest::mouseClick(rows()[0]->findChild<QWidget*>("labResultValueList"), Qt::LeftButton);
    LabResultValueListDialog* dialog = nullptr;
    // The assignment inside the condition keeps the dialog for the lines below as soon as the poll
    // sees it.
    ASSERT_TRUE(test::waitFor([&] { return (dialog = shownSurface<LabResultValueListDialog>()) != nullptr; }, 2000));
    ASSERT_TRUE(test::waitFor([&] { return dialog->table()->model().rowCount() == 1; }, 5000));
    EXPECT_EQ(dialog->analyzeId(), "a1") << "the line's analysis";
    EXPECT_EQ(dialog->title(), translate("Notes"));
    const Json search = Json::parse(stub->requestsTo("POST", kValues)[0].body);
    EXPECT_EQ(search["range"], Json::parse(R"({"count":100,"page":0})"));
    // The filter is a list of lists, so the single condition sits in the first entry of the first
    // group.
    EXPECT_EQ(search["filter"][0][0]["key"], "analyzeId");
    EXPECT_EQ(search["filter"][0][0]["operation"], "eq");
    EXPECT_EQ(search["filter"][0][0]["value"], "a1");
    EXPECT_EQ(search["sort"], Json::parse(R"([{"ascending":false,"name":"dateCreated"}])"));
    // visualRect is given in the coordinates of the viewport, so the click must go there and not
    // to the view itself.
    QTest::mouseClick(dialog->table()->view()->viewport(), Qt::LeftButton, {},
                      dialog->table()->view()->visualRect(dialog->table()->model().index(0, 1)).center());
    EXPECT_EQ(table->state().lines()[0].result, std::nullopt) << "a choice fills nothing";

    QTest::mouseClick(dialog->findChild<QWidget*>("labResultValuesCreate"), Qt::LeftButton);
    NoteInputDialog* note = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (note = shownSurface<NoteInputDialog>()) != nullptr; }, 2000));
    EXPECT_EQ(note->title(), translate("Value"));
    QTest::keyClicks(note->field()->editor()->input(), "Weak");
    QTest::mouseClick(note->findChild<QWidget*>("noteDialogSave"), Qt::LeftButton);
    // The second search shows that the list is loaded again after the new value has been stored.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kValues).size() == 2; }, 5000));
    // The new value carries the analysis of the line the dialog was opened from, and no id, which
    // comes with the reply.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kNewValue)[0].body), Json::parse(R"({"voided":false,"analyzeId":"a1","value":"Weak"})"));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(popups.shown.empty());
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(LabExamDetailTableTest, AFailedValueLoadIsSilent) {
    stub->on("POST", kValues, StubReply::json(R"({"message":"down"})", 500));
    // Built directly rather than from a row, so no table or specimen request mixes with the single
    // search.
    auto* dialog = new LabResultValueListDialog(window_.get(), "a9");
    auto task = showModal(dialog);
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kValues).size() == 1; }, 5000));
    // The list is empty before the reply as well, so the checks below mean something only once the
    // failure has been handled.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(dialog->values().empty());
    EXPECT_TRUE(popups.shown.empty());
    dialog->leave();
}

TEST_F(LabExamDetailTableTest, TheRejectDialogOffersSevenReasonsAndSaveOnlyAfterAChoice) {
    open(kThreeLines);
    QTest::mouseClick(table->findChild<QWidget*>("labResultReject"), Qt::LeftButton);
    SpecimenRejectDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (dialog = shownSurface<SpecimenRejectDialog>()) != nullptr; }, 2000));
    EXPECT_EQ(dialog->specimenId(), "s1");
    EXPECT_EQ(dialog->title(), translate("Please_choose_reason"));
    // The body takes a quarter of the window's width: 1400 / 4 = 350.
    EXPECT_EQ(dialog->bodyWidth(), 1400 / 4);
    EXPECT_FALSE(dialog->saveButton()->isVisible());
    dialog->dropdown()->openMenu();
    QMenu* menu = dialog->dropdown()->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 7);
    EXPECT_EQ(menu->actions()[1]->text(), "Гемолиздсон сорьц");
    // The last of the seven reasons has index 6 and the code "other".
    menu->actions()[6]->trigger();
    test::settle();
    EXPECT_EQ(dialog->chosen(), "other");
    EXPECT_TRUE(dialog->saveButton()->isVisible());
    // A choice makes the button visible, but it stays disabled, so the click below must leave the
    // dialog open.
    EXPECT_TRUE(dialog->saveButton()->isButtonDisabled());
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(dialog->isVisible()) << "nothing records a rejection";
    QTest::mouseClick(dialog->findChild<QWidget*>("specimenRejectCancel"), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return shownSurface<SpecimenRejectDialog>() == nullptr; }, 2000));
    // Cancelling this dialog closes only the dialog; the owner of the table gets no code.
    EXPECT_TRUE(owner.empty());
}

} // namespace lab_exam_detail_table_test
