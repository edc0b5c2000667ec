#pragma once

// The confirmation screen's patient × analysis matrix: a card filling the rest of the page with a
// box that scrolls a row of the 200 px patient column and the result area, which takes the width
// left and scrolls its 70 px columns (one per analysis name) sideways. Everything is read from
// the screen's holder and built again (once per burst) whenever it notifies; the scroll areas
// stay, so their positions survive.

#include <functional>
#include <string>
#include <vector>

#include <QFrame>
#include <QPointer>

#include "core/lab/laboratory_confirmation_provider.h"

class QCheckBox;
class QLabel;
class QScrollArea;

namespace his {

class DelayTimer;
class RebuildHost;

// One matrix cell: the result tile of a visit's line of one analysis name, its mark and arrow.
class LabConfirmMatrixCell : public QWidget {
    Q_OBJECT
public:
    enum class Mark { none, retest, confirm };
    enum class Arrow { none, up, down };

    LabConfirmMatrixCell(LaboratoryConfirmationProvider& provider, std::string visitId, std::string name,
                         QWidget* parent = nullptr);

    bool hasLine() const { return hasLine_; }
    const std::string& key() const { return key_; }
    const QString& resultText() const { return result_; }
    bool confirmed() const { return confirmed_; }
    bool highResult() const { return high_; }
    Mark mark() const { return mark_; }
    Arrow arrow() const { return arrow_; }
    // The result tile's box inside the cell.
    QRect tileRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<LaboratoryConfirmationProvider> provider_;
    std::string visitId_;
    std::string name_;
    bool hasLine_ = false;
    std::string key_;
    QString result_;
    bool confirmed_ = false;
    bool high_ = false;
    Mark mark_ = Mark::none;
    Arrow arrow_ = Arrow::none;
};

// One patient row: a tap flips the row's marks, a press held for the platform's press-and-hold
// time opens the patient's result history.
class LabConfirmPatientRow : public QWidget {
    Q_OBJECT
public:
    LabConfirmPatientRow(const LabVisit& visit, std::function<void()> onTap, std::function<void()> onLongPress,
                         QWidget* parent = nullptr);

    const QString& shownText() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text_;
    QLabel* label_;
    std::function<void()> onTap_, onLongPress_;
    DelayTimer* hold_;
    QPoint pressedAt_;
    bool pressed_ = false;
    bool longPressed_ = false;
};

class LabConfirmMatrixScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPatientWidth = 200;
    static constexpr int kColumnWidth = 70;
    static constexpr int kHeaderHeight = 40;
    static constexpr int kRowHeight = 30;

    LabConfirmMatrixScreen(LaboratoryConfirmationProvider& provider, QWidget* parent = nullptr);

    // Opens the patient's result history with the test type ("" for none).
    void onTestResult(const std::string& patientId, const std::string& testType);

    QWidget* box() const { return box_; }
    QScrollArea* resultArea() const { return resultScroll_; }
    QCheckBox* allBox() const;
    std::vector<LabConfirmPatientRow*> patientRows() const;
    // The cells of a column, in row order; empty for an unknown name.
    std::vector<LabConfirmMatrixCell*> cells(const std::string& name) const;
    QWidget* sortButton(const std::string& name) const;
    QLabel* footer(const std::string& name) const;
    // The column names, in order.
    std::vector<std::string> columnNames() const;

private:
    void rebuild();
    QWidget* buildPatients(QWidget* parent);
    QWidget* buildColumns(QWidget* parent);

    QPointer<LaboratoryConfirmationProvider> provider_;
    QWidget* box_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QScrollArea* resultScroll_ = nullptr;
    RebuildHost* patients_ = nullptr;
    RebuildHost* columns_ = nullptr;
    int revision_ = 0;
    bool rebuildPending_ = false;
};

} // namespace his
