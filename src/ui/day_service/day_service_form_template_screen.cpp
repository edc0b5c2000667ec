/*
 * Shows the stored consent-form templates as a column of tappable rows under a create button, with
 * the provider as the single source of what is listed. The constructor builds the fixed frame
 * once; render() then refills the list from the provider, at once and again on each changed
 * signal. Creating and opening both run the consent form dialog as a coroutine and call the
 * provider's init() when it ends. Rows hold an index into the provider's list, so they are valid
 * only until the next render().
 */
#include "ui/day_service/day_service_form_template_screen.h"

#include <functional>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/day_service/day_service_consent_form.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// One stored template: a tap opens it, the red bin deletes it.
class TemplateRow : public QFrame {
public:
    TemplateRow(const QString& name, std::function<void()> onOpen, std::function<void()> onDelete, QWidget* parent)
        : QFrame(parent), onOpen_(std::move(onOpen)) {
        setObjectName(QStringLiteral("consentTemplateRow"));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(theme::current().space.md);
        // The icon gets a copy of the member, because the constructor argument was already moved
        // from and the row needs its own callback for presses outside the icon.
        auto* icon = new AppIconButton(Glyph::fileOutline, onOpen_, this);
        icon->setObjectName(QStringLiteral("consentTemplateOpen"));
        row->addWidget(icon);
        auto* label = new QLabel(name, this);
        label->setObjectName(QStringLiteral("consentTemplateName"));
        row->addWidget(label, 1);
        AppIconButton::Options red;
        red.colorRole = &theme::Tokens::danger;
        auto* remove = new AppIconButton(Glyph::bin, std::move(onDelete), red, this);
        remove->setObjectName(QStringLiteral("consentTemplateDelete"));
        row->addWidget(remove);
    }

protected:
    // Any press other than the left button, or a row without an open callback, falls through to
    // the frame's default handling.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onOpen_) onOpen_();
        else QFrame::mousePressEvent(event);
    }

private:
    std::function<void()> onOpen_;
};

} // namespace HIS_LOCAL
} // namespace

DayServiceFormTemplateScreen::DayServiceFormTemplateScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dayServiceFormTemplateScreen"));
    const auto& t = theme::current();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);

    auto* create = new AppSolidButton(translate("Create_form"), [this] { return createForm(); });
    create->setObjectName(QStringLiteral("consentTemplateCreate"));
    auto* card = new AppCard(nullptr, translate("Form_templates"), create, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("consentTemplateCard"));
    auto* content = new QWidget(card);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    problem_ = new QLabel(content);
    problem_->setObjectName(QStringLiteral("consentTemplateProblem"));
    problem_->setWordWrap(true);
    column->addWidget(problem_);
    auto* list = new QWidget(content);
    list_ = new QVBoxLayout(list);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(t.space.sm);
    column->addWidget(list);
    card->setChild(content);
    page->addWidget(card);
    page->addStretch(1);

    // Later changes arrive through the signal; the first fill needs the direct call below.
    connect(&provider_, &DayServiceFormTemplateProvider::changed, this, &DayServiceFormTemplateScreen::render);
    render();
}

Patient DayServiceFormTemplateScreen::samplePatient() {
    PersonName name;
    name.firstName = "Болд";
    name.lastName = "Бат";
    return Patient(std::string("1"), {name});
}

void DayServiceFormTemplateScreen::render() {
    const QString problem = provider_.readProblem();
    problem_->setText(problem.isEmpty() ? QString() : translate(problem));
    problem_->setVisible(!problem.isEmpty());
    // Rows are hidden at once but destroyed later: a rebuild can be set off from a row's own
    // delete button, whose click handler is still running. Without hide() the old rows would show
    // beside the new ones until the event loop frees them.
    for (QWidget* row : rows_) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    const auto& templates = provider_.templates();
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const int index = int(i);
        auto* row = new HIS_LOCAL::TemplateRow(
            QString::fromStdString(templates[i].model.templateName.value_or(std::string())),
            [this, index] { (void)openTemplate(index); },
            [this, index] {
                // The index is checked again at click time, since the list may have shrunk after
                // this row was built: with two templates left, a row still holding index 2 does
                // nothing.
                if (std::size_t(index) < provider_.templates().size()) provider_.deleteTemplate(provider_.templates()[std::size_t(index)]);
            },
            list_->parentWidget());
        list_->addWidget(row);
        rows_.push_back(row);
    }
}

// Passes neither a template nor a patient, so the form starts blank. The screen may be destroyed
// while the dialog is open, hence the guarded pointer before the provider is touched.
QCoro::Task<void> DayServiceFormTemplateScreen::createForm() {
    QPointer<DayServiceFormTemplateScreen> self(this);
    co_await DayServiceConsentForm::showFormDialog(this, std::nullopt, std::nullopt);
    if (self) self->provider_.init();
}

QCoro::Task<void> DayServiceFormTemplateScreen::openTemplate(int index) {
    // An index outside the list opens nothing: with two templates, 0 and 1 pass while -1 and 2
    // return here.
    if (index < 0 || std::size_t(index) >= provider_.templates().size()) co_return;
    QPointer<DayServiceFormTemplateScreen> self(this);
    co_await DayServiceConsentForm::showFormDialog(this, provider_.templates()[std::size_t(index)], samplePatient());
    if (self) self->provider_.init();
}

} // namespace his
