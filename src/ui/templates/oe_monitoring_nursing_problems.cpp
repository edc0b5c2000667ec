/*
 * Builds the nursing-problems column once from the state's groups: a head, then a bordered block
 * per group stacked beneath it. Each block holds either tick lines or a free note, depending on
 * whether there are codes for the group. Taps and typing go straight to the shared
 * NursingProblemsState, and a tick is then set from what the state reports. The state and the
 * inputs are held by reference, so both must outlive the column.
 */
#include "ui/templates/oe_monitoring_nursing_problems.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_choice_fields.h"
#include "ui/templates/oe_monitoring_label_column.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A problem line: a tap anywhere on it toggles its problem.
class ProblemLine : public QWidget {
public:
    explicit ProblemLine(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("oeNursingProblemLine"));
        setCursor(Qt::PointingHandCursor);
    }
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

protected:
    // Acts on release within the line, so dragging off before letting go cancels the tap. The
    // label passes mouse events up to the line, while the tick, being a button, takes its own;
    // that keeps one click from toggling twice.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

QFont small() { return theme::fontFor(theme::current(), theme::current().labelSmall); }

} // namespace HIS_LOCAL
} // namespace

OeMonitoringNursingProblems::OeMonitoringNursingProblems(int headHeight, NursingProblemsState& state,
                                                         const InputsByAbv& inputs, QWidget* parent)
    : QWidget(parent), state_(state), inputs_(inputs) {
    setObjectName(QStringLiteral("oeMonitoringNursingProblems"));
    using S = OeMonitoringCell::Side;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    head_ = new OeMonitoringCell(headHeight, S::left | S::top | S::right | S::bottom, this);
    head_->setObjectName(QStringLiteral("oeNursingProblemsHead"));
    auto* title = new QLabel(QStringLiteral("Сувилгааны асуудал"), head_);
    title->setAlignment(Qt::AlignCenter);
    head_->content()->addWidget(title);
    column->addWidget(head_);
    for (const NursingProblemGroup& group : state_.groups()) {
        auto* block = new OeMonitoringCell(group.height(), S::left | S::right | S::bottom, this);
        block->setObjectName(QStringLiteral("oeNursingProblemGroup"));
        block->setProperty("groupKey", QString::fromStdString(group.key));
        buildBlock(group, block);
        blocks_.push_back(block);
        column->addWidget(block);
    }
    column->addStretch(1);
}

void OeMonitoringNursingProblems::buildBlock(const NursingProblemGroup& group, OeMonitoringCell* block) {
    auto* layout = block->content();
    // Replaces the one-pixel margins set by the cell; these are wider, so the border lines stay
    // uncovered.
    layout->setContentsMargins(4, 2, 4, 2);
    const std::vector<TemplateElementInputCode> codes = groupCodes(group, inputs_);
    if (codes.empty()) {
        auto* caption = new QLabel(QStringLiteral(" Тусгай тэмдэглэл:"), block);
        caption->setFont(HIS_LOCAL::small());
        layout->addWidget(caption);
        auto* note = new QPlainTextEdit(block);
        note->setObjectName(QStringLiteral("oeNursingProblemNote"));
        note->setFixedHeight(130);
        note->setPlaceholderText(translate("Enter_your_notes_here"));
        // The key is copied into the handler, which runs long after this call has ended.
        connect(note, &QPlainTextEdit::textChanged, this,
                [this, note, key = group.key] { state_.setNote(key, note->toPlainText().toStdString()); });
        layout->addWidget(note);
        layout->addStretch(1);
        return;
    }
    for (const TemplateElementInputCode& code : codes) {
        auto* line = new HIS_LOCAL::ProblemLine(block);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 1, 0, 1);
        row->setSpacing(4);
        auto* tick = new AppCheckbox(state_.isSelected(group.key, code), {}, AppCheckboxOptions{.scale = 0.8}, line);
        tick->setObjectName(QStringLiteral("oeNursingProblemTick"));
        // Shared by the tick and the line. The state changes first and the tick then reads it
        // back, so the tick agrees with the state whether or not the click has already flipped it.
        const auto toggle = [this, tick, key = group.key, code] {
            state_.toggle(key, code);
            tick->setValue(state_.isSelected(key, code));
        };
        connect(tick, &QAbstractButton::clicked, line, toggle);
        line->setOnTap(toggle);
        row->addWidget(tick, 0, Qt::AlignTop);
        auto* label = new QLabel(QString::fromStdString(code.getLabel().value_or("")), line);
        label->setWordWrap(true);
        label->setFont(HIS_LOCAL::small());
        // Room for two lines of text and two spare pixels: a line spacing of 14 gives 30. The font
        // must be set before this, as the metrics come from it.
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
        row->addWidget(label, 1);
        layout->addWidget(line);
    }
    layout->addStretch(1);
}

} // namespace his

#include "moc_oe_monitoring_nursing_problems.cpp"
