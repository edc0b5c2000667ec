#pragma once

// Stand-ins for the dialogs and drawers that are not built yet: they name the dialog and the
// arguments it was opened with, and close without an answer unless told otherwise (leave()).

#include <QStringList>

#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/drawer_surface.h"

namespace his {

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

} // namespace his
