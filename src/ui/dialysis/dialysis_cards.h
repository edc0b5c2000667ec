#pragma once

// The two card forms of the dialysis examination: the haemodialysis control card and the
// dialysis treatment card. Both are local: their suggestion fields offer four fixed items, their
// read-only fields show fixed hints, and nothing entered leaves the card.

#include <map>
#include <optional>

#include <QString>
#include <QWidget>

#include "core/base/date_time.h"

class QVBoxLayout;

namespace his {

class AppAutoCompleteAsync;
class AppDatePicker;
class TextController;

// What both cards share: a text controller per value key and the dates by name.
class DialysisCardForm : public QWidget {
    Q_OBJECT
public:
    // The text under a value key ("" for an unknown key).
    QString text(const QString& key) const;
    // The card's date of that name; nothing while it is empty or for an unknown name.
    std::optional<DateTime> date(const QString& name) const;

protected:
    explicit DialysisCardForm(QWidget* parent);
    TextController* controller(const QString& key);
    // Fields of a row, side by side 10 apart.
    QWidget* row(QWidget* first, QWidget* second = nullptr);
    // A suggestion field over the four items "<word> 1" to "<word> 4".
    AppAutoCompleteAsync* suggestion(const QString& label, const QString& key, const QString& hint, const QString& word);
    QWidget* readOnlyText(const QString& label, const QString& key, const QString& hint, std::optional<int> width);
    QWidget* editableText(const QString& label, const QString& key);
    AppDatePicker* dateField(const QString& label, const QString& name);
    QWidget* heading(const QString& text);
    QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_;
    std::map<QString, TextController*> controllers_;
    std::map<QString, std::optional<DateTime>> dates_;
};

// The haemodialysis control card: the patient, the diagnostic details (read-only hints) and the
// clinical details (dates, diagnosis type, comment and the attending doctor's sign). Its dates:
// "kidneyTransplant", "badStart1", "badStart2", "avFistula".
class ControlCard : public DialysisCardForm {
    Q_OBJECT
public:
    explicit ControlCard(QWidget* parent = nullptr);
};

// The dialysis treatment card: type, frequency, duration and connections, the dates, the
// dialyzer and its use, weights, heparin, a comment and the sign. Its dates: "dialysis",
// "dialysisStart", "dialysisEnd".
class TreatmentCard : public DialysisCardForm {
    Q_OBJECT
public:
    explicit TreatmentCard(QWidget* parent = nullptr);
};

} // namespace his
