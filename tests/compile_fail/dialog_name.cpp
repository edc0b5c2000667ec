// Built by the DialogNames* tests, once per case: the dialog registry and the dialog port take a
// dialog's name only from its typed key, so a name written as text, as a QString or as a
// std::string does not compile.

#include <string>

#include <QString>

#include "core/app/dialog_key.h"
#include "ui/common/screen_ports.h"

namespace {
constexpr his::DialogKey<his::Json, his::Json> kProbe{"ProbeDialog"};
} // namespace

void probe(his::DialogRegistry& registry, const his::DialogRegistry::Opener& opener) {
#if defined(HIS_PROBE_NAME_AS_TEXT)
    registry.add("ProbeDialog", opener);
#elif defined(HIS_PROBE_NAME_AS_QSTRING)
    (void)registry.has(QStringLiteral("ProbeDialog"));
#elif defined(HIS_PROBE_NAME_AS_STRING)
    (void)his::Ports::dialogs().open(std::string("ProbeDialog"), his::Json::object());
#else
    registry.add(kProbe, opener);
    (void)registry.has(kProbe);
    (void)his::Ports::dialogs().open(kProbe.dialogName(), his::Json::object());
#endif
}
