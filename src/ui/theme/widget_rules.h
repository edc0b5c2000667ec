#pragma once

// The application stylesheet's rules for the widgets of the screens, by object name or dynamic
// property: their shapes from the spacing and radius tokens, their colours from the tokens and
// the palettes of the theme given.

#include <QString>

namespace his::theme {

struct Tokens;

QString widgetRules(const Tokens& tokens);

} // namespace his::theme
