// The rich-text converter without widgets: a table of stored change lists, each made into a
// document that shows its formatting and written back byte for byte; lists that are not change
// lists; and the editor's commands written as the attributes they stand for.
#include <gtest/gtest.h>

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "core/base/json_parse.h"
#include "ui/templates/quill_delta.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// One stored list as JSON text, with the name that the trace shows when it fails.
struct Case {
    const char* name;
    const char* ops;
};

// Since the comparison is by text, each entry must already have the form the writer gives:
// neighbours with equal attributes joined into one insert, as in "plain", and a line break at the
// end. Attribute order counts too, which is why one case puts italic before bold.
const Case kRoundTrips[] = {
    {"plain", R"([{"insert":"Headache since morning\nNo fever\n"}])"},
    {"bold", R"([{"insert":"Pain "},{"insert":"severe","attributes":{"bold":true}},{"insert":"\n"}])"},
    {"italic", R"([{"insert":"note","attributes":{"italic":true}},{"insert":"\n"}])"},
    {"underline", R"([{"insert":"key","attributes":{"underline":true}},{"insert":"\n"}])"},
    {"strike", R"([{"insert":"old","attributes":{"strike":true}},{"insert":"\n"}])"},
    {"several in their order", R"([{"insert":"both","attributes":{"italic":true,"bold":true}},{"insert":"\n"}])"},
    {"header", R"([{"insert":"Findings"},{"insert":"\n","attributes":{"header":2}},{"insert":"Normal\n"}])"},
    {"bullet list", R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"two"},)"
                    R"({"insert":"\n","attributes":{"list":"bullet"}}])"},
    {"nested lists", R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"a.1"},)"
                     R"({"insert":"\n","attributes":{"indent":1,"list":"ordered"}},{"insert":"b"},)"
                     R"({"insert":"\n","attributes":{"list":"ordered"}}])"},
    {"link", R"([{"insert":"guideline","attributes":{"link":"https://example.org/g?id=4"}},{"insert":"\n"}])"},
    {"unknown attributes", R"([{"insert":"red","attributes":{"color":"#e60000","bold":true}},)"
                           R"({"insert":"\n","attributes":{"align":"center"}},{"insert":"x"},)"
                           R"({"insert":"\n","attributes":{"list":"checked"}}])"},
    {"embedded insert", R"([{"insert":"see "},{"insert":{"image":"https://example.org/a.png"},"attributes":{"width":"120"}},)"
                        R"({"insert":{"formula":"e=mc^2"}},{"insert":"\n"}])"},
    {"formatted line breaks", R"([{"insert":"a\nb","attributes":{"bold":true}},{"insert":"\n"}])"},
};

Json roundTrip(const Json& ops) {
    QTextDocument document;
    // Not an ASSERT, because those return without a value and this function has to return one.
    // After a failure the document is still written back and compared.
    EXPECT_TRUE(QuillDelta::toDocument(ops, document));
    return QuillDelta::fromDocument(document);
}

// The format of the character at a position. A cursor reports the format of the character before
// it, hence the + 1: for position 0 it stands at 1. The cast is needed because a cursor takes a
// non-const document; it is only read here.
QTextCharFormat formatAt(const QTextDocument& document, int position) {
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

} // namespace HIS_LOCAL

TEST(QuillDeltaTest, EachStoredListComesBackByteForByte) {
    for (const HIS_LOCAL::Case& c : HIS_LOCAL::kRoundTrips) {
        SCOPED_TRACE(c.name);
        const Json ops = parseJsonOrThrow(c.ops);
        // Dumps are compared, not values, so a changed order of attributes fails. Both sides are
        // written by the same dump, so spacing in the literals does not matter.
        EXPECT_EQ(HIS_LOCAL::roundTrip(ops).dump(), ops.dump());
    }
}

TEST(QuillDeltaTest, TheDocumentShowsWhatTheListHolds) {
    QTextDocument document;
    ASSERT_TRUE(QuillDelta::toDocument(parseJsonOrThrow(R"([
        {"insert":"Plan"},{"insert":"\n","attributes":{"header":1}},
        {"insert":"b","attributes":{"bold":true}},{"insert":"i","attributes":{"italic":true}},
        {"insert":"u","attributes":{"underline":true}},{"insert":"s","attributes":{"strike":true}},
        {"insert":"l","attributes":{"link":"https://example.org"}},{"insert":{"image":"x.png"}},
        {"insert":"\n","attributes":{"list":"bullet"}},{"insert":"n"},{"insert":"\n","attributes":{"list":"ordered"}}])"),
        document));
    // Three line breaks make three blocks. The last one ends the block of "n" and does not open an
    // empty fourth.
    ASSERT_EQ(document.blockCount(), 3);
    EXPECT_EQ(document.begin().text(), "Plan");
    EXPECT_EQ(document.begin().blockFormat().headingLevel(), 1);
    const QTextBlock second = document.begin().next();
    // An embedded insert takes up exactly one character in the text, so positions after it still
    // count up by one.
    EXPECT_EQ(second.text(), QStringLiteral("biusl") + QChar(QChar::ObjectReplacementCharacter));
    // Positions count over the whole document: "Plan" and its line end fill 0 to 4, so this block
    // starts at 5 and its letters follow one by one.
    const int at = second.position();
    // At least bold, so a heavier weight would pass as well.
    EXPECT_GE(HIS_LOCAL::formatAt(document, at).fontWeight(), QFont::Bold);
    EXPECT_TRUE(HIS_LOCAL::formatAt(document, at + 1).fontItalic());
    EXPECT_TRUE(HIS_LOCAL::formatAt(document, at + 2).fontUnderline());
    EXPECT_TRUE(HIS_LOCAL::formatAt(document, at + 3).fontStrikeOut());
    EXPECT_EQ(HIS_LOCAL::formatAt(document, at + 4).anchorHref(), "https://example.org");
    // A block outside a list has no text list, so the pointer is checked before its style is read.
    ASSERT_NE(second.textList(), nullptr);
    EXPECT_EQ(second.textList()->format().style(), QTextListFormat::ListDisc);
    ASSERT_NE(second.next().textList(), nullptr);
    EXPECT_EQ(second.next().textList()->format().style(), QTextListFormat::ListDecimal);
}

