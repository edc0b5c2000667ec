/*
 * Lists the requests of the offline queue and rebuilds the entire list from the provider whenever
 * that reports a change. The buttons in a row change no widgets themselves: they call the
 * provider, and its changed signal leads back to render. Opening a registration is the one longer
 * path, as it waits for a dialog and then has the provider read that entry again. Rows are thus
 * short-lived, and whatever a button needs later is copied into its handler.
 */
#include "ui/frame/failed_requests_screen.h"

#include <utility>

#include <nlohmann/json.hpp>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/dialogs/patient_dialogs.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/popup_factory.h"
#include "ui/common/screen_ports.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The group headings: each kind's name is the key of its text.
constexpr std::pair<RequestType, const char*> kRequestTypeTextKeys[] = {
    {RequestType::labCreate, "labCreate"},
    {RequestType::radiologyCreate, "radiologyCreate"},
    {RequestType::admissionQueueCreate, "admissionQueueCreate"},
    {RequestType::patientCreate, "patientCreate"},
    {RequestType::bedUpdate, "bedUpdate"}};

// A kind that is not in the table falls back to its untranslated name, so its group still has a
// heading.
QString typeHeading(RequestType type, const QString& name) {
    for (const auto& [known, key] : kRequestTypeTextKeys)
        if (known == type) return translate(key);
    return name;
}

QLabel* heading(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(theme::fontFor(theme::current(), theme::current().titleLarge));
    return label;
}

AppIconButton* rowButton(uint glyph, const char* name, std::function<void()> onTap, QWidget* parent) {
    AppIconButton::Options options;
    options.colorRole = &theme::Tokens::primaryTone;
    options.iconSize = 20;
    options.width = options.height = 32;
    auto* button = new AppIconButton(glyph, std::move(onTap), options, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The draft fills the drawer's form, while the id ties the form to its queue entry. Both keys are
// read by name on the other side, so they have to stay the same there and here.
Json registrationArguments(const FailedRequest& request) {
    Json arguments = Json::object();
    arguments["body"] = FailedRequestProvider::registrationDraft(request);
    arguments["queuedRequestId"] = request.id;
    return arguments;
}

} // namespace HIS_LOCAL
} // namespace

FailedRequestsScreen::FailedRequestsScreen(QWidget* parent) : QWidget(parent), holder_(this) {
    setObjectName(QStringLiteral("failedRequestsScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Made without a parent because setWidget below hands it over to the scroll area, which then
    // deletes it.
    auto* list = new QWidget;
    sections_ = new QVBoxLayout(list);
    const theme::Spacing& space = theme::current().space;
    sections_->setContentsMargins(theme::margins(space.lg));
    sections_->setSpacing(space.sm);
    scroll->setWidget(list);
    outer->addWidget(scroll);
    connect(&holder_, &FailedRequestProvider::changed, this, &FailedRequestsScreen::render);
    // The signal covers only later changes, so the first list has to be drawn here.
    render();
}

QCoro::Task<std::optional<bool>> FailedRequestsScreen::confirmDelete(QString messageKey) {
    return PopupFactory::showConfirmation(this, QStringLiteral("Confirmation"), messageKey);
}

// Builds a row without a parent; it gets one when render adds it to the sections layout. A null
// request, as passed for unreadable entries, leaves out the "Open" button, and resendable false
// leaves out the resend button, so such a row offers only deletion.
QWidget* FailedRequestsScreen::buildRow(int position, const QString& title, const std::string& id, bool resendable,
                                        const FailedRequest* request) {
    const QString qid = QString::fromStdString(id);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("failedRow_") + qid);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(theme::current().space.sm);
    auto* index = new QLabel(QString::number(position) + QLatin1Char('.'), row);
    index->setObjectName(QStringLiteral("failedRowIndex"));
    index->setFixedWidth(20);
    line->addWidget(index);
    auto* text = new QLabel(title, row);
    text->setObjectName(QStringLiteral("failedRowTitle"));
    text->setTextFormat(Qt::PlainText);
    line->addWidget(text, 1);
    if (request) {
        auto* open = new AppOutlinedButton(translate("Open"), {}, row);
        open->setObjectName(QStringLiteral("failedRowOpen"));
        open->setFixedHeight(24);
        // The pointer leads into the provider's own list, which may change while the button lives,
        // so the handler keeps a copy of the request.
        const FailedRequest copy = *request;
        // Dropping the returned task does not stop it: a QCoro task starts at once and runs on
        // after its Task object is gone.
        open->setOnPressed([this, copy] { (void)this->open(copy); });
        line->addWidget(open);
    }
    line->addWidget(HIS_LOCAL::rowButton(Glyph::remove, "failedRowDelete", [this, id] { (void)holder_.removeRequest(id); }, row));
    if (resendable) {
        auto* resend = HIS_LOCAL::rowButton(Glyph::refresh, "failedRowResend", [this, id] { (void)holder_.retryRequest(id); }, row);
        // The state is read once, when the row is built, so the button is enabled again only by a
        // later render.
        resend->setEnabled(!holder_.isResending(id));
        line->addWidget(resend);
    }
    return row;
}

void FailedRequestsScreen::render() {
    while (QLayoutItem* item = sections_->takeAt(0)) {
        // render can be reached from a click on a button inside one of these rows, so the widget
        // is deleted only once control is back in the event loop. The layout item is no QObject
        // and goes at once; the closing stretch is an item without a widget.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const auto& group : holder_.groups()) {
        // The name is passed with its length, so the conversion does not depend on a terminating
        // zero.
        const QString type = QString::fromUtf8(requestTypeName(group.type).data(), qsizetype(requestTypeName(group.type).size()));
        sections_->addWidget(
            HIS_LOCAL::heading(HIS_LOCAL::typeHeading(group.type, type), QStringLiteral("failedGroup_") + type, nullptr));
        // Numbering starts again at 1 in each group, so a number identifies a row only together
        // with its heading.
        int position = 1;
        for (const auto& request : group.requests)
            sections_->addWidget(buildRow(position++, QString::fromStdString(request.title()), request.id, true, &request));
    }
    if (!holder_.unreadable().empty()) {
        sections_->addWidget(HIS_LOCAL::heading(translate("Unreadable_requests"), QStringLiteral("failedGroup_unreadable"), nullptr));
        int position = 1;
        for (const auto& entry : holder_.unreadable())
            sections_->addWidget(buildRow(position++, QString::fromStdString(entry.text), entry.id, false, nullptr));
    }
    if (holder_.groups().empty() && holder_.unreadable().empty()) {
        auto* empty = new AppNotfound(translate("No_failed_requests"));
        empty->setObjectName(QStringLiteral("failedRequestsEmpty"));
        sections_->addWidget(empty);
    }
    // Takes up the spare height, so that a short list stays at the top instead of spreading over
    // the page.
    sections_->addStretch(1);
}

// The request is taken by value because the coroutine goes on after its caller has returned, and a
// reference could be dangling by then. Kinds other than patientCreate end here without any effect.
QCoro::Task<void> FailedRequestsScreen::open(FailedRequest request) {
    if (request.requestType != RequestType::patientCreate) co_return;
    const Json arguments = HIS_LOCAL::registrationArguments(request);
    // The screen can be destroyed while the drawer is open, so it is checked again after the wait.
    // The entry is reread whatever the drawer answered, since the answer is discarded.
    const QPointer<FailedRequestsScreen> self(this);
    (void)co_await DialogRegistry::instance().openOver(this, patient_dialogs::kRegistration, arguments);
    if (self) self->holder_.reread(request.id);
}

} // namespace his

#include "moc_failed_requests_screen.cpp"
