/*
 * Lays out a scrolling questionnaire page and leads from it to the video meeting and the record
 * page. The page's constructor makes one RenderQAndA per fixed question, in order, and puts the
 * button under them. Pressing it runs onContinue(), which launches the meeting first and changes
 * the route only if that worked. Fonts are set in theme callbacks, so they can follow a change of
 * theme.
 */
#include "ui/reception/patient_answer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/outpatient_record_tab.h"
#include "core/app/router.h"
#include "core/reception/video_meeting_launch.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/theme/telemedicine_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Left and right margins of the content: together they take 360 pixels of the page's width before
// any text is laid out.
constexpr int kSideMargin = 180;
constexpr int kEndMargin = 60;
// Used twice, between the title and the first question and between the last question and the
// button.
constexpr int kSectionGap = 30;

// Word wrap matters here: the page has no horizontal scroll bar, so a long question must break
// into lines to stay readable. The name is the object name, for styling and lookup.
QLabel* label(const QString& text, const char* name, QWidget* parent) {
    auto* out = new QLabel(text, parent);
    out->setObjectName(QString::fromLatin1(name));
    out->setWordWrap(true);
    return out;
}

} // namespace HIS_LOCAL
} // namespace

// Builds the block from top to bottom with explicit gaps, as the layout's own spacing is zero. The
// same text is shown for an empty and for a filled answer.
RenderQAndA::RenderQAndA(const QString& question, const QString& answer, QWidget* parent) : QWidget(parent) {
    Q_UNUSED(answer);  // the answers are not collected yet: each shows the placeholder
    setObjectName(QStringLiteral("renderQAndA"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(16);
    question_ = HIS_LOCAL::label(question, "qAndAQuestion", this);
    column->addWidget(question_);
    column->addSpacing(8);
    answer_ = HIS_LOCAL::label(placeholderAnswer(), "qAndAAnswer", this);
    column->addWidget(answer_);
    column->addSpacing(16);
    column->addWidget(new AppDivider(1, this));
    theme::follow(this, [this] {
        const theme::Tokens& t = theme::current();
        question_->setFont(theme::fontFor(t, t.bodyMedium));
        answer_->setFont(theme::fontFor(t, t.bodySmall));
    });
}

QString RenderQAndA::question() const { return question_->text(); }

// Reads the label, so it gives what is on the screen and not the answer passed to the constructor.
QString RenderQAndA::shownAnswer() const { return answer_->text(); }

QString RenderQAndA::placeholderAnswer() {
    // No answer comes with the questions yet.
    return QStringLiteral("—");
}

PatientAnswer::PatientAnswer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("patientAnswer"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("patientAnswerScroll"));
    // Lets the content take the width of the viewport, which the word-wrapped labels need, and
    // fill its height when the page is short.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll->viewport());
    content->setObjectName(QStringLiteral("patientAnswerContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(HIS_LOCAL::kSideMargin, HIS_LOCAL::kEndMargin, HIS_LOCAL::kSideMargin,
                               HIS_LOCAL::kEndMargin);
    column->setSpacing(0);

    title_ = HIS_LOCAL::label(translate("Doctors_questionnaire"), "patientAnswerTitle", content);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    column->addSpacing(HIS_LOCAL::kSectionGap);
    // The order here is the order on the page and in items(). Translated once, when the page is
    // built.
    const QString questions[] = {translate("What_are_your_symptoms?"), translate("Onset_of_symptoms?"),
                                 translate("Have_your_symptoms_gotten_better_or_worse?"), translate("Body_site?")};
    for (const QString& question : questions) {
        auto* item = new RenderQAndA(question, QString(), content);
        column->addWidget(item);
        items_.append(item);
    }
    column->addSpacing(HIS_LOCAL::kSectionGap);
    continue_ = new AppSolidButton(translate("Continue"), [this] { return onContinue(); }, content);
    continue_->setObjectName(QStringLiteral("patientAnswerContinue"));
    continue_->setColor(QColor::fromRgba(theme::telemedicine::continueFill));
    column->addWidget(continue_, 0, Qt::AlignHCenter);
    // Takes up the spare height on a tall window, so the questions stay at the top instead of
    // spreading out.
    column->addStretch();
    // The scroll area takes ownership of the content, which already has its layout by now.
    scroll->setWidget(content);
    page->addWidget(scroll);

    theme::follow(this, [this] {
        const theme::Tokens& t = theme::current();
        title_->setFont(theme::fontFor(t, t.titleLarge));
    });
}

// Has no wait of its own, so it runs to its end in one go.
QCoro::Task<void> PatientAnswer::onContinue() {
    // The launch comes before the change of route: if it fails, the practitioner stays here and
    // can press the button again.
    if (!launchVideoMeeting(videoMeetingAddress())) co_return;
    AppProviders* providers = AppProviders::current();
    // Without the application's providers there is no router to use; the meeting has been launched
    // by then, but the page stays.
    if (!providers) co_return;
    // The record page's push is not awaited: it lasts until that page is left, maybe after this one went.
    QCoro::Task<std::optional<QVariant>> shown = providers->app().router().push(QStringLiteral("/emr-home"));
    // Letting the handle go does not cancel the push: a QCoro task runs on without it.
    Q_UNUSED(shown);
}

} // namespace his

#include "moc_patient_answer.cpp"
