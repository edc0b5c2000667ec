/*
 * Places patient search and registration panel beside a calendar, with holder_ as the state they
 * share. Choosing, clearing or creating a patient goes to the holder, whose changed signal leads
 * to render; that replaces the panel only if the form revision moved and always passes the day
 * range to the calendar. Each render also queues a width measurement, because the panel's needs
 * are known only after it has been styled and laid out.
 */
#include "ui/patient/patient_create_with_appointment_screen.h"

#include <algorithm>
#include <memory>

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/app_providers.h"
#include "core/app/refresh_watch.h"
#include "ui/appointment/appointment_calendar_layout.h"
#include "ui/common/app_patient_field.h"
#include "ui/common/app_widgets.h"
#include "ui/common/context_scope.h"
#include "ui/common/rebuild_host.h"
#include "ui/patient/create_profile_drawer.h"
#include "ui/theme/theme.h"

namespace his {

PatientCreateWithAppointmentScreen::PatientCreateWithAppointmentScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("patientCreateWithAppointmentScreen"));
    // The booking drawers opened from the calendar find the chosen patient here.
    new ContextScope<QPointer<ReceptionQuickAppointmentProvider>>(this, &holder_);
    const theme::Spacing& space = theme::current().space;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(space.lg, space.lg, space.lg, space.lg);
    row->setSpacing(space.lg);
    row->addWidget(buildPatientSide(), 2);
    calendar_ = new AppointmentCalendarLayout(holder_.rangeStart(), holder_.rangeEnd(), this);
    row->addWidget(calendar_, 3);

    // Without application providers the screen still works, only without the restart on refresh.
    // The guarded pointer keeps a late refresh from reaching a destroyed screen.
    if (AppProviders* providers = AppProviders::current()) {
        const QPointer<PatientCreateWithAppointmentScreen> self(this);
        new RefreshWatch(providers->app(), QString::fromLatin1(kPath), [self] {
            if (self) self->holder_.init();
        }, this);
    }
    // Connected after both sides exist, since render uses panelHost_ and calendar_ without
    // checking them.
    connect(&holder_, &ReceptionQuickAppointmentProvider::changed, this, &PatientCreateWithAppointmentScreen::render);
    // Queued so that the first measurement runs from the event loop, after construction has
    // finished.
    QMetaObject::invokeMethod(this, &PatientCreateWithAppointmentScreen::fitPatientSide, Qt::QueuedConnection);
}

CreateProfileDrawer* PatientCreateWithAppointmentScreen::panel() const {
    // Asks the host each time, because the panel is replaced on every rebuild and a stored pointer
    // would go stale.
    return panelHost_ ? qobject_cast<CreateProfileDrawer*>(panelHost_->child()) : nullptr;
}

QWidget* PatientCreateWithAppointmentScreen::buildPatientSide() {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("quickAppointmentPatientCard"));
    auto* side = new QWidget(card);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.md);
    const QPointer<PatientCreateWithAppointmentScreen> self(this);
    AppPatientField::Options field;
    field.width = 240;
    field.onChanged = [self](const Patient& patient) {
        if (self) self->holder_.setPatient(patient);
    };
    // Clearing the field sends an empty patient through the same setter as a choice, so both take
    // one path through the holder.
    field.onClear = [self] {
        if (self) self->holder_.setPatient(std::nullopt);
    };
    patientField_ = new AppPatientField(std::move(field), side);
    patientField_->setObjectName(QStringLiteral("quickAppointmentPatientField"));
    column->addWidget(patientField_, 0, Qt::AlignLeft);
    // The host calls the builder again whenever its revision changes; buildPanel then reads the
    // holder's patient map afresh.
    panelHost_ = new RebuildHost([this](QWidget* parent) { return buildPanel(parent); }, panelKey_, side);
    panelHost_->setObjectName(QStringLiteral("quickAppointmentPanelHost"));
    column->addWidget(panelHost_, 1);
    card->setChild(side);
    patientCard_ = card;
    return card;
}

CreateProfileDrawer* PatientCreateWithAppointmentScreen::buildPanel(QWidget* parent) {
    const QPointer<PatientCreateWithAppointmentScreen> self(this);
    // The clear callback has to know its own panel, yet the options are handed over before that
    // panel exists. The shared slot is filled right after construction, and its inner QPointer
    // becomes null when the panel is destroyed, in which case the clear counts as not registering.
    auto panelRef = std::make_shared<QPointer<CreateProfileDrawer>>();
    CreateProfileDrawer::Options options;
    options.columnCount = 2;
    options.registration.body = holder_.patientMap();
    options.registration.onSuccess = [self](const Patient& created) {
        if (self) self->holder_.onPatientCreated(created);
    };
    // A clear while the panel is saving is the one that precedes its success callback.
    options.registration.onClear = [self, panelRef] {
        const bool registering = *panelRef && (*panelRef)->controller().loading();
        if (self) self->holder_.onPanelCleared(registering);
    };
    auto* panel = new CreateProfileDrawer(std::move(options), parent);
    *panelRef = panel;
    // The panel's page grows as its parts load (the insurance rows, the download's buttons): the
    // side is measured again each time.
    if (QWidget* page = panel->scrollArea()->widget()) page->installEventFilter(this);
    return panel;
}

void PatientCreateWithAppointmentScreen::render() {
    // Only a new form revision replaces the panel; other changes of the holder keep it, along with
    // what was typed. If the holder goes from revision 0 to 1, shownRevision_ becomes 1 and
    // panelKey_ rises by one, which makes the host rebuild.
    if (holder_.formRevision() != shownRevision_) {
        shownRevision_ = holder_.formRevision();
        panelHost_->setRevision(++panelKey_);
    }
    calendar_->setPeriod(holder_.rangeStart(), holder_.rangeEnd());
    // Measured once the new panel is polished.
    QMetaObject::invokeMethod(this, &PatientCreateWithAppointmentScreen::fitPatientSide, Qt::QueuedConnection);
}

bool PatientCreateWithAppointmentScreen::eventFilter(QObject* watched, QEvent* event) {
    CreateProfileDrawer* shown = panel();
    // Comparing with the current panel's page ignores events from the page of a replaced panel
    // that still has this filter. The measurement is queued so that it does not change widths in
    // the middle of the layout request.
    if (event->type() == QEvent::LayoutRequest && shown && watched == shown->scrollArea()->widget())
        QMetaObject::invokeMethod(this, &PatientCreateWithAppointmentScreen::fitPatientSide, Qt::QueuedConnection);
    // The event is only observed: the base class's answer is passed on, so the page still handles
    // its own layout request.
    return QWidget::eventFilter(watched, event);
}

// The two-to-three split gives way where the registration panel needs more room: the calendar
// scrolls, the panel does not.
void PatientCreateWithAppointmentScreen::fitPatientSide() {
    CreateProfileDrawer* shown = panel();
    if (!shown || !patientCard_) return;
    // Applies the style now, so that the width asked for below already reflects the styled fonts
    // and paddings.
    shown->ensurePolished();
    // What the card puts around the panel's column (its padding), as its layout asks for it: the
    // card may not be laid out yet.
    QWidget* side = panelHost_->parentWidget();
    // The difference of the two hints is what the card adds: 432 for the card and 400 for the side
    // give 32, and a panel of 700 then sets a minimum of 732. The clamp keeps a smaller card hint
    // from cutting into the panel's width.
    const int around = std::max(0, patientCard_->minimumSizeHint().width() - side->minimumSizeHint().width());
    patientCard_->setMinimumWidth(shown->fullWidth() + around);
}

} // namespace his

#include "moc_patient_create_with_appointment_screen.cpp"
