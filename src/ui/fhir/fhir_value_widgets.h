#pragma once

// Small views of copied records' parts, shared by the detail views and the resource cards: the
// participants of an encounter or appointment, the codings of one coded concept, the rows of
// translated labels and values, and the notice of a poll that gave up.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "core/base/date_time.h"
#include "core/fhir/fhir_encounter.h"
#include "core/fhir/fhir_types.h"

class QHBoxLayout;
class QLabel;

namespace his {

class AppFormField;
class AppOutlinedButton;

// The date-time as fhirShownDateTime shows it, "" for none.
QString fhirDateText(const std::optional<DateTime>& value);
// A text of a record, "" for none.
QString fhirText(const std::optional<std::string>& value);

// A label (the text given, followed by ":", in the small title style) and its value (plain small
// text) added to a row; the value's objectName is "fhirValue:" + name.
QLabel* addFhirLabelledValue(QHBoxLayout* row, const QString& label, const QString& value, const QString& name,
                             QWidget* parent);

// One disabled line per participant: the translated kind of its actor (the reference's part
// before the first "/"), ": " and the actor's display; the first line is labelled
// "Participants". No participants show nothing.
class FhirParticipantWidget : public QWidget {
    Q_OBJECT
public:
    explicit FhirParticipantWidget(const std::vector<FhirParticipant>& participants, QWidget* parent = nullptr);

    // The line of one participant; without actor, reference or kind only what is there.
    static QString rowText(const FhirParticipant& participant);
    std::vector<AppFormField*> rows() const { return rows_; }

private:
    std::vector<AppFormField*> rows_;
};

// One entry of a coding: a disabled line labelled with the concept's text, showing the coding's
// display; a tap opens the coding's system when it is an http or https address.
class FhirCodeEntry : public QWidget {
    Q_OBJECT
public:
    FhirCodeEntry(const FhirCoding& coding, const QString& label, QWidget* parent = nullptr);
    AppFormField* field() const { return field_; }
    const std::optional<std::string>& system() const { return system_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AppFormField* field_;
    std::optional<std::string> system_;
};

// The codings of one coded concept side by side, sharing the width equally.
class FhirCodeWidget : public QWidget {
    Q_OBJECT
public:
    explicit FhirCodeWidget(const FhirCode& code, QWidget* parent = nullptr);
    std::vector<FhirCodeEntry*> entries() const { return entries_; }

private:
    std::vector<FhirCodeEntry*> entries_;
};

// The notice of a poll that gave up: "Poll_stopped" with the poll's error, and "Retry", which
// runs `retry`. Shown only while the poll has given up.
class FhirPollStopped : public QWidget {
    Q_OBJECT
public:
    FhirPollStopped(std::function<void()> retry, QWidget* parent = nullptr);
    void setStopped(bool stopped, const QString& error);
    QLabel* textLabel() const { return text_; }
    AppOutlinedButton* retryButton() const { return retry_; }

private:
    void showText();

    QString error_;
    QLabel* text_;
    AppOutlinedButton* retry_;
};

} // namespace his
