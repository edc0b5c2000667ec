/*
 * Shows a placeholder dialog or drawer that lists a subject's name and argument lines, and
 * supplies the coroutines that open one and wait for its result. addDialogStandIn puts the dialog
 * form behind a registry key: the handler turns the call's JSON arguments into a subject, shows
 * the dialog and answers nothing, whatever the dialog returned.
 */
#include "ui/common/stand_in_dialog.h"

#include <QBoxLayout>
#include <QLabel>

#include "core/base/json_text.h"
#include "core/store/translator.h"
#include "ui/common/screen_ports.h"
#include "ui/theme/theme.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// "Not built yet", then one line per argument.
QLabel* subjectText(const StandInSubject& subject) {
    auto* label = new QLabel(translate("Dialog_not_built_yet") + QLatin1Char('\n') +
                             subject.arguments.join(QLatin1Char('\n')));
    label->setObjectName(QStringLiteral("standInText"));
    // Argument values are arbitrary text, so markup in them has to appear literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(theme::fontFor(theme::current(), theme::current().bodyMedium));
    return label;
}

} // namespace HIS_LOCAL
} // namespace

// The base is built before subject_, so the title can still read subject.name ahead of the move.
// The body has to use subject_, since the parameter has been emptied by then.
StandInDialog::StandInDialog(QWidget* parent, StandInSubject subject, const QString& title)
    : DivavEduvAlertDialog(parent, title.isEmpty() ? subject.name : title), subject_(std::move(subject)) {
    setObjectName(QStringLiteral("standInDialog"));
    addChild(HIS_LOCAL::subjectText(subject_));
}

StandInDrawer::StandInDrawer(QWidget* parent, StandInSubject subject, WidthRule width, bool dismissible)
    : DrawerSurface(parent, new QWidget, std::move(width), dismissible), subject_(std::move(subject)) {
    setObjectName(QStringLiteral("standInDrawer"));
    const auto& t = theme::current();
    // The drawer was given a bare widget as its content; this layout on that widget is what fills
    // it.
    auto* column = new QVBoxLayout(drawer()->child());
    column->setContentsMargins(theme::margins(t.space.xl));
    column->setSpacing(t.space.md);
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(subject_.name);
    name->setObjectName(QStringLiteral("standInName"));
    name->setFont(theme::fontFor(t, t.titleMedium));
    row->addWidget(name, 1);
    auto* close = new AppIconButton(Glyph::cross, [this] { leave(); },
                                    AppIconButton::Options{std::nullopt, 18, 32, 32, {}, &theme::Tokens::primaryTone});
    close->setObjectName(QStringLiteral("standInClose"));
    row->addWidget(close);
    column->addLayout(row);
    column->addWidget(HIS_LOCAL::subjectText(subject_));
    column->addStretch(1);
}

QString standInIdLine(const char* name, const BaseBody& record) {
    const Json map = record.toJson();
    // A record whose JSON is not an object is never searched for an id and gets the line "name:
    // null".
    const auto it = map.is_object() ? map.find("id") : map.end();
    return QLatin1String(name) + QStringLiteral(": ") +
           QString::fromStdString(map.is_object() && it != map.end() ? textForm(*it) : std::string("null"));
}

QString standInLine(const char* name, const std::string& value) {
    return QLatin1String(name) + QStringLiteral(": ") + QString::fromStdString(value);
}

QCoro::Task<std::optional<QVariant>> showStandInDialog(QWidget* parent, StandInSubject subject, bool dismissible) {
    auto* stand = new StandInDialog(parent, std::move(subject));
    stand->setBarrierDismissible(dismissible);
    co_return co_await showModal(stand);
}

void addDialogStandIn(DialogRegistry& dialogs, DialogName name, bool dismissible) {
    // The first registration wins, so this sees just the dialogs added before the call.
    if (dialogs.has(name)) return;
    dialogs.add(name, [name, dismissible](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        StandInSubject subject;
        subject.name = QString::fromLatin1(name.text());
        // Entries that are not text are skipped: {"id": 5, "code": "A1"} leaves the one line
        // "code: A1". The subject is filled before the first wait, so the arguments reference is
        // not needed after it.
        if (arguments.is_object())
            for (const auto& [field, value] : arguments.items())
                if (value.is_string()) subject.arguments << standInLine(field.c_str(), value.get<std::string>());
        co_await showStandInDialog(parent, std::move(subject), dismissible);
        co_return std::nullopt;
    });
}

QCoro::Task<std::optional<QVariant>> showStandInDrawer(QWidget* parent, StandInSubject subject,
                                                       DrawerSurface::WidthRule width, bool dismissible) {
    co_return co_await showModal(new StandInDrawer(parent, std::move(subject), std::move(width), dismissible));
}

} // namespace his

#include "moc_stand_in_dialog.cpp"
