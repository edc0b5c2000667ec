#pragma once

// The stored form of a rich-text input and the editor's document, one from the other. The stored
// form is a change list: a JSON list of operations {"insert": text or an embedded object,
// "attributes": {...}}, whose last text ends with a line break. Text attributes bold, italic,
// underline, strike and link, and line attributes header and list ("bullet", "ordered") are shown
// by the editor; every other attribute and every embedded insert is kept in the document and
// written back unchanged, in its place and key order.

#include "core/base/json.h"

class QTextCursor;
class QTextDocument;

namespace his::QuillDelta {

// The document made from the change list; false, with the document emptied, when `ops` is not
// a list of operations each holding an "insert".
bool toDocument(const Json& ops, QTextDocument& document);
// The document's change list.
Json fromDocument(const QTextDocument& document);

// The editor's formatting commands on the cursor's selection or line.
void toggleBold(QTextCursor& cursor);
void toggleItalic(QTextCursor& cursor);
void toggleUnderline(QTextCursor& cursor);
void toggleStrike(QTextCursor& cursor);
// Level 0 makes the line plain text.
void setHeader(QTextCursor& cursor, int level);
// "bullet" or "ordered"; the line's own list of that kind is taken away again.
void toggleList(QTextCursor& cursor, bool ordered);

} // namespace his::QuillDelta
