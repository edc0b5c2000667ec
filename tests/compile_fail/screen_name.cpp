// Built by the ScreenNames* tests, once per case: a screen is named only by a constant of
// `Screen`, so a misspelt constant or a name written as text does not compile.

#include "core/app/screen_names.h"

#if defined(HIS_PROBE_MISSPELT_CONSTANT)
const his::ScreenName probe = his::Screen::LabPrnt;
#elif defined(HIS_PROBE_NAME_AS_TEXT)
const his::ScreenName probe{"LabPrint"};
#else
const his::ScreenName probe = his::Screen::LabPrint;
#endif
