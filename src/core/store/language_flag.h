#pragma once

// Whether the translator's language is exactly "mn": kept by Translator::setLanguage, so the
// rows a grid paints read it without comparing texts.

namespace his {

bool interfaceInMongolian();

} // namespace his
