/*
 * Exercises two multi-select form fields through simulated mouse and key events: one with a fixed
 * option list and one that searches as the user types. Both report through callbacks, which the
 * tests collect and compare. The fixed field leaves its selection to the caller, whereas the
 * searching field keeps its own list of chosen records and hands on the whole list after a change.
 * Search answers are given by hand and the typing pause runs on stepped time, so a test decides
 * the order in which requests and answers meet.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/base/delay_timer.h"
#include "support/settle.h"
#include "ui/common/app_multi_select.h"
#include "ui/common/floating_panel.h"
#include "support/widget_fixture.h"
#include "support/wait_for.h"
#include "scripted_search.h"

namespace his {

namespace {

class MultiSelectTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // Only these three keys get a text. The async test relies on that: it expects Search_type
        // and Search_failed to appear as bare keys.
        Translator::instance().install("en", {{"Select_option", "Select an option"}, {"Search", "Search"},
                                              {"No_results_found", "No results found"}});
        QApplication::setActiveWindow(window());
        // Keyboard focus needs an active window, and the async test checks that its search box has
        // focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    }
    // The callbacks only record what they are told and leave the selection alone, so a test that
    // wants the field to change has to call setSelectedValues itself.
    AppMultiDropdown* dropdown(QStringList chosen) {
        auto* d = new AppMultiDropdown({.label = "Tests",
                                        .selectedValues = std::move(chosen),
                                        .options = {{"Blood", QString("b")}, {"Urine", QString("u")}, {"Stool", QString("s")}},
                                        .onSelected = [this](const QString& v) { picked << v; },
                                        .onRemoved = [this](const QString& v) { removed << v; }},
                                       &form, window());
        d->setGeometry(20, 20, 320, 60);
        d->show();
        QApplication::processEvents();
        return d;
    }
    static QStringList chipTexts(const std::vector<QWidget*>& chips) {
        QStringList out;
        for (QWidget* c : chips) out << c->findChild<QLabel*>("multiChipText")->text();
        return out;
    }

    FormScope form;
    QStringList picked, removed;
};

// In these cases the counter is the number of chosen values beyond two: two values give an empty
// text, three give +1, even when one of the three has no option. Chips follow the options rather
// than the choice, so u, b reads Blood, Urine.
TEST_F(MultiSelectTest, TheClosedFieldShowsChipsInOptionOrderAndCountsTheExcess) {
    struct Case {
        QStringList chosen;
        QStringList chips;
        QString counter;
    };
    const std::vector<Case> cases{
        {{}, {}, ""},
        {{"u", "b"}, {"Blood", "Urine"}, ""},
        {{"s", "u", "b"}, {"Blood", "Urine", "Stool"}, "+1"},
        {{"b", "gone", "u"}, {"Blood", "Urine"}, "+1"},  // a value without an option counts, shows no chip
    };
    for (const Case& c : cases) {
        auto* d = dropdown(c.chosen);
        test::settle();
        EXPECT_EQ(chipTexts(d->chips()), c.chips) << c.chosen.join(',').toStdString();
        EXPECT_EQ(d->counterText(), c.counter) << c.chosen.join(',').toStdString();
        auto* hint = d->findChild<QLabel*>("multiHint");
        EXPECT_EQ(hint != nullptr, c.chosen.isEmpty());
        if (hint) { EXPECT_EQ(hint->text(), "Select an option"); }
        // Removed before the next case, so that fields do not pile up in the shared window and
        // form.
        delete d;
    }
}

TEST_F(MultiSelectTest, TapsOnTheFieldToggleTheListAndARowReportsOnce) {
    auto* d = dropdown({"b"});
    QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));  // the label counts
    ASSERT_TRUE(d->isOpen());
    EXPECT_EQ(d->panel()->barrier(), nullptr);
    ASSERT_EQ(d->rows().size(), 3u);
    EXPECT_TRUE(d->rows()[0]->property("checked").toBool());
    EXPECT_FALSE(d->rows()[1]->property("checked").toBool());
    QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(d->isOpen());
    d->toggleList();
    QTest::mouseClick(d->rows()[0], Qt::LeftButton);  // an option already chosen is reported as well
    EXPECT_FALSE(d->isOpen());
    EXPECT_EQ(picked, QStringList{"b"});
    EXPECT_EQ(d->selectedValues(), QStringList{"b"});  // the caller decides
    EXPECT_TRUE(form.validate().isEmpty());  // neither multi-select field validates
}

TEST_F(MultiSelectTest, RemovingAChipWhileTheListIsOpenReportsItAndTheRowsFollowTheCaller) {
    auto* d = dropdown({"b", "u"});
    d->toggleList();
    // Chips stand in option order, so index 1 is Urine, whose value is u.
    auto* remove = d->chips()[1]->findChild<QWidget*>("multiChipRemove");
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(removed, QStringList{"u"});
    EXPECT_TRUE(d->isOpen());
    // The click only reported the removal. The check on row 1 and the second chip go once the
    // caller sets the shorter selection, here while the list stays open.
    d->setSelectedValues({"b"});
    test::settle();
    EXPECT_FALSE(d->rows()[1]->property("checked").toBool());
    EXPECT_EQ(chipTexts(d->chips()), QStringList{"Blood"});
}

TEST_F(MultiSelectTest, TheAsyncFieldSearchesTogglesPicksAndReportsTheWholeList) {
    ManualTimers timers;  // the search box's pause runs on stepped time
    test::ScriptedSearch<QString> search;
    // Steps to one millisecond short of the delay, checks that no further search went out, then
    // steps the last one. The argument is the number of searches made so far, so pause(1) leads up
    // to the second.
    const auto pause = [&](std::size_t before) {
        timers.advance(std::chrono::milliseconds(MultiChooseAsyncField::searchDelayMs - 1));
        test::settle();
        EXPECT_EQ(search.calls.size(), before);  // not before the pause
        timers.advance(std::chrono::milliseconds(1));
    };
    // Each entry is a complete chosen list, not a difference, so the last entry is the current
    // choice.
    std::vector<std::vector<QString>> changes;
    auto* f = new AppMultiChooseWithAsync<QString>(
        {.hintText = "Search_type", .search = search.function(), .initialItems = {"Glucose"},
         .onChanged = [&](const std::vector<QString>& chosen) { changes.push_back(chosen); }},
        &form, window());
    f->setGeometry(20, 20, 320, 40);
    f->show();
    QApplication::processEvents();
    EXPECT_EQ(f->chips().size(), 1u);
    QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(300, 10));
    ASSERT_TRUE(f->isOpen());
    EXPECT_TRUE(f->searchBox()->hasFocus());
    EXPECT_EQ(f->searchBox()->placeholderText(), "Search");
    // Loading starts with the opening, although the search itself goes out only after the pause.
    EXPECT_TRUE(f->isLoading());
    pause(0);
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 1; }));
    EXPECT_EQ(search.calls[0]->text, "");

    // A newer text overtakes the answer still outstanding.
    QTest::keyClicks(f->searchBox(), "gl");
    // The first search is answered only after newer text was typed. Taking that answer would end
    // the loading and list Stale under a text it does not belong to.
    search.answer(0, {"Stale"});
    test::settle();
    EXPECT_TRUE(f->isLoading());
    pause(1);
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 2; }));
    EXPECT_EQ(search.calls[1]->text, "gl");
    search.answer(1, {"Glucose", "Globulin"});
    ASSERT_TRUE(his::test::waitFor([&] { return !f->isLoading(); }));
    ASSERT_EQ(f->rows().size(), 2u);
    // Glucose was an initial item, so its row is already checked when it turns up among the
    // results.
    EXPECT_TRUE(f->rows()[0]->property("checked").toBool());

    QTest::mouseClick(f->rows()[1], Qt::LeftButton);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (std::vector<QString>{"Glucose", "Globulin"}));
    EXPECT_TRUE(f->isOpen());
    QTest::mouseClick(f->rows()[0], Qt::LeftButton);  // a chosen record is taken out again
    EXPECT_EQ(changes.back(), std::vector<QString>{"Globulin"});
    // After Glucose was taken out only Globulin is left, so chip 0 is its chip and removing it
    // empties the choice.
    auto* remove = f->chips()[0]->findChild<QWidget*>("multiChipRemove");
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(changes.back().empty());
    test::settle();
    auto* hint = f->findChild<QLabel*>("multiHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), "Search_type");

    // No result, and a failed search, each say so.
    QTest::keyClicks(f->searchBox(), "z");
    pause(2);
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 3; }));
    search.answer(2, {});
    ASSERT_TRUE(his::test::waitFor([&] { return !f->isLoading(); }));
    ASSERT_NE(f->notice(), nullptr);
    EXPECT_EQ(f->notice()->text(), "No results found");
    QTest::keyClicks(f->searchBox(), "z");
    pause(3);
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 4; }));
    search.fail(3);
    ASSERT_TRUE(his::test::waitFor([&] { return !f->isLoading(); }));
    EXPECT_EQ(f->notice()->text(), "Search_failed");

    // An answer after the field is gone changes nothing.
    QTest::keyClicks(f->searchBox(), "y");
    pause(4);
    ASSERT_TRUE(his::test::waitFor([&] { return search.calls.size() == 5; }));
    // The field goes while the fifth search is outstanding. Its late answer must reach neither the
    // deleted widget nor the callback, so the last recorded list stays empty.
    delete f;
    search.answer(4, {"Late"});
    test::settle();
    EXPECT_TRUE(changes.back().empty());
}

} // namespace

} // namespace his
