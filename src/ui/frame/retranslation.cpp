#include "ui/frame/retranslation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QWidget>

#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Text of the language left → the text of the same key in the new one.
QHash<QString, QString> textMap(const QString& from, const QString& to) {
    const Translator& translator = Translator::instance();
    const QHash<QString, QString> left = translator.table(from), next = translator.table(to);
    QHash<QString, QString> out;
    QSet<QString> ambiguous;
    for (auto it = left.begin(); it != left.end(); ++it) {
        const auto found = next.constFind(it.key());
        if (found == next.constEnd() || *found == it.value() || it.value().isEmpty()) continue;
        const auto seen = out.constFind(it.value());
        if (seen != out.constEnd() && *seen != *found) ambiguous.insert(it.value());
        else out.insert(it.value(), *found);
    }
    // A text several keys share is the key named as it reads, when there is one ("Age" → "Age").
    for (const QString& text : ambiguous) {
        const auto own = next.constFind(text);
        if (left.value(text) == text && own != next.constEnd() && *own != text) out.insert(text, *own);
        else out.remove(text);
    }
    return out;
}

} // namespace HIS_LOCAL
} // namespace

void retranslateShownTexts(const QString& from, const QString& to) {
    if (from == to) return;
    const QHash<QString, QString> map = HIS_LOCAL::textMap(from, to);
    if (map.isEmpty()) return;
    auto swap = [&map](const QString& text, auto&& set) {
        if (const auto found = map.constFind(text); found != map.constEnd()) set(*found);
    };
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* label = qobject_cast<QLabel*>(w)) swap(label->text(), [label](const QString& t) { label->setText(t); });
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            swap(button->text(), [button](const QString& t) { button->setText(t); });
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            swap(edit->placeholderText(), [edit](const QString& t) { edit->setPlaceholderText(t); });
        swap(w->toolTip(), [w](const QString& t) { w->setToolTip(t); });
        if (w->isWindow()) swap(w->windowTitle(), [w](const QString& t) { w->setWindowTitle(t); });
    }
}

} // namespace his
