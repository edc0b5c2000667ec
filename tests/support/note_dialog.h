#pragma once

// Answers the shown note dialog: types the text and presses Save, or presses Close without one.

#include <optional>

#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include "support/settle.h"
#include "support/widget_fixture.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/note_input_dialog.h"

namespace his::test {

inline void answerNoteDialog(const std::optional<QString>& text) {
    settle();
    auto* dialog = shownTopLevel<NoteInputDialog>(QStringLiteral("noteInputDialog"));
    ASSERT_NE(dialog, nullptr);
    if (text) {
        dialog->field()->editor()->input()->setFocus();
        QTest::keyClicks(dialog->field()->editor()->input(), *text);
    }
    QTest::mouseClick(dialog->findChild<QWidget*>(text ? "noteDialogSave" : "noteDialogClose"), Qt::LeftButton);
    settle();
}

} // namespace his::test
