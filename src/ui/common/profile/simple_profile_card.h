#pragma once

// The patient card at the top of clinical screens: photo, name and age, gender, patient id,
// national id, phone, membership, blood group, allergies, red flags, the black-list block and the
// caller's extra entries, each whole, in one line that wraps onto a second where the width ends.
// Editable, it offers "+" for the blood group, allergies, red flags and a black-list reason. Its
// state is PatientCardHolder.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QString>

#include <QCoroTask>

#include "core/lookup/patient_card_holder.h"

class QHBoxLayout;

namespace his {

// A warning chip: its text in its colour, with a tooltip.
class CardChip : public QWidget {
    Q_OBJECT
public:
    CardChip(const QString& text, QColor color, const QString& tooltip, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QColor color_;
};

// The small round "+" of an editable block.
class CardAddButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CardAddButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

struct SimpleProfileCardOptions {
    // Label (a translation key) and value pairs shown after the fixed blocks, in order; a value
    // of none shows "".
    using ExtraInfo = std::vector<std::pair<QString, std::optional<QString>>>;
    bool editable = false;
    ExtraInfo extraInfo;
    std::optional<std::string> visitId;  // where new allergies and red flags are recorded
};

class SimpleProfileCard : public QFrame {
    Q_OBJECT
public:
    using Options = SimpleProfileCardOptions;
    using ExtraInfo = SimpleProfileCardOptions::ExtraInfo;

    explicit SimpleProfileCard(std::optional<Patient> patient, Options options = {}, QWidget* parent = nullptr);

    // Another patient empties the warnings and loads them again.
    void setPatient(std::optional<Patient> patient);
    void setExtraInfo(ExtraInfo extraInfo);
    PatientCardHolder& holder() { return holder_; }
    const Options& options() const { return options_; }

    // The frame's outline: the black-list colour for a black-listed patient, else transparent.
    QColor borderColor() const;
    // The criticality colour of an allergy chip.
    static QColor allergyColor(const Allergy& allergy);

    // What the "+" buttons run.
    QCoro::Task<void> showBloodGroupInput();
    void showTemplateDialog(bool allergy);
    void showBlackListReasonInput();
    void showBlackList();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void render();
    QWidget* buildRow(QWidget* parent);
    QWidget* buildBlock(QWidget* parent, const QString& label, const QString& value, QWidget* addButton = nullptr,
                        bool bold = false);
    QWidget* buildChipsBlock(QWidget* parent, const QString& title, const QString& name, QWidget* addButton,
                             QList<QWidget*> chips);
    QWidget* addButton(const QString& name, std::function<void()> onPressed);

    PatientCardHolder holder_;
    Options options_;
    // The scrolled widget, kept for the card's life; each render replaces the row inside it.
    QWidget* content_;
    QWidget* row_ = nullptr;
};

} // namespace his
