/*
 * Lays out a patient search input beside a button that opens the patient list, and passes what
 * either one yields to holder_. A picked suggestion goes through holder_.choose, the patients
 * applied in the list through holder_.chooseFromList. The flag typed_ is shared by the text
 * watcher, the pick handler and the clear handler, so that only the removal of typed text reaches
 * the caller's onClear. The texts are set in retranslate, which needs the input and the button to
 * exist already.
 */
#include "ui/common/app_patient_field.h"

#include <utility>

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/floating_panel.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/form_scope.h"
#include "ui/common/popup_factory.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The search mark in front of the text: 30 wide, at most 16 high.
QWidget* searchMark() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("patientSearchIcon"));
    box->setFixedWidth(30);
    box->setMaximumHeight(16);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppGlyph(Glyph::patientSearch, 16, &theme::Tokens::primaryTone), 0, Qt::AlignCenter);
    return box;
}

} // namespace HIS_LOCAL
} // namespace

AppPatientField::AppPatientField(QWidget* parent) : AppPatientField(Options{}, parent) {}

// The callbacks for holder_ are read from options_, because the parameter has been moved from by
// then. This relies on options_ being declared before holder_ in the class; keep that order.
AppPatientField::AppPatientField(Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      holder_({options_.onChanged, options_.notifyRead}, this),
      form_(new FormScope(this)) {
    setObjectName(QStringLiteral("appPatientField"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (options_.showLabel) {
        label_ = new QLabel(this);
        label_->setObjectName(QStringLiteral("patientFieldLabel"));
        label_->setFont(theme::fontFor(t, t.labelSmall));
        column->addWidget(label_);
        column->addSpacing(t.space.sm);
    }

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.sm);
    AppAutoCompleteAsync::Options search;
    search.hintText = translate("search");
    search.search = [](QString text) { return PatientFieldProvider::search(std::move(text)); };
    search.onSelected = [this](const AutocompleteItem& item) {
        // A refused choice leaves the typed text and typed_ as they were, so the user can go on
        // from there.
        if (!holder_.choose(item)) return;
        // Must come before the clear below: the emptying then finds the flag down and is not
        // passed on as a clear by the user.
        typed_ = false;
        search_->controller()->clear();
    };
    search.maxHeight = 300;
    search.labelGap = t.space.sm;
    search.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* {
        return new AsyncPatientListTile(value, typed);
    };
    // A clear is the typed text taken away; the field's own emptying after a choice, or an empty
    // field refreshed (focus, a new list), clears nothing.
    if (options_.onClear)
        search.onClear = [this] {
            // Reads and lowers the flag in one step, so one typed text gives at most one report.
            // After "an" is typed and removed the first call reports, a second one on the still
            // empty field does not.
            if (!std::exchange(typed_, false)) return;
            options_.onClear();
        };
    search.prefixIcon = HIS_LOCAL::searchMark();
    search.clearOnFocusChange = options_.clearOnFocusChange;
    search.padding = options_.padding;
    search_ = new AppAutoCompleteAsync(std::move(search), form_, this);
    search_->setObjectName(QStringLiteral("patientSearchField"));
    search_->input()->setObjectName(QStringLiteral("patientSearchInput"));
    search_->setFixedWidth(options_.width);
    connect(search_->controller(), &TextController::changed, this, [this](const QString& text) {
        // An empty text must not lower the flag here, since the clear handler still has to find it
        // raised.
        if (!text.isEmpty()) typed_ = true;
    });
    row->addWidget(search_, 0, Qt::AlignVCenter);

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("patientListBox"));
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    AppIconButton::Options look;
    look.colorRole = &theme::Tokens::primaryTone;
    look.iconSize = 20;
    look.width = 20 + 2 * t.space.sm;
    look.height = 20 + 2 * t.space.xs;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, so openPatientList has to guard its own lifetime.
    listButton_ = new AppIconButton(Glyph::patientList, [this] { (void)openPatientList(); }, look, box);
    listButton_->setObjectName(QStringLiteral("patientListButton"));
    boxLayout->addWidget(listButton_);
    row->addWidget(box, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    retranslate();
}

QLineEdit* AppPatientField::input() const { return search_->input(); }

// Can be called again after a change of language. label_ is null unless showLabel was set.
void AppPatientField::retranslate() {
    if (label_) label_->setText(translate("Patient"));
    input()->setPlaceholderText(translate("search"));
    listButton_->setToolTip(translate("Patient_list"));
}

QCoro::Task<void> AppPatientField::openPatientList() {
    // The field may be destroyed while the list is open; after the wait no member may be touched
    // until this pointer is checked.
    QPointer<AppPatientField> self(this);
    const std::optional<std::vector<Patient>> applied =
        co_await PopupFactory::showPatientList(window(), holder_.hasCallback());
    // No value means nothing was applied. A list that is present but empty is still handed on.
    if (!self || !applied) co_return;
    holder_.chooseFromList(*applied);
}

} // namespace his

#include "moc_app_patient_field.cpp"
