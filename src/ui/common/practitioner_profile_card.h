#pragma once

#include <QWidget>

class QColor;
class QLabel;

namespace his {

struct Practitioner;
class AppCircleAvatar;

// A practitioner in one row: the round picture, the short name (the code as its tooltip) and,
// under it, the specialities, cut with an ellipsis. Practitioner-choosing dialogs list these.
class PractitionerProfileCard : public QWidget {
    Q_OBJECT
public:
    explicit PractitionerProfileCard(const Practitioner& practitioner, QWidget* parent = nullptr);
    AppCircleAvatar* avatar() const { return avatar_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* specialitiesLabel() const { return specialities_; }

private:
    AppCircleAvatar* avatar_;
    QLabel* name_;
    QLabel* specialities_;
};

// A practitioner's heading in the current theme: the name in heavy title type of its colour, the
// specialities (when there is a label for them) small, in the tone at 60 %.
void stylePractitionerHeading(QLabel* name, const QColor& nameColor, QLabel* specialities, QColor tone);

} // namespace his
