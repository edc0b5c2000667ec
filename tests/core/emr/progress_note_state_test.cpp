// The progress note's map: the note path from the setting, one empty note at start, "Add new",
// a delete that renumbers the later notes, Clear, and the audit entries never kept.
#include <gtest/gtest.h>

#include "core/emr/progress_note_state.h"
#include "core/store/env.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr const char* kKey = "fo5:0/fo22:replaceIndex/fo34";

// The path as the state should build it, with the index in place of replaceIndex: note(2) is
// fo5:0/fo22:2/fo34.
std::string note(int i) { return "fo5:0/fo22:" + std::to_string(i) + "/fo34"; }

class ProgressNoteStateTest : public ::testing::Test {
protected:
    void SetUp() override { useKey(kKey); }
    void TearDown() override { Env::reset(); }
    // An empty key loads a text without the setting, so that case tests a missing entry and not a
    // blank one. Call it before building the state under test.
    static void useKey(const std::string& key) {
        Env::loadFromText(key.empty() ? std::string("A=1\n") : "PROGRESS_NOTE_KEY=" + key + "\n");
    }
    // Numbers the texts from 0 without gaps, so notes({"a", "c"}) has c at index 1. Maps with gaps
    // are written out by hand.
    static Json notes(std::initializer_list<const char*> texts) {
        Json values = Json::object();
        int i = 0;
        for (const char* text : texts) values[note(i++)] = text;
        return values;
    }
};

} // namespace HIS_LOCAL

using HIS_LOCAL::ProgressNoteStateTest;
using HIS_LOCAL::note;

TEST_F(ProgressNoteStateTest, TheNotePathCarriesTheIndexAndOnlyItsOwnShapeReadsBack) {
    const ProgressNoteState state;
    EXPECT_EQ(state.getKey(0), note(0));
    EXPECT_EQ(state.getKey(12), note(12));
    // The whole key must match, with digits in the index place: no digits, a letter, a leading
    // slash or a tail after the path give no index.
    struct Case {
        const char* key;
        std::optional<int> index;
    } cases[] = {
        {"fo5:0/fo22:3/fo34", 3}, {"fo5:0/fo22:10/fo34", 10}, {"fo5:0/fo22:/fo34", std::nullopt},
        {"fo5:0/fo22:x/fo34", std::nullopt}, {"/fo5:0/fo22:1/fo34", std::nullopt}, {"fo5:0/fo22:1/fo34|x", std::nullopt},
        {"other", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(state.indexOf(c.key), c.index) << c.key;
}

TEST_F(ProgressNoteStateTest, WithoutAUsableNotePathNothingIsKept) {
    // A path without replaceIndex has no place for the index and counts as unusable, like a
    // missing one. Even the values handed to the constructor are dropped.
    for (const char* key : {"", "fo5:0/fo22/fo34"}) {
        SCOPED_TRACE(key);
        useKey(key);
        ProgressNoteState state(notes({"kept?"}));
        EXPECT_FALSE(state.canWork());
        EXPECT_EQ(state.getKey(0), "");
        state.addNew();
        EXPECT_EQ(state.getValues(), Json::object());
    }
}

TEST_F(ProgressNoteStateTest, ANewNoteStartsEmptyAndAddNewNeverOverwritesANote) {
    ProgressNoteState state;
    EXPECT_EQ(state.values(), notes({""}));
    state.setNote(0, "Fever");
    state.addNew();
    EXPECT_EQ(state.values(), notes({"Fever", ""}));
    state.addNew();
    EXPECT_EQ(state.lineCount(), 3);
    EXPECT_EQ(state.noteAt(2), "");

    // Notes 0 and 2 kept from elsewhere: the new one takes 3.
    ProgressNoteState gap(Json{{note(0), "a"}, {note(2), "c"}});
    gap.addNew();
    // The new index is the highest one plus one. Taking the count, 2, would overwrite "c".
    EXPECT_EQ(gap.values(), (Json{{note(0), "a"}, {note(2), "c"}, {note(3), ""}}));
}

TEST_F(ProgressNoteStateTest, ADeleteRemovesItsOwnNoteAndTheLaterOnesMoveDown) {
    ProgressNoteState state(notes({"a", "b", "c"}));
    state.remove(1);
    // c moves from index 2 to 1, which leaves 2 free for the next addNew.
    EXPECT_EQ(state.values(), notes({"a", "c"}));
    state.addNew();
    EXPECT_EQ(state.values(), notes({"a", "c", ""}));
    state.remove(0);
    EXPECT_EQ(state.values(), notes({"c", ""}));
    state.remove(5);  // no such note
    EXPECT_EQ(state.values(), notes({"c", ""}));

    // Entries other than notes stay and count as lines.
    ProgressNoteState mixed(Json{{"x/y", "1"}, {note(0), "a"}, {note(1), "b"}});
    EXPECT_EQ(mixed.lineCount(), 3);
    mixed.remove(0);
    // b takes index 0, while the entry that is not a note keeps its key.
    EXPECT_EQ(mixed.values(), (Json{{"x/y", "1"}, {note(0), "b"}}));
}

TEST_F(ProgressNoteStateTest, ClearEmptiesAndTheAuditEntriesAreNeverKept) {
    // The audit entries come both with and without a leading slash, and both spellings are
    // dropped.
    ProgressNoteState state(Json{{note(0), "a"}, {"creatorUserId", "u"}, {"/creatorUserId", "u"},
                                 {"dateCreated", "d"}, {"/dateCreated", "d"}});
    EXPECT_EQ(state.values(), notes({"a"}));
    int told = 0;
    QObject::connect(&state, &ProgressNoteState::changed, [&] { ++told; });
    state.clear();
    // No line at all after a clear, while a newly built state starts with one empty note.
    EXPECT_EQ(state.lineCount(), 0);
    state.setInitialValues(Json{{note(1), "b"}, {"dateCreated", "d"}});
    EXPECT_EQ(state.values(), (Json{{note(1), "b"}}));
    // One signal for clear() and one for setInitialValues(); the connection was made after
    // construction.
    EXPECT_EQ(told, 2);
    state.setNote(1, "typed");  // typing tells nothing
    EXPECT_EQ(told, 2);
    EXPECT_EQ(state.getValues(), (Json{{note(1), "typed"}}));
}

} // namespace
} // namespace his
