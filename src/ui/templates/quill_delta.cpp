#include "ui/templates/quill_delta.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QVariant>

#include "core/base/json_parse.h"

namespace his::QuillDelta {
namespace {
namespace HIS_LOCAL {

// The attributes as stored, kept on the text, the embedded item and the line they belong to.
constexpr int kTextAttributes = QTextFormat::UserProperty + 1;
constexpr int kEmbed = QTextFormat::UserProperty + 2;
constexpr int kLineAttributes = QTextFormat::UserProperty + 3;
// One such character stands in the text for one embedded item. Without kEmbed on its format it is
// read back as ordinary text.
constexpr QChar kEmbedMark = QChar::ObjectReplacementCharacter;

QString stored(const Json& value) { return QString::fromStdString(value.dump()); }

// Gives an empty object when nothing was stored. What was stored need not be an object, so callers
// that write keys have to check.
Json storedAt(const QTextFormat& format, int property) {
    const QVariant held = format.property(property);
    if (!held.isValid()) return Json::object();
    return parseJsonOrDiscarded(held.toString().toStdString());
}

// Just a JSON true counts: 1 or "true" is not shown, but it is still carried in the stored
// attributes.
bool truthy(const Json& attributes, const char* key) {
    const auto it = attributes.find(key);
    return it != attributes.end() && it->is_boolean() && it->get<bool>();
}

QTextCharFormat textFormat(const Json& attributes) {
    QTextCharFormat format;
    if (!attributes.is_object() || attributes.empty()) return format;
    // The whole set is stored, shown or not: {"bold": true, "color": "red"} makes the text bold
    // and keeps the colour as JSON alone.
    format.setProperty(kTextAttributes, stored(attributes));
    if (truthy(attributes, "bold")) format.setFontWeight(QFont::Bold);
    if (truthy(attributes, "italic")) format.setFontItalic(true);
    if (truthy(attributes, "underline")) format.setFontUnderline(true);
    if (truthy(attributes, "strike")) format.setFontStrikeOut(true);
    if (const auto link = attributes.find("link"); link != attributes.end() && link->is_string()) {
        format.setAnchor(true);
        format.setAnchorHref(QString::fromStdString(link->get<std::string>()));
        // The link colour is for the screen; textAttributes() does not read it, so it never enters
        // the Delta.
        format.setForeground(QGuiApplication::palette().link());
    }
    return format;
}

// A shown value writes its key (a held value of the same meaning stays as it was); a value no
// longer shown takes away a key of that meaning.
void follow(Json& attributes, const char* key, bool shown) {
    if (shown) {
        // A stored false turns to true once the text is shown bold, while a stored false on text
        // that is not bold stays, since it already says the same.
        if (!truthy(attributes, key)) attributes[key] = true;
    } else if (truthy(attributes, key)) {
        attributes.erase(key);
    }
}

// Stored {"bold": true, "color": "red"} on text whose bold was since taken off gives {"color":
// "red"}.
Json textAttributes(const QTextCharFormat& format) {
    Json attributes = storedAt(format, kTextAttributes);
    // Text that did not parse, or parsed to something else, would make the key writes below fail.
    if (!attributes.is_object()) attributes = Json::object();
    // Compared with >= so that heavier weights than Bold count as bold too.
    follow(attributes, "bold", format.fontWeight() >= QFont::Bold);
    follow(attributes, "italic", format.fontItalic());
    follow(attributes, "underline", format.fontUnderline());
    follow(attributes, "strike", format.fontStrikeOut());
    const QString href = format.anchorHref();
    const auto link = attributes.find("link");
    if (!href.isEmpty()) {
        if (link == attributes.end() || !link->is_string() || link->get<std::string>() != href.toStdString())
            attributes["link"] = href.toStdString();
    } else if (link != attributes.end() && link->is_string()) {
        // A link that is not a string was never shown as an anchor, so its absence on screen says
        // nothing and it is kept.
        attributes.erase("link");
    }
    return attributes;
}

// Levels 1 to 6 count as headers. A level of 9 gives none, so it is neither shown nor removed by
// lineAttributes().
std::optional<int> headerOf(const Json& attributes) {
    const auto it = attributes.find("header");
    if (it == attributes.end() || !it->is_number_integer()) return std::nullopt;
    const int level = it->get<int>();
    return level >= 1 && level <= 6 ? std::optional<int>(level) : std::nullopt;
}

// "bullet" or "ordered"; none for any other list kind, which is carried but not shown.
std::optional<bool> orderedListOf(const Json& attributes) {
    const auto it = attributes.find("list");
    if (it == attributes.end() || !it->is_string()) return std::nullopt;
    if (*it == "ordered") return true;
    if (*it == "bullet") return false;
    return std::nullopt;
}

// A missing, non-integer or negative indent counts as 0.
int indentOf(const Json& attributes) {
    const auto it = attributes.find("indent");
    return it != attributes.end() && it->is_number_integer() ? std::max(0, it->get<int>()) : 0;
}

QTextListFormat listFormat(bool ordered, int indent) {
    QTextListFormat format;
    format.setStyle(ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
    // Delta depth starts at 0 and a Qt list's at 1, so depth 2 becomes indent 3.
    format.setIndent(indent + 1);
    return format;
}

bool isOrdered(const QTextList& list) {
    const QTextListFormat::Style style = list.format().style();
    // The numbered, lettered and roman styles all count as ordered; the Delta has one word for
    // them, and anything else is written as a bullet.
    return style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
           style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
           style == QTextListFormat::ListUpperRoman;
}

// The stored attributes of each distinct stored text, read once.
class StoredTexts {
public:
    // The returned reference stays valid while further texts are added, as an unordered_map does
    // not move its elements. Text that is not a JSON object is remembered as an empty one.
    const Json& at(const QTextFormat& format, int property) {
        const QVariant held = format.property(property);
        if (!held.isValid()) return empty_;
        const QString text = held.toString();
        auto found = read_.find(text);
        if (found == read_.end()) {
            Json value = parseJsonOrDiscarded(text.toStdString());
            found = read_.emplace(text, value.is_object() ? std::move(value) : Json::object()).first;
        }
        return found->second;
    }

private:
    const Json empty_ = Json::object();
    std::unordered_map<QString, Json> read_;
};

Json lineAttributes(const QTextBlock& block, StoredTexts& stored) {
    const QTextBlockFormat format = block.blockFormat();
    // A copy, because the cached value is shared by other lines with the same stored text.
    Json attributes = stored.at(format, kLineAttributes);
    const int level = format.headingLevel();
    if (level > 0) {
        // Written just when it differs, so a header the block still shows stays as stored.
        if (headerOf(attributes) != level) attributes["header"] = level;
    } else if (headerOf(attributes)) {
        attributes.erase("header");
    }
    if (const QTextList* list = block.textList()) {
        const bool ordered = isOrdered(*list);
        // A list kind that is not shown, such as "checked", is kept on a line outside any
        // QTextList, because orderedListOf() gives none for it and the removal below passes it by.
        if (orderedListOf(attributes) != ordered) attributes["list"] = ordered ? "ordered" : "bullet";
    } else if (orderedListOf(attributes)) {
        attributes.erase("list");
    }
    return attributes;
}

// The line's list as the cursor reads it: the previous line's list of the same kind and depth
// goes on, anything else starts a list.
struct ListRun {
    QTextList* list = nullptr;
    bool ordered = false;
    int indent = 0;
    // The block last added to the list. -2 matches no line, since even block 0 looks for -1.
    int blockNumber = -2;
};

void applyLine(QTextCursor& cursor, const Json& attributes, ListRun& run) {
    // A plain line that is no header has nothing to set.
    if ((!attributes.is_object() || attributes.empty()) && cursor.blockFormat().headingLevel() == 0) return;
    QTextBlockFormat format;
    if (attributes.is_object() && !attributes.empty()) format.setProperty(kLineAttributes, stored(attributes));
    else format.clearProperty(kLineAttributes);
    format.setHeadingLevel(attributes.is_object() ? headerOf(attributes).value_or(0) : 0);
    // Merged rather than set, so block properties not named here stay.
    cursor.mergeBlockFormat(format);
    const std::optional<bool> ordered = attributes.is_object() ? orderedListOf(attributes) : std::nullopt;
    if (!ordered) return;
    const int indent = indentOf(attributes);
    const int number = cursor.block().blockNumber();
    if (run.list && run.blockNumber == number - 1 && run.ordered == *ordered && run.indent == indent) {
        run.list->add(cursor.block());
    } else {
        run.list = cursor.createList(listFormat(*ordered, indent));
        run.ordered = *ordered;
        run.indent = indent;
    }
    run.blockNumber = number;
}

// Text pieces in order, joined when their attributes are equal; embedded items stand alone.
class OpsBuilder {
public:
    // "a" and then a line break, both without attributes, become the single insert "a\n".
    void text(QStringView text, const Json& attributes) {
        if (text.isEmpty()) return;
        // pendingText_ says that the last insert is a string; appending to an embedded object
        // would throw.
        if (!ops_.empty() && pendingText_ && sameAttributes(ops_.back(), attributes)) {
            ops_.back()["insert"].get_ref<std::string&>() += text.toUtf8().toStdString();
            return;
        }
        push(Json(text.toUtf8().toStdString()), attributes);
        pendingText_ = true;
    }
    void embed(Json item, const Json& attributes) {
        push(std::move(item), attributes);
        pendingText_ = false;
    }
    // Moves the operations out, so it belongs at the very end.
    Json take() { return std::move(ops_); }

private:
    static bool sameAttributes(const Json& op, const Json& attributes) {
        const auto held = op.find("attributes");
        // push() leaves the key out when there are no attributes, so a missing key equals an empty
        // set.
        if (held == op.end()) return attributes.empty();
        return *held == attributes;
    }
    void push(Json insert, const Json& attributes) {
        Json op = Json::object();
        op["insert"] = std::move(insert);
        if (!attributes.empty()) op["attributes"] = attributes;
        ops_.push_back(std::move(op));
    }

    Json ops_ = Json::array();
    bool pendingText_ = false;
};

// The attributes of each format the document holds, read once.
using AttributesByFormat = std::unordered_map<int, Json>;

// Splits a fragment at its embed marks. With an embedding format, "a", a mark and "b" give the
// text "a", the item, then the text "b". Equal items side by side can share one fragment, which is
// why the whole text is searched.
void fragmentOps(const QTextFragment& fragment, AttributesByFormat& known, OpsBuilder& out) {
    const QTextCharFormat format = fragment.charFormat();
    const QString text = fragment.text();
    const bool embeds = format.hasProperty(kEmbed);
    auto found = known.find(fragment.charFormatIndex());
    if (found == known.end()) found = known.emplace(fragment.charFormatIndex(), textAttributes(format)).first;
    const Json& attributes = found->second;
    int start = 0;
    // Runs one step past the end so that the text after the last mark is written too.
    for (int i = 0; i <= text.size(); ++i) {
        // Text typed beside an item can take on its format, kEmbed included, so the character has
        // to be the mark as well.
        const bool mark = i < text.size() && embeds && text[i] == kEmbedMark;
        if (i < text.size() && !mark) continue;
        out.text(QStringView(text).mid(start, i - start), attributes);
        if (mark) out.embed(storedAt(format, kEmbed), attributes);
        start = i + 1;
    }
}

void mergeText(QTextCursor& cursor, const std::function<void(QTextCharFormat&, const QTextCharFormat&)>& change) {
    // Without a selection the change applies to the word under the cursor, and the caller's cursor
    // is left with that word selected.
    if (!cursor.hasSelection()) cursor.select(QTextCursor::WordUnderCursor);
    QTextCharFormat format;
    // The format at the cursor decides for the whole selection, so a mixed selection ends up
    // uniform. Merging the otherwise empty format leaves the stored attributes in place.
    change(format, cursor.charFormat());
    cursor.mergeCharFormat(format);
}

} // namespace HIS_LOCAL
} // namespace

// Gives false, with the document left empty, when the operations are not an array or one of them
// has no insert. The check runs over all of them before anything is written, so no half-loaded
// document remains.
bool toDocument(const Json& ops, QTextDocument& document) {
    document.clear();
    if (!ops.is_array()) return false;
    for (const Json& op : ops)
        if (!op.is_object() || !op.contains("insert")) return false;
    // The stored text is where the editor's history starts: undoing must not take it away again.
    const bool undoable = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    HIS_LOCAL::ListRun run;
    // Outlives the loop body, so an operation without attributes can bind to it by reference.
    const Json empty = Json::object();
    for (std::size_t n = 0; n < ops.size(); ++n) {
        const Json& op = ops[n];
        const auto found = op.find("attributes");
        const Json& attributes = found != op.end() && found->is_object() ? *found : empty;
        const Json& insert = op["insert"];
        // Any insert that is not a string is an embedded item: one mark character carrying the
        // item's JSON in its format.
        if (!insert.is_string()) {
            QTextCharFormat format = HIS_LOCAL::textFormat(attributes);
            format.setProperty(HIS_LOCAL::kEmbed, HIS_LOCAL::stored(insert));
            cursor.insertText(QString(HIS_LOCAL::kEmbedMark), format);
            continue;
        }
        const QString text = QString::fromStdString(insert.get_ref<const std::string&>());
        const QTextCharFormat format = HIS_LOCAL::textFormat(attributes);
        const bool lastOp = n + 1 == ops.size();
        int start = 0;
        // Cuts the text at line breaks: "ab\ncd" writes "ab", ends that line and starts a block,
        // then writes "cd" and leaves its line open for the next operation.
        for (int i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != QLatin1Char('\n')) continue;
            if (i > start) cursor.insertText(text.mid(start, i - start), format);
            if (i < text.size()) {
                // The attributes of the operation holding the break belong to the line it ends:
                // "Title" followed by a break with {"header": 1} makes the title a heading. This
                // must come before the new block, while the cursor is still on the finished line.
                HIS_LOCAL::applyLine(cursor, attributes, run);
                // The document's last line break ends its last line.
                if (!(lastOp && i + 1 == text.size())) cursor.insertBlock(QTextBlockFormat(), format);
            }
            start = i + 1;
        }
    }
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undoable);
    return true;
}

