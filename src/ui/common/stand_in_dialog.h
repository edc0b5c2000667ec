#pragma once

// Stand-ins for the dialogs and drawers that are not built yet: they name the dialog and the
// arguments it was opened with, and close without an answer unless told otherwise (leave()).

#include <optional>
#include <string>

#include <QCoroTask>
#include <QStringList>
#include <QVariant>

#include "core/app/dialog_key.h"
#include "core/base/json.h"
#include "core/base/record.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/drawer_surface.h"

namespace his {

class DialogRegistry;

// What a stand-in names: the dialog's type and the arguments it was given ("name: value").
struct StandInSubject {
    QString name;
    QStringList arguments;
};

class StandInDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    // `title`: the frame's title; empty shows the subject's name.
    StandInDialog(QWidget* parent, StandInSubject subject, const QString& title = {});
    const StandInSubject& subject() const { return subject_; }

private:
    StandInSubject subject_;
};

class StandInDrawer : public DrawerSurface {
    Q_OBJECT
public:
    StandInDrawer(QWidget* parent, StandInSubject subject, WidthRule width, bool dismissible);
    const StandInSubject& subject() const { return subject_; }

private:
    StandInSubject subject_;
};

// The argument lines of a subject: "name: id" of a record ("null" when it has no id) and
// "name: value".
QString standInIdLine(const char* name, const BaseBody& record);
QString standInLine(const char* name, const std::string& value);

// Shows a stand-in over parent and answers its result; a press outside closes it only when
// dismissible.
QCoro::Task<std::optional<QVariant>> showStandInDialog(QWidget* parent, StandInSubject subject, bool dismissible);
// Until its area builds the dialog: a stand-in under the name that names the dialog and its text
// arguments and answers nothing (so it serves a key of any answer). A dialog already registered
// under the name is left.
void addDialogStandIn(DialogRegistry& dialogs, DialogName name, bool dismissible);
template <class Answer> void addDialogStandIn(DialogRegistry& dialogs, DialogKey<Json, Answer> key, bool dismissible) {
    addDialogStandIn(dialogs, key.dialogName(), dismissible);
}
QCoro::Task<std::optional<QVariant>> showStandInDrawer(QWidget* parent, StandInSubject subject,
                                                       DrawerSurface::WidthRule width, bool dismissible);

} // namespace his
