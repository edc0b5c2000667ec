#pragma once

// The insurance-process strip of a record: every step of the claim's process as a circle with
// its icon, joined to the next by a dotted line carrying the line label, with a caption of at
// most two lines under it (cut with an ellipsis; the whole caption is the tooltip). Shows
// nothing until the process has steps.

#include <optional>
#include <string>

#include <QWidget>

#include "core/emr/emd_process_state.h"

namespace his {

class EmrEmdProcess : public QWidget {
    Q_OBJECT
public:
    explicit EmrEmdProcess(QWidget* parent = nullptr, EmdRepo* repo = nullptr);

    // Loads the process again when the id differs from the last one.
    void setInsuranceProcessId(std::optional<std::string> id);
    EmdProcessState& state() { return state_; }

    // The caption lines a step shows in the given width: at most two, the last cut with "…".
    static QStringList captionLines(const QString& caption, const QFont& font, int width);
    // The area of the step's caption (or title), for tooltips and tests.
    QRect captionRect(int index) const;
    // The text of the tooltip at a point: the whole caption under it, else "".
    QString tooltipAt(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void render();
    int stepWidth() const;
    QPoint circleCenter(int index) const;

    EmdProcessState state_;
};

} // namespace his