Json fromDocument(const QTextDocument& document) {
    HIS_LOCAL::OpsBuilder out;
    HIS_LOCAL::AttributesByFormat known;
    HIS_LOCAL::StoredTexts storedLines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid()) HIS_LOCAL::fragmentOps(it.fragment(), known, out);
        out.text(u"\n", HIS_LOCAL::lineAttributes(block, storedLines));
    }
    return out.take();
}

void toggleBold(QTextCursor& cursor) {
    HIS_LOCAL::mergeText(cursor, [](QTextCharFormat& f, const QTextCharFormat& now) {
        // Normal has to be set outright, since a merge passes over properties that are not set and
        // the bold would stay.
        f.setFontWeight(now.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    });
}

void toggleItalic(QTextCursor& cursor) {
    HIS_LOCAL::mergeText(cursor, [](QTextCharFormat& f, const QTextCharFormat& now) { f.setFontItalic(!now.fontItalic()); });
}

void toggleUnderline(QTextCursor& cursor) {
    HIS_LOCAL::mergeText(cursor,
                         [](QTextCharFormat& f, const QTextCharFormat& now) { f.setFontUnderline(!now.fontUnderline()); });
}

void toggleStrike(QTextCursor& cursor) {
    HIS_LOCAL::mergeText(cursor,
                         [](QTextCharFormat& f, const QTextCharFormat& now) { f.setFontStrikeOut(!now.fontStrikeOut()); });
}

// Level 0 makes a plain line again, and lineAttributes() then drops the stored header.
void setHeader(QTextCursor& cursor, int level) {
    QTextBlockFormat format;
    format.setHeadingLevel(level);
    cursor.mergeBlockFormat(format);
}

void toggleList(QTextCursor& cursor, bool ordered) {
    QTextList* list = cursor.currentList();
    if (list && HIS_LOCAL::isOrdered(*list) == ordered) {
        list->remove(cursor.block());
        // QTextList::remove() passes the list's indent on to the block, so it is set back to 0 to
        // return the line to the margin.
        QTextBlockFormat format;
        format.setIndent(0);
        cursor.mergeBlockFormat(format);
        return;
    }
    // Reached from a plain line or from a list of the other kind; the new list starts at the
    // outermost depth.
    cursor.createList(HIS_LOCAL::listFormat(ordered, 0));
}

} // namespace his::QuillDelta
