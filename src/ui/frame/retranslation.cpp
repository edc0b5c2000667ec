/*
 * Walks over the application's widgets and swaps fixed texts in place, so open screens follow a
 * language switch without being rebuilt. Each text goes through switchedText, and a text it finds
 * no counterpart for stays as it is.
 */
#include "ui/frame/retranslation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "ui/common/elided_label.h"
#include "ui/common/language_follow.h"

namespace his {

void retranslateShownTexts(const QString& from, const QString& to) {
    if (from == to) return;
    auto swap = [&from, &to](const QString& text, auto&& set) {
        if (const std::optional<QString> found = switchedText(text, from, to)) set(*found);
    };
    for (QWidget* w : QApplication::allWidgets()) {
        // An elided label shows a cut of its whole text: the whole text is what switches.
        if (auto* elided = dynamic_cast<ElidedLabel*>(w))
            swap(elided->wholeText(), [elided](const QString& t) { elided->setWholeText(t); });
        else if (auto* label = qobject_cast<QLabel*>(w)) swap(label->text(), [label](const QString& t) { label->setText(t); });
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            swap(button->text(), [button](const QString& t) { button->setText(t); });
        // Tested apart from the label and button chain, because only the placeholder is swapped;
        // what the user has typed is left alone.
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            swap(edit->placeholderText(), [edit](const QString& t) { edit->setPlaceholderText(t); });
        // Tooltips are tried on each widget whatever its class, titles only on windows.
        swap(w->toolTip(), [w](const QString& t) { w->setToolTip(t); });
        if (w->isWindow()) swap(w->windowTitle(), [w](const QString& t) { w->setWindowTitle(t); });
    }
}

} // namespace his
