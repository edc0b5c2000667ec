#pragma once

// The page a practitioner reads before a video consultation: the patient's answers to the
// doctor's questionnaire (fixed questions, a placeholder answer), then "Continue", which opens the
// video-meeting site and moves on to the clinical record.

#include <QList>
#include <QWidget>

#include <QCoroTask>

class QLabel;

namespace his {

class AppSolidButton;

// One question with its answer under it and a divider. The answer shown is the placeholder,
// whatever answer is given.
class RenderQAndA : public QWidget {
    Q_OBJECT
public:
    RenderQAndA(const QString& question, const QString& answer, QWidget* parent = nullptr);
    QString question() const;
    QString shownAnswer() const;

    // The answer shown while none is given: "—".
    static QString placeholderAnswer();

private:
    QLabel* question_;
    QLabel* answer_;
};

class PatientAnswer : public QWidget {
    Q_OBJECT
public:
    explicit PatientAnswer(QWidget* parent = nullptr);

    QLabel* title() const { return title_; }
    const QList<RenderQAndA*>& items() const { return items_; }
    AppSolidButton* continueButton() const { return continue_; }

    // Opens the video-meeting site when the system can, then shows "/emr-home"; otherwise the
    // page stays (the reason goes to the debug log).
    QCoro::Task<void> onContinue();

private:
    QLabel* title_ = nullptr;
    QList<RenderQAndA*> items_;
    AppSolidButton* continue_ = nullptr;
};

} // namespace his
