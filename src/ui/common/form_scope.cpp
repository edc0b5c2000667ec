/*
 * Keeps the registered inputs and runs validation, saving and resetting over them in order. Each
 * pass takes its list from live(), which first drops entries whose widget is gone and returns a
 * copy, so changes to the list during a pass do not disturb the loop.
 */
#include "ui/common/form_scope.h"

#include <algorithm>

#include <QWidget>

namespace his {

void FormScope::add(IFormInput* input) {
    if (input) inputs_.push_back({input, input->formWidget()});
}

void FormScope::remove(IFormInput* input) {
    std::erase_if(inputs_, [input](const Entry& e) { return e.input == input; });
}

std::vector<FormScope::Entry> FormScope::live() {
    std::erase_if(inputs_, [](const Entry& e) { return e.widget.isNull(); });
    return inputs_;
}

QStringList FormScope::validate() {
    QStringList messages;
    IFormInput* first = nullptr;
    // isVisibleTo ignores whether the window itself is shown yet, so inputs of an unopened window
    // are still checked.
    for (const Entry& e : live()) {
        // Hidden inputs (or inputs inside a hidden part of the form) are skipped.
        if (!e.widget->isVisibleTo(e.widget->window()) || e.widget->isHidden()) continue;
        if (auto message = e.input->validate()) {
            messages << *message;
            if (!first) first = e.input;
        }
    }
    if (first) first->focusInput();
    return messages;
}

void FormScope::save() {
    for (const Entry& e : live()) e.input->save();
}

void FormScope::save(const QWidget* part) {
    if (!part) return;
    // isAncestorOf is false for the widget itself, hence the separate comparison.
    for (const Entry& e : live())
        if (e.widget == part || part->isAncestorOf(e.widget)) e.input->save();
}

void FormScope::reset() {
    for (const Entry& e : live()) e.input->reset();
}

} // namespace his

#include "moc_form_scope.cpp"
