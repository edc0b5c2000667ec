#pragma once

// A language switch made while screens are open: the fixed texts already shown (labels, buttons,
// placeholders, tooltips and window titles) whose text is a table text of the language left take
// the same key's text of the new language. A text several keys share takes the text of the key
// named as it reads, or stays when there is none; texts made with values (a count, a date)
// follow the switch in their own screens.

#include <QString>

namespace his {

void retranslateShownTexts(const QString& from, const QString& to);

} // namespace his