TEST(QuillDeltaTest, WhatIsNotAChangeListGivesAnEmptyDocument) {
    // In turn: an object in place of a list, an entry that is no object, an entry without
    // "insert", a string that only looks like a list, and a number.
    for (const char* text : {R"({"insert":"x"})", R"(["x"])", R"([{"text":"x"}])", R"("[]")", "7"}) {
        SCOPED_TRACE(text);
        QTextDocument document;
        // Filled first, so the empty document below proves that a refused list also clears what
        // was there.
        document.setPlainText(QStringLiteral("before"));
        EXPECT_FALSE(QuillDelta::toDocument(parseJsonOrThrow(text), document));
        EXPECT_TRUE(document.isEmpty());
    }
    QTextDocument empty;
    // An empty document still has one block, so it is written as a single line break and not as an
    // empty list.
    EXPECT_EQ(QuillDelta::fromDocument(empty), parseJsonOrThrow(R"([{"insert":"\n"}])"));
}

TEST(QuillDeltaTest, TheStoredTextStartsTheEditorsHistory) {
    QTextDocument document;
    document.setPlainText(QStringLiteral("typed before"));
    ASSERT_TRUE(QuillDelta::toDocument(parseJsonOrThrow(R"([{"insert":"Stored note\n"}])"), document));
    EXPECT_TRUE(document.isUndoRedoEnabled());
    // Loading leaves no undo step behind, though undo itself is switched on. Otherwise the first
    // undo in the editor would take away the stored note or bring back the text before it.
    EXPECT_FALSE(document.isUndoAvailable());
    document.undo();
    EXPECT_EQ(document.toPlainText(), "Stored note");
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    // The first real edit is the first undo step, so undoing it stops at the stored text.
    cursor.insertText(QStringLiteral(" and more"));
    document.undo();
    EXPECT_EQ(document.toPlainText(), "Stored note");
}

TEST(QuillDeltaTest, TheEditorsCommandsBecomeTheirAttributes) {
    QTextDocument document;
    ASSERT_TRUE(QuillDelta::toDocument(
        parseJsonOrThrow(R"([{"insert":"red","attributes":{"color":"#e60000"}},{"insert":" plain\nnext\n"}])"), document));
    QTextCursor cursor(&document);
    cursor.setPosition(0);
    // Selects "red", characters 0 to 3, and leaves " plain" on the same line outside the
    // selection.
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    QuillDelta::toggleBold(cursor);
    // A heading belongs to the whole line, so it covers " plain" as well and ends up on the line
    // break, while the bold stays with the selected word.
    QuillDelta::setHeader(cursor, 3);
    QTextCursor last(&document);
    last.movePosition(QTextCursor::End);
    // The cursor has no selection; the list takes the block it stands in, "next".
    QuillDelta::toggleList(last, true);
    // The new bold is written behind the stored color, and the color, which has no command here,
    // stays untouched.
    EXPECT_EQ(QuillDelta::fromDocument(document).dump(),
              parseJsonOrThrow(R"([{"insert":"red","attributes":{"color":"#e60000","bold":true}},{"insert":" plain"},
                  {"insert":"\n","attributes":{"header":3}},{"insert":"next"},{"insert":"\n","attributes":{"list":"ordered"}}])")
                  .dump());
    // The same cursors are used again, as their positions survive the format changes. Each toggle
    // undoes its first call, and header 0 removes the heading.
    QuillDelta::toggleBold(cursor);
    QuillDelta::setHeader(cursor, 0);
    QuillDelta::toggleList(last, true);
    // With the line attributes gone, " plain", the break and "next" join into one insert again, so
    // the list is exactly the one loaded.
    EXPECT_EQ(QuillDelta::fromDocument(document).dump(),
              parseJsonOrThrow(R"([{"insert":"red","attributes":{"color":"#e60000"}},{"insert":" plain\nnext\n"}])").dump());
}

} // namespace
} // namespace his
